#include "profile/shared_variables.h"

#include "platform/clock.h"
#include "platform/data_dir.h"
#include "platform/prefs.h"
#include "profile/player_data.h"
#include "profile/time_check.h"

namespace sky {
namespace {
std::filesystem::path profileFile() {
  // The file name starts with a slash: it is appended to the folder as text, not as a path.
  return std::filesystem::path(persistentDataPath().string() + std::string(kPlayerDataFileName));
}
}  // namespace

void SharedVariables::load() {
  TimeCheck();
  Prefs& p = prefs();
  weaponSelected = p.getInt("weaponSelected", 0);
  bestStage = p.getInt("bestStage", 1);
  bestScore = p.getInt("bestScore", 0);
  coinScore = p.getInt("coinScore", 0);
  soundEnable = p.getInt("soundEnable", 1);
  vibrateEnable = p.getInt("vibrateEnable", 1);
  maxRewardedAd = p.getInt("maxRewardedAd", 0);
  maxSaveAd = p.getInt("maxSaveAd", 0);
}

void SharedVariables::TimeCheck() {
  runTimeCheck(prefs(), clock(), oldDateTime);
}

void SharedVariables::Load() {
  loadPlayerItems(profileFile(), playerItems);
}

void SharedVariables::Save() {
  savePlayerItems(profileFile(), playerItems);
}

void SharedVariables::resetForTests() {
  coinScore = bestStage = bestScore = soundEnable = vibrateEnable = weaponSelected = 0;
  maxRewardedAd = maxSaveAd = 0;
  oldDateTime = {0, DateKind::Unspecified};
  playerItems.assign(kPlayerItemCount, false);
  playerItems[0] = true;
}

}  // namespace sky
