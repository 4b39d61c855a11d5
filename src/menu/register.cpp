#include "menu/register.h"

#include "menu/daily_button.h"
#include "menu/daily_replay_entries.h"
#include "menu/how_to_play.h"
#include "menu/language_choice.h"
#include "menu/main_script.h"
#include "menu/profile_menu.h"
#include "menu/run_continue.h"
#include "menu/weapon_list.h"
#include "platform/data/registry.h"

namespace sky {
void registerMenuBehaviours() {
  Registry::instance().add<MainScript>("MainScript");
  Registry::instance().add<WeaponList>("WeaponList");
  Registry::instance().add<LanguageChoice>("LanguageChoice");
  Registry::instance().add<RunContinue>("RunContinue");
  Registry::instance().add<ProfileMenu>("ProfileMenu");
  Registry::instance().add<DailyButton>("DailyButton");
  Registry::instance().add<DailyReplayEntries>("DailyReplayEntries");
  Registry::instance().add<HowToPlay>("HowToPlay");
}
}  // namespace sky
