// The menu's DAILY entry on the real menu: it names today's best, opens the stage of today's
// UTC date (the game's clock, whatever the local zone), and the attempt's score is kept as the
// day's best for the last 30 days.
#include <memory>

#include "game_fixture.h"
#include "level_fixture.h"
#include "platform/core/clock.h"
#include "platform/core/components/ui.h"
#include "profile/pref_keys.h"
#include "stage/daily_records.h"
#include "stage/daily_stage.h"

namespace sky {
namespace {

class DailyMenu : public testing::GameFixture {
 protected:
  void TearDown() override {
    setClock(nullptr);
    GameFixture::TearDown();
  }
  void at(int y, int m, int d, int hour, int offsetHours) {
    setClock(std::make_unique<FixedClock>(ticksFromCivil(y, m, d, hour),
                                          offsetHours * 3600 * kTicksPerSecond));
  }
  std::string text(const std::string& name) {
    GameObject* o = named(name);
    return o && o->get<UIText>() ? o->get<UIText>()->text : "";
  }
};

TEST_F(DailyMenu, TheEntryOpensTheStageOfTheUtcDateAndShowsItsBest) {
  struct Case {
    const char* what;
    int day, hour, offset;
    const char* date;
  };
  for (Case c :
       {Case{"noon at home", 2, 12, 0, "2027-01-02"},
        Case{"late in the evening east of Greenwich, UTC still the day before", 2, 21, 5,
             "2027-01-02"},
        Case{"just past UTC midnight, the evening before to the west", 3, 1, -8, "2027-01-03"}}) {
    SCOPED_TRACE(c.what);
    freshProfile(std::string("daily") + c.date + std::to_string(c.hour));
    at(2027, 1, c.day, c.hour, c.offset);
    recordDailyScore("2027-01-02", 320);
    launch("FirstScene");
    driver.run(30);
    EXPECT_EQ(text("DailyBest"),
              std::string(c.date) == "2027-01-02" ? "Best today: 320" : "Today's stage");
    tapOn("DailyButton");
    const std::string scene = dailySceneName(*parseDailyDate(c.date));
    ASSERT_TRUE(runUntil([&] { return engine.activeSceneName() == scene; }, 3));
    EXPECT_EQ(levelState().stageNumber(), dailyStageNumber(*parseDailyDate(c.date)));
  }
}

TEST_F(DailyMenu, TheBestOfEachDayIsKeptForThirtyDays) {
  freshProfile("records");
  EXPECT_TRUE(recordDailyScore("2027-01-01", 100));
  EXPECT_FALSE(recordDailyScore("2027-01-01", 90)) << "a lower score keeps the best";
  EXPECT_TRUE(recordDailyScore("2027-01-01", 150));
  EXPECT_EQ(dailyBest("2027-01-01"), 150);
  EXPECT_TRUE(recordDailyScore("2027-01-30", 10));
  EXPECT_EQ(dailyBest("2027-01-01"), 150) << "29 days back: kept";
  EXPECT_TRUE(recordDailyScore("2027-01-31", 20));
  EXPECT_FALSE(dailyBest("2027-01-01")) << "30 days back: forgotten";
  EXPECT_EQ(dailyBests().size(), 2u);
  EXPECT_FALSE(recordDailyScore("2026-12-01", 500)) << "too old to keep";
  EXPECT_FALSE(recordDailyScore("2027-02-30", 5));

  prefs().setString(pref_keys::kDailyBest, "[1, 2]");
  EXPECT_TRUE(dailyBests().empty()) << "a stored value that does not read is no bests";
  prefs().setString(pref_keys::kDailyBest, R"({"2027-01-05": 40, "soon": 3, "2027-01-06": -4})");
  EXPECT_EQ(dailyBests(), (std::map<std::string, int>{{"2027-01-05", 40}}));
}

// Leaving the day's stage, won or lost, keeps its score as the day's best.
TEST_F(DailyMenu, LeavingTheDailyStageKeepsItsScore) {
  freshProfile("leaving");
  launch(dailySceneName({2027, 1, 2}));
  ASSERT_EQ(engine.activeSceneName(), "Daily2027-01-02");
  setLevelField(&LevelFields::currentScore, 275);
  for (auto& o : engine.objects())
    if (auto* gm = o->get<GameManager>()) {
      gm->BackButton();
      break;
    }
  EXPECT_EQ(dailyBest("2027-01-02"), 275);
  ASSERT_TRUE(runUntil([&] { return engine.activeSceneName() == "FirstScene"; }, 3));
}

}  // namespace
}  // namespace sky
