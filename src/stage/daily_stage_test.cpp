// The daily challenge's dates and stages: only real days name one; a day is one stage, the same
// for everyone, another the next day; the days count in whole days from 1970.
#include "stage/daily_stage.h"

#include <gtest/gtest.h>

#include "platform/data/assets.h"
#include "stage/endless_stages.h"
#include "stage/stage_map.h"

namespace sky {
namespace {

TEST(DailyStageTest, OnlyRealDaysNameADailyStage) {
  struct Case {
    const char* text;
    bool ok;
  };
  for (Case c : {Case{"2027-01-02", true},
                 {"2024-02-29", true},
                 {"2000-02-29", true},
                 {"2100-02-29", false},
                 {"2023-02-29", false},
                 {"2027-13-01", false},
                 {"2027-00-10", false},
                 {"2027-04-31", false},
                 {"2027-1-2", false},
                 {"1999-12-31", false},
                 {"2027-01-02x", false},
                 {"+027-01-02", false},
                 {"", false}}) {
    SCOPED_TRACE(c.text);
    const auto d = parseDailyDate(c.text);
    EXPECT_EQ(d.has_value(), c.ok);
    if (d) {
      EXPECT_EQ(formatDailyDate(*d), c.text);
      EXPECT_EQ(dailyDateOf(dailySceneName(*d)), d);
    }
  }
  EXPECT_FALSE(dailyDateOf("Stage2027-01-02"));
  EXPECT_FALSE(dailyDateOf("Daily"));
}

TEST(DailyStageTest, DaysCountFromNineteenSeventy) {
  struct Case {
    DailyDate date;
    long long days;
  };
  for (Case c : {Case{{1970, 1, 1}, 0},
                 {{2000, 3, 1}, 11017},
                 {{2024, 2, 29}, 19782},
                 {{2027, 1, 2}, 20820},
                 {{2027, 1, 3}, 20821}}) {
    SCOPED_TRACE(formatDailyDate(c.date));
    EXPECT_EQ(daysSinceEpoch(c.date), c.days);
  }
  // Twenty days of generated levels in turn, one after the other.
  for (int i = 0; i < 40; ++i) {
    const DailyDate d{2027, 2 + i / 28, 1 + i % 28}, next{2027, 2 + (i + 1) / 28, 1 + (i + 1) % 28};
    SCOPED_TRACE(formatDailyDate(d));
    EXPECT_GE(dailyStageNumber(d), 41);
    EXPECT_LE(dailyStageNumber(d), 60);
    EXPECT_EQ(dailyStageNumber(next), dailyStageNumber(d) == 60 ? 41 : dailyStageNumber(d) + 1);
  }
}

TEST(DailyStageTest, EachDayIsOneStageOfItsOwn) {
  const auto saved = assetDir();
  setAssetDir(SKY_ASSET_DIR);
  EXPECT_TRUE(stageExists("Daily2027-01-02"));
  EXPECT_FALSE(stageExists("Daily2027-02-30"));
  const auto today = generatedStageMap("Daily2027-01-02");
  ASSERT_TRUE(today.has_value());
  EXPECT_EQ(generatedStageMap("Daily2027-01-02"), today);
  EXPECT_NE(generatedStageMap("Daily2027-01-03"), today);
  // Not the campaign stage of the same level either.
  EXPECT_NE(generatedStageMap("Stage" + std::to_string(dailyStageNumber({2027, 1, 2}))), today);
  std::string file;
  EXPECT_TRUE(loadStageMap("Daily2027-01-02", file).has_value());
  setAssetDir(saved);
}

}  // namespace
}  // namespace sky
