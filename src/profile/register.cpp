#include "profile/register.h"

#include "platform/data/registry.h"
#include "profile/profile_refresh.h"
#include "profile/singleton_object.h"

namespace sky {
void registerProfileBehaviours() {
  auto& r = Registry::instance();
  // Scene files name the profile by its class.
  r.add<ProfileRefresh>("SharedVariables");
  r.add<SingletonObject>("SingletonObject");
}
}  // namespace sky
