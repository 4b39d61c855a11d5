/*
 * Adds the two service behaviours to the shared registry, each under a fixed string name.
 */
#include "services/register.h"

#include "platform/data/registry.h"
#include "services/ad_controller.h"
#include "services/analytics.h"

namespace sky {
void registerServicesBehaviours() {
  auto& r = Registry::instance();
  r.add<Analytics>("Analytics");
  r.add<AdController>("AdController");
}
}  // namespace sky
