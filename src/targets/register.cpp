#include "targets/register.h"

#include "platform/data/registry.h"
#include "targets/follow_path.h"
#include "targets/hinje.h"
#include "targets/movement_path.h"
#include "targets/target.h"

namespace sky {
void registerTargetsBehaviours() {
  auto& r = Registry::instance();
  r.add<Target>("Target");
  r.add<FollowPath>("FollowPath");
  r.add<MovementPath>("MovementPath");
  r.add<Hinje>("Hinje");
}
}  // namespace sky
