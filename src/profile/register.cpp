/*
 * Enters the profile's behaviour types in the shared registry under the names given as text.
 */
#include "profile/register.h"

#include "platform/data/registry.h"
#include "profile/shared_variables.h"
#include "profile/singleton_object.h"

namespace sky {
void registerProfileBehaviours() {
  auto& r = Registry::instance();
  r.add<SharedVariables>("SharedVariables");
  r.add<SingletonObject>("SingletonObject");
}
}  // namespace sky
