#pragma once
// The best score of each day's challenge, kept in the profile's store for the last 30 days, with
// the replay of the attempt that made it.
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace sky {

/// Days kept, counted back from the newest day played.
inline constexpr int kDailyDaysKept = 30;
/// The most a kept replay may hold: a few minutes of taps and drags are far below it. The best
/// of a longer attempt is kept without its replay.
inline constexpr std::size_t kMaxDailyReplayBytes = 256 * 1024;

/// The stored bests by date ("YYYY-MM-DD"). A stored value that does not read is logged once,
/// naming the key, and reads as no bests.
std::map<std::string, int> dailyBests();
std::optional<int> dailyBest(const std::string& date);

/// The replay of the attempt that is ending, as text; empty when there is none.
using DailyReplaySource = std::function<std::string()>;

/// Keeps `score` as the day's best if it beats it, with the replay `replay` gives (asked only
/// then), in one write of the store: the score and its replay are kept together or not at all.
/// Forgets days (and their replays) more than kDailyDaysKept before the newest. Returns whether
/// it is the day's best now.
bool recordDailyScore(const std::string& date, int score, const DailyReplaySource& replay = {});

/// The store's key of a day's replay: made from the date alone, never from anything the player
/// or a file names.
std::string dailyReplayKey(const std::string& date);
/// The kept replay of the day's best attempt as stored; nullopt with `error` saying why.
std::optional<std::string> dailyReplayText(const std::string& date, std::string& error);

/// Where the replay of the daily attempt being played comes from: `owner`'s (the recorder of
/// the session that plays it). Cleared by the same owner only.
void setDailyReplaySource(const void* owner, DailyReplaySource source);
void clearDailyReplaySource(const void* owner);
/// When `sceneName` is a daily stage: its attempt ends with `score`.
void noteDailyAttempt(const std::string& sceneName, int score);

}  // namespace sky
