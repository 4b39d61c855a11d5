#pragma once
// Stored-preference keys of the profile and what an absent key reads as.
#include <string_view>

namespace sky::pref_keys {

inline constexpr std::string_view kCoinScore = "coinScore";
inline constexpr std::string_view kBestStage = "bestStage";
inline constexpr std::string_view kBestScore = "bestScore";
inline constexpr std::string_view kSoundEnable = "soundEnable";
inline constexpr std::string_view kVibrateEnable = "vibrateEnable";
inline constexpr std::string_view kWeaponSelected = "weaponSelected";
inline constexpr std::string_view kMaxRewardedAd = "maxRewardedAd";
inline constexpr std::string_view kMaxSaveAd = "maxSaveAd";
inline constexpr std::string_view kOldDateTime = "oldDateTime";  // a string: the packed date
inline constexpr std::string_view kLanguage =
    "language";  // a string: "de", "pt_BR"; none: the system's
// A string: the daily challenge's best score by date, a JSON object {"YYYY-MM-DD": score}.
inline constexpr std::string_view kDailyBest = "dailyBest";
// Strings: the replay of each kept day's best attempt, "dailyReplay.YYYY-MM-DD".
inline constexpr std::string_view kDailyReplayPrefix = "dailyReplay.";
// A string: the newcomer's hints already shown, a JSON list of hint ids.
inline constexpr std::string_view kHintsShown = "hintsShown";

// A purchase whose profile file is not written yet: the weapon and the price paid.
inline constexpr std::string_view kPurchaseWeapon = "purchaseWeapon";
inline constexpr std::string_view kPurchasePrice = "purchasePrice";

inline constexpr int kCoinScoreDefault = 0;
inline constexpr int kBestStageDefault = 1;
inline constexpr int kBestScoreDefault = 0;
inline constexpr int kSoundEnableDefault = 1;
inline constexpr int kVibrateEnableDefault = 1;
inline constexpr int kWeaponSelectedDefault = 0;
inline constexpr int kMaxRewardedAdDefault = 0;
inline constexpr int kMaxSaveAdDefault = 0;

}  // namespace sky::pref_keys
