// One outcome per stage, on the real game: Stage8 played by the autoplayer with seed 1 throws its
// last knife while a target that escapes off the top is still up, so the failure test fires and
// the targets then leave the play. Whichever outcome is decided first stands.
#include "app/autoplay.h"
#include "game_fixture.h"

namespace sky {
namespace {

class StageOutcome : public testing::GameFixture {};

TEST_F(StageOutcome, TheFirstOutcomeDecidedStands) {
  struct Case {
    const char* why;
    AdsMode ads;
    bool won;  // the countdown is still up when the last targets leave: the win comes first
  };
  for (Case c : {Case{"countdown up, then won", AdsMode::AlwaysReady, true},
                 Case{"lost at once, then the targets leave", AdsMode::NeverReady, false}}) {
    SCOPED_TRACE(c.why);
    useAds(c.ads);
    freshProfile(c.won ? "won" : "lost");
    launch("Stage8", 1);
    Autoplayer player(engine);
    bool sawCountdown = false, sawFailure = false;
    driver.beforeFrame = [&](HeadlessDriver& d) {
      player.beforeFrame(d);
      sawCountdown = sawCountdown || shown("CountText");
      sawFailure = sawFailure || text("MessageText") == "Out of Knives !";
    };
    auto lastTargetsGone = [&] {
      GameManager* g = controller();
      return g && g->phaseCount == 3 && Bat::batCount == g->maxBats;
    };
    ASSERT_TRUE(runUntil(lastTargetsGone, 60)) << "the last phase's targets never all left";
    ASSERT_TRUE(sawFailure) << "the scenario no longer fails the stage first";
    EXPECT_EQ(sawCountdown, c.ads == AdsMode::AlwaysReady);
    const int coinsAtTheEnd = SharedVariables::coinScore;
    driver.runSeconds(15);  // past the end of any countdown
    driver.beforeFrame = nullptr;

    EXPECT_FALSE(shown("CountText"));
    EXPECT_EQ(shown("NextButton"), c.won);
    EXPECT_EQ(shown("RestartButton"), !c.won);
    EXPECT_EQ(GameManager::stageNumber, c.won ? 9 : 1);
    EXPECT_EQ(SharedVariables::bestStage, c.won ? 9 : 1);
    EXPECT_EQ(prefs().getInt("bestStage", 0), c.won ? 9 : 0);
    if (c.won) {
      EXPECT_EQ(text("MessageText"), "");
      EXPECT_GE(SharedVariables::coinScore, coinsAtTheEnd) << "a won stage keeps its coins";
      EXPECT_FALSE(GameManager::startLoseCoinScript);
    }
  }
}

}  // namespace
}  // namespace sky
