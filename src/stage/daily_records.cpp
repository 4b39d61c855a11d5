#include "stage/daily_records.h"

#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/data/prefs.h"
#include "profile/pref_keys.h"
#include "stage/daily_stage.h"

namespace sky {

namespace {
struct ReplaySource {
  const void* owner = nullptr;
  DailyReplaySource source;
};
ReplaySource& replaySource() {
  static ReplaySource source;
  return source;
}
}  // namespace

std::map<std::string, int> dailyBests() {
  std::map<std::string, int> out;
  const std::string text = prefs().getString(pref_keys::kDailyBest, "");
  if (text.empty()) return out;
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) {
    logError("stored " + std::string(pref_keys::kDailyBest) +
             " is not an object of dates; ignored");
    return out;
  }
  for (auto& [date, score] : j.items())
    if (parseDailyDate(date) && score.is_number_integer() && score.get<long long>() >= 0 &&
        score.get<long long>() <= 1'000'000'000)
      out[date] = score.get<int>();
  return out;
}

std::optional<int> dailyBest(const std::string& date) {
  const auto bests = dailyBests();
  auto it = bests.find(date);
  if (it == bests.end()) return std::nullopt;
  return it->second;
}

std::string dailyReplayKey(const std::string& date) {
  // Only a real date makes a key: the stored keys stay the game's own.
  const auto day = parseDailyDate(date);
  return day ? std::string(pref_keys::kDailyReplayPrefix) + formatDailyDate(*day) : std::string();
}

bool recordDailyScore(const std::string& date, int score, const DailyReplaySource& replay) {
  const auto day = parseDailyDate(date);
  if (!day || score < 0) return false;
  auto bests = dailyBests();
  const std::map<std::string, int> before = bests;
  auto [it, added] = bests.try_emplace(date, score);
  const bool best = added || score > it->second;
  if (best) it->second = score;
  // Dates written YYYY-MM-DD sort as days do: the newest is the last.
  const long long newest = daysSinceEpoch(*parseDailyDate(bests.rbegin()->first));
  nlohmann::json kept = nlohmann::json::object();
  std::vector<Prefs::Change> changes;
  for (auto& [d, s] : bests) {
    if (newest - daysSinceEpoch(*parseDailyDate(d)) < kDailyDaysKept)
      kept[d] = s;
    else if (before.count(d))
      changes.push_back({dailyReplayKey(d), std::monostate{}});
  }
  changes.push_back({std::string(pref_keys::kDailyBest), kept.dump()});
  const bool isBest = best && kept.contains(date);
  if (isBest) {
    // A new best replaces the replay of the old one, or leaves none when it has none of its own.
    std::string text = replay ? replay() : std::string();
    if (text.size() > kMaxDailyReplayBytes) {
      logWarning("the replay of the daily attempt of " + date + " holds " +
                 std::to_string(text.size()) + " bytes, past the " +
                 std::to_string(kMaxDailyReplayBytes) + " kept; its score is kept without it");
      text.clear();
    }
    if (text.empty())
      changes.push_back({dailyReplayKey(date), std::monostate{}});
    else
      changes.push_back({dailyReplayKey(date), std::move(text)});
  }
  prefs().apply(std::move(changes));
  return isBest;
}

std::optional<std::string> dailyReplayText(const std::string& date, std::string& error) {
  const std::string key = dailyReplayKey(date);
  if (key.empty()) {
    error = "'" + date + "' is not a date YYYY-MM-DD";
    return std::nullopt;
  }
  const Prefs::Stored stored = prefs().get(key);
  if (stored.kind == Prefs::Stored::Kind::Text) return stored.text;
  error = stored.kind == Prefs::Stored::Kind::Absent
              ? "no replay of a daily attempt of " + date + " is kept"
              : prefs().file().string() + ": field '" + key + "' is not a replay's text";
  return std::nullopt;
}

void setDailyReplaySource(const void* owner, DailyReplaySource source) {
  replaySource() = {owner, std::move(source)};
}

void clearDailyReplaySource(const void* owner) {
  if (replaySource().owner == owner) replaySource() = {};
}

void noteDailyAttempt(const std::string& sceneName, int score) {
  if (auto date = dailyDateOf(sceneName))
    recordDailyScore(formatDailyDate(*date), score, replaySource().source);
}

}  // namespace sky
