#include "profile/shared_variables.h"

#include "platform/core/clock.h"
#include "platform/data/data_dir.h"
#include "platform/data/prefs.h"
#include "profile/player_data.h"
#include "profile/pref_keys.h"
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
  namespace k = pref_keys;
  Prefs& p = prefs();
  weaponSelected = p.getInt(k::kWeaponSelected, k::kWeaponSelectedDefault);
  bestStage = p.getInt(k::kBestStage, k::kBestStageDefault);
  bestScore = p.getInt(k::kBestScore, k::kBestScoreDefault);
  coinScore = p.getInt(k::kCoinScore, k::kCoinScoreDefault);
  soundEnable = p.getInt(k::kSoundEnable, k::kSoundEnableDefault);
  vibrateEnable = p.getInt(k::kVibrateEnable, k::kVibrateEnableDefault);
  maxRewardedAd = p.getInt(k::kMaxRewardedAd, k::kMaxRewardedAdDefault);
  maxSaveAd = p.getInt(k::kMaxSaveAd, k::kMaxSaveAdDefault);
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
