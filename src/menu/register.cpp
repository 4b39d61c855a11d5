#include "menu/register.h"

#include "menu/daily_button.h"
#include "menu/main_script.h"
#include "menu/weapon_list.h"
#include "platform/data/registry.h"

namespace sky {
void registerMenuBehaviours() {
  Registry::instance().add<MainScript>("MainScript");
  Registry::instance().add<WeaponList>("WeaponList");
  Registry::instance().add<DailyButton>("DailyButton");
}
}  // namespace sky
