#include "stage/daily_stage.h"

#include <cstdio>

#include "platform/core/random.h"

namespace sky {

namespace {
// Told apart from the campaign's seeds: the day's layout never repeats a campaign stage.
constexpr std::uint64_t kDailySalt = 0xda11ull;
constexpr int kFirstDailyStage = 41, kDailyStages = 20;

bool leap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
int daysIn(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : days[m - 1];
}
}  // namespace

std::optional<DailyDate> parseDailyDate(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  DailyDate d{std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)),
              std::stoi(text.substr(8, 2))};
  if (d.year < 2000 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > daysIn(d.year, d.month))
    return std::nullopt;
  return d;
}

std::string formatDailyDate(const DailyDate& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

long long daysSinceEpoch(const DailyDate& d) {
  // Days from civil, on a year that starts in March.
  const long long y = d.month <= 2 ? d.year - 1 : d.year;
  const long long era = y / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (d.month + (d.month > 2 ? -3 : 9)) + 2) / 5 + d.day - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

std::string dailySceneName(const DailyDate& date) {
  return "Daily" + formatDailyDate(date);
}

std::optional<DailyDate> dailyDateOf(const std::string& sceneName) {
  if (sceneName.rfind("Daily", 0) != 0) return std::nullopt;
  return parseDailyDate(sceneName.substr(5));
}

int dailyStageNumber(const DailyDate& date) {
  return kFirstDailyStage + static_cast<int>(daysSinceEpoch(date) % kDailyStages);
}

StagePlan dailyStagePlan(const StageRecipe& recipe, const DailyDate& date, int backgroundSets) {
  StagePlan plan;
  plan.number = dailyStageNumber(date);
  plan.seed = mixSeed(mixSeed(recipe.campaignSeed, kDailySalt),
                      static_cast<std::uint64_t>(daysSinceEpoch(date)));
  plan.ease.ease = recipe.dailyEase;
  if (backgroundSets > 0) plan.backgroundSet = ((plan.number - 1) / 5) % backgroundSets;
  return plan;
}

}  // namespace sky
