/*
 * Enters the target behaviours in the shared Registry, each under its own class name as a string,
 * so that a name can stand for the type.
 */
#include "targets/register.h"

#include "platform/data/registry.h"
#include "targets/bat.h"
#include "targets/big_bat.h"
#include "targets/follow_path.h"
#include "targets/hinje.h"
#include "targets/movement_path.h"
#include "targets/pigeon.h"

namespace sky {
void registerTargetsBehaviours() {
  auto& r = Registry::instance();
  r.add<Bat>("Bat");
  r.add<BigBat>("BigBat");
  r.add<Pigeon>("Pigeon");
  r.add<FollowPath>("FollowPath");
  r.add<MovementPath>("MovementPath");
  r.add<Hinje>("Hinje");
}
}  // namespace sky
