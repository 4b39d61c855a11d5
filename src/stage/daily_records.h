#pragma once
// The best score of each day's challenge, kept in the profile's store for the last 30 days.
#include <map>
#include <optional>
#include <string>

namespace sky {

/// Days kept, counted back from the newest day played.
inline constexpr int kDailyDaysKept = 30;

/// The stored bests by date ("YYYY-MM-DD"). A stored value that does not read is logged once,
/// naming the key, and reads as no bests.
std::map<std::string, int> dailyBests();
std::optional<int> dailyBest(const std::string& date);

/// Keeps `score` as the day's best if it beats it, and forgets days more than kDailyDaysKept
/// before the newest. Returns whether it is the day's best now.
bool recordDailyScore(const std::string& date, int score);

/// When `sceneName` is a daily stage: its attempt ends with `score`.
void noteDailyAttempt(const std::string& sceneName, int score);

}  // namespace sky
