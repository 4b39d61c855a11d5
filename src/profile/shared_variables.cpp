#include "profile/shared_variables.h"

#include <algorithm>
#include <climits>
#include <string>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/data/data_dir.h"
#include "platform/data/prefs.h"
#include "profile/player_data.h"
#include "profile/pref_keys.h"
#include "profile/profile_transfer.h"
#include "profile/stored_values.h"
#include "profile/time_check.h"
#include "profile/weapon_catalogue.h"

namespace sky {
namespace {
std::filesystem::path profileFile() {
  // The file name starts with a slash: it is appended to the folder as text, not as a path.
  return std::filesystem::path(persistentDataPath().string() + std::string(kPlayerDataFileName));
}

std::shared_ptr<SharedVariables>& current() {
  static std::shared_ptr<SharedVariables> profile;
  return profile;
}
}  // namespace

SharedVariables& sharedVariables() {
  auto& profile = current();
  if (!profile) profile = std::make_shared<SharedVariables>();
  return *profile;
}

void setSharedVariables(std::shared_ptr<SharedVariables> profile) {
  current() = std::move(profile);
}

SharedVariables::SharedVariables() : playerItems(weaponCount(), false) {
  playerItems[0] = true;
}

bool SharedVariables::isWeapon(int weapon) const {
  return weapon >= 0 && static_cast<std::size_t>(weapon) < playerItems.size();
}

bool SharedVariables::ownsWeapon(int weapon) const {
  return playerItems.at(static_cast<std::size_t>(weapon));
}

void SharedVariables::Refresh() {
  TimeCheck();
  namespace k = pref_keys;
  const Prefs& p = prefs();
  weaponSelected = readCheckedInt(p, reportedKeys, k::kWeaponSelected, k::kWeaponSelectedDefault, 0,
                                  static_cast<int>(weaponCount()) - 1);
  bestStage = readCheckedInt(p, reportedKeys, k::kBestStage, k::kBestStageDefault, 1);
  bestScore = readCheckedInt(p, reportedKeys, k::kBestScore, k::kBestScoreDefault, 0);
  coinScore = readCheckedInt(p, reportedKeys, k::kCoinScore, k::kCoinScoreDefault, 0);
  // A setting is on at 1 and off at any other whole number, so only another type is refused.
  soundEnable = readCheckedInt(p, reportedKeys, k::kSoundEnable, k::kSoundEnableDefault, INT_MIN);
  vibrateEnable =
      readCheckedInt(p, reportedKeys, k::kVibrateEnable, k::kVibrateEnableDefault, INT_MIN);
  maxRewardedAd = readCheckedInt(p, reportedKeys, k::kMaxRewardedAd, k::kMaxRewardedAdDefault, 0);
  maxSaveAd = readCheckedInt(p, reportedKeys, k::kMaxSaveAd, k::kMaxSaveAdDefault, 0);
}

void SharedVariables::TimeCheck() {
  runTimeCheck(prefs(), clock(), oldDateTime);
}

void SharedVariables::Load() {
  playerItems.resize(weaponCount(), false);
  loadPlayerItems(profileFile(), playerItems);
  completeImport();
  CompletePurchase();
  // A hand-edited or stale selection must not hand out a weapon the player never bought.
  if (!ownsWeapon(weaponSelected)) {
    logError(prefs().file().string() + ": field '" + std::string(pref_keys::kWeaponSelected) +
             "' names weapon " + std::to_string(weaponSelected) +
             ", which is not owned; the starting weapon is selected");
    weaponSelected = pref_keys::kWeaponSelectedDefault;
  }
}

bool SharedVariables::Save() const {
  return savePlayerItems(profileFile(), playerItems);
}

bool SharedVariables::Purchase(int weapon, int price) {
  namespace k = pref_keys;
  if (!isWeapon(weapon) || price < 0 || ownsWeapon(weapon)) return false;
  Prefs& p = prefs();
  const int before = coinScore;
  const int after = saturatingAdd(before, -price);
  auto undo = [&] {
    playerItems[static_cast<std::size_t>(weapon)] = false;
    // Puts the store back as it was: what it holds for the purchase is withdrawn at once or,
    // when it cannot be written now, with the next change that can.
    p.apply({{std::string(k::kCoinScore), std::int64_t{before}},
             {std::string(k::kPurchaseWeapon), std::monostate{}},
             {std::string(k::kPurchasePrice), std::monostate{}}});
    coinScore = before;
  };
  if (!p.apply({{std::string(k::kCoinScore), std::int64_t{after}},
                {std::string(k::kPurchaseWeapon), std::int64_t{weapon}},
                {std::string(k::kPurchasePrice), std::int64_t{price}}})) {
    undo();
    return false;
  }
  playerItems[static_cast<std::size_t>(weapon)] = true;
  if (!Save()) {
    undo();
    return false;
  }
  coinScore = after;
  // Not written now: the note stays and the next load finds the weapon owned and clears it.
  p.apply({{std::string(k::kPurchaseWeapon), std::monostate{}},
           {std::string(k::kPurchasePrice), std::monostate{}}});
  return true;
}

void SharedVariables::CompletePurchase() {
  namespace k = pref_keys;
  Prefs& p = prefs();
  const Prefs::Stored weapon = p.get(k::kPurchaseWeapon);
  if (weapon.kind == Prefs::Stored::Kind::Absent) return;
  const int price = p.getInt(k::kPurchasePrice, 0);
  const std::vector<Prefs::Change> clear = {{std::string(k::kPurchaseWeapon), std::monostate{}},
                                            {std::string(k::kPurchasePrice), std::monostate{}}};
  if (weapon.kind != Prefs::Stored::Kind::Int ||
      !isWeapon(static_cast<int>(std::clamp<std::int64_t>(weapon.number, -1, INT_MAX)))) {
    logError("stored unfinished purchase names no weapon; it is dropped");
    p.apply(clear);
    return;
  }
  const int w = static_cast<int>(weapon.number);
  if (ownsWeapon(w)) {  // the file was written; only the note was left
    p.apply(clear);
    return;
  }
  playerItems[static_cast<std::size_t>(w)] = true;
  if (Save()) {
    logInfo("an unfinished purchase of weapon " + std::to_string(w) + " is completed");
    p.apply(clear);
    return;
  }
  // Still no profile file: the coins go back instead, so the purchase is undone whole.
  playerItems[static_cast<std::size_t>(w)] = false;
  coinScore = saturatingAdd(coinScore, price);
  std::vector<Prefs::Change> refund = clear;
  refund.push_back({std::string(k::kCoinScore), std::int64_t{coinScore}});
  p.apply(std::move(refund));
  logError("an unfinished purchase of weapon " + std::to_string(w) + " cannot be completed; its " +
           std::to_string(price) + " coins are given back");
}

}  // namespace sky
