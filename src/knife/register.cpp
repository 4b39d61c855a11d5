#include "knife/register.h"

#include "knife/aim_marker.h"
#include "knife/destroy_after.h"
#include "knife/knife.h"
#include "platform/data/registry.h"

namespace sky {
void registerKnifeBehaviours() {
  auto& r = Registry::instance();
  r.add<Knife>("Knife");
  r.add<DestroyAfter>("DestroyAfter");
  r.add<AimMarker>("AimMarker");
}
}  // namespace sky
