// One outcome per stage, on the real game: a stage whose last phase holds one bat that climbs off
// the top. The stage's only knife is thrown wide, so the failure test fires; the bat then leaves
// the play, which ends the last phase. Whichever outcome is decided first stands.
#include "game_fixture.h"
#include "level_fixture.h"

namespace sky {
namespace {

// Phases 0 to 2 are empty (they end at once); in phase 3 a bat at world (2, 0) climbs straight
// up to y 9 at 1.5 units a second.
Json escapingBatMap() {
  testing::MapBuilder m;
  m.target(3, "Bat", {{500, 800}, {500, -100}}, "linear", 1.5f);
  return m.map();
}

class StageOutcome : public testing::GameFixture {};

TEST_F(StageOutcome, TheFirstOutcomeDecidedStands) {
  struct Case {
    const char* why;
    AdsMode ads;
    bool won;  // the countdown is still up when the bat leaves: the win comes first
  };
  for (Case c : {Case{"countdown up, then won", AdsMode::AlwaysReady, true},
                 Case{"lost at once, then the last target leaves", AdsMode::NeverReady, false}}) {
    SCOPED_TRACE(c.why);
    useAds(c.ads);
    freshProfile(c.won ? "won" : "lost");
    launchMap("Stage7", escapingBatMap());
    GameManager* g = controller();
    ASSERT_TRUE(runUntil([&] { return g->phaseCount == 3 && !g->stopKnifeHit; }, 20))
        << "the last phase never began";
    driver.tap({60, 300});  // far left of the bat: a miss
    driver.run(1);
    ASSERT_EQ(levelState().currentKnifeCount(), 0);
    ASSERT_TRUE(runUntil([&] { return text("MessageText") == "Out of Knives !"; }, 3));
    EXPECT_EQ(shown("CountText"), c.won);
    EXPECT_EQ(shown("RestartButton"), !c.won);
    ASSERT_TRUE(runUntil([&] { return levelState().batCount() == g->maxBats; }, 8))
        << "the bat stayed";
    driver.runSeconds(12);  // past the end of any countdown

    EXPECT_FALSE(shown("CountText"));
    EXPECT_EQ(shown("NextButton"), c.won);
    EXPECT_EQ(shown("RestartButton"), !c.won);
    EXPECT_EQ(text("MessageText"), c.won ? "" : "Out of Knives !");
    EXPECT_EQ(levelState().stageNumber(), c.won ? 8 : 1);
    EXPECT_EQ(sharedVariables().bestStage, c.won ? 8 : 1);
    EXPECT_EQ(prefs().getInt("bestStage", 0), c.won ? 8 : 0);
    EXPECT_EQ(levelState().startLoseCoinScript(), false);  // consumed by the loss counter, or never
  }
}

// The same climbing bat in phase 0; phase 1 brings two knives and a bat that stays.
TEST_F(StageOutcome, APhaseChangeUnderTheCountdownTakesTheOfferDownAndTheStageGoesOn) {
  useAds(AdsMode::AlwaysReady);
  testing::MapBuilder m;
  m.knifesToAdd = {0, 2, 0, 0};
  m.target(0, "Bat", {{500, 800}, {500, -100}}, "linear", 1.5f);
  for (int p = 1; p < 4; ++p) m.target(p, "Bat", {{200, 600}, {300, 600}}, "linear", 1);
  launchMap("Stage2", m.map());
  GameManager* g = controller();
  ASSERT_TRUE(runUntil([&] { return !g->stopKnifeHit; }, 5));
  driver.tap({60, 300});  // wide: the bat climbs on
  driver.run(1);
  ASSERT_TRUE(runUntil([&] { return shown("CountText"); }, 3)) << "no countdown";
  ASSERT_TRUE(runUntil([&] { return g->phaseCount == 1; }, 8)) << "the bat never left";
  ASSERT_TRUE(runUntil([&] { return !shown("CountText"); }, 1.1)) << "the offer stayed up";
  EXPECT_EQ(text("MessageText"), "");
  EXPECT_EQ(levelState().currentKnifeCount(), 2);
  ASSERT_TRUE(runUntil([&] { return !g->stopKnifeHit; }, 3)) << "the next wave never came";
  driver.runSeconds(12);  // past where the countdown would have ended
  EXPECT_FALSE(shown("RestartButton"));
  EXPECT_FALSE(g->runLost);
  EXPECT_EQ(levelState().stageNumber(), 2);
  EXPECT_FALSE(levelState().gotChance()) << "the continue is still there for this run";
}

}  // namespace
}  // namespace sky
