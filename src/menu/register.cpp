#include "menu/register.h"

#include "menu/main_script.h"
#include "platform/data/registry.h"

namespace sky {
void registerMenuBehaviours() {
  Registry::instance().add<MainScript>("MainScript");
}
}  // namespace sky
