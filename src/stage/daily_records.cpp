#include "stage/daily_records.h"

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/data/prefs.h"
#include "profile/pref_keys.h"
#include "stage/daily_stage.h"

namespace sky {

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

bool recordDailyScore(const std::string& date, int score) {
  const auto day = parseDailyDate(date);
  if (!day || score < 0) return false;
  auto bests = dailyBests();
  auto [it, added] = bests.try_emplace(date, score);
  const bool best = added || score > it->second;
  if (best) it->second = score;
  // Dates written YYYY-MM-DD sort as days do: the newest is the last.
  const long long newest = daysSinceEpoch(*parseDailyDate(bests.rbegin()->first));
  nlohmann::json kept = nlohmann::json::object();
  for (auto& [d, s] : bests)
    if (newest - daysSinceEpoch(*parseDailyDate(d)) < kDailyDaysKept) kept[d] = s;
  prefs().setString(pref_keys::kDailyBest, kept.dump());
  return best && kept.contains(date);
}

void noteDailyAttempt(const std::string& sceneName, int score) {
  if (auto date = dailyDateOf(sceneName)) recordDailyScore(formatDailyDate(*date), score);
}

}  // namespace sky
