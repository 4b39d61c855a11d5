#pragma once
// The daily challenge: one stage a day, laid out by the stage recipe from the UTC date alone, so
// every player in every build plays the same stage that day. Its scene is "Daily<YYYY-MM-DD>".
#include <optional>
#include <string>

#include "stage/stage_generator.h"

namespace sky {

struct DailyDate {
  int year = 1970, month = 1, day = 1;
  bool operator==(const DailyDate&) const = default;
};

/// "YYYY-MM-DD", a real day of the years 2000 to 9999; nullopt for anything else.
std::optional<DailyDate> parseDailyDate(const std::string& text);
std::string formatDailyDate(const DailyDate& date);
/// Days since 1970-01-01 (integer arithmetic only).
long long daysSinceEpoch(const DailyDate& date);

/// "Daily2027-01-02".
std::string dailySceneName(const DailyDate& date);
/// The date of a daily scene name; nullopt for any other name.
std::optional<DailyDate> dailyDateOf(const std::string& sceneName);

/// The stage number whose level the day's stage has: the first twenty generated stages in turn,
/// a boss every fifth day.
int dailyStageNumber(const DailyDate& date);
/// The plan of the day's stage: its number, a seed from the date, its background set.
StagePlan dailyStagePlan(const StageRecipe& recipe, const DailyDate& date, int backgroundSets);

}  // namespace sky
