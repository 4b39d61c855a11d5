// Placeholder until the bat is written.
#include "targets/bat.h"
namespace sky {
void Bat::describe(Schema<Bat>&) {}
}  // namespace sky
