// The stored run on the real game: the menu offers it beside PLAY, CONTINUE opens its stage from
// the beginning with its score, streak and the interrupted attempt's coins, and a loss then takes
// those coins back; the continue video, a win and a loss each leave the store as the run stands.
#include "profile/saved_run.h"

#include "game_fixture.h"
#include "level/run_keeper.h"
#include "level_fixture.h"
#include "menu/main_script.h"
#include "platform/core/clock.h"
#include "profile/pref_keys.h"

namespace sky {
namespace {

class SavedRunGame : public testing::GameFixture {
 protected:
  // A profile as a kill during Stage `stage` leaves it: `total` coins stored, of which `attempt`
  // came from that stage's interrupted attempt.
  void interrupted(int stage, int score, int total, int attempt, bool continueUsed = false) {
    freshProfile("interrupted");
    prefs().setInt(pref_keys::kCoinScore, total);
    prefs().apply(savedRunChanges(SavedRun{stage, score, continueUsed, 0, false, attempt}));
  }
  // Out of knives with the wave alive: the stage fails as a last miss would make it.
  void runOutOfKnives() {
    GameManager* g = controller();
    ASSERT_TRUE(runUntil([&] { return !g->stopKnifeHit && g->maxBats > 0; }, 10));
    setLevelField(&LevelFields::currentKnifeCount, 0);
  }
  bool lostPanelShown() {
    return runUntil([&] { return shown("RestartButton"); }, 20);
  }
};

TEST_F(SavedRunGame, TheMenuOffersTheStoredRunAndContinuesItFromItsStagesStart) {
  useAds(AdsMode::NeverReady);
  interrupted(3, 450, 120, 7);
  launch("FirstScene");
  ASSERT_TRUE(shown("ContinueButton"));
  EXPECT_EQ(text("ContinueLabel"), "CONTINUE Stage 3");
  EXPECT_EQ(text("ContinueScore"), "Score:450");
  EXPECT_TRUE(shown("PlayButton"));
  tapOn("ContinueButton");
  ASSERT_TRUE(runUntil([&] { return engine.activeSceneName() == "Stage3" && controller(); }, 3));
  driver.run(1);
  EXPECT_EQ(levelState().stageNumber(), 3);
  EXPECT_EQ(levelState().currentScore(), 450);
  EXPECT_EQ(levelState().batCoins(), 7) << "the interrupted attempt's coins are this stage's";
  EXPECT_EQ(levelState().currentKnifeCount(), controller()->knifeCount)
      << "the knives it began with";
  EXPECT_EQ(sharedVariables().coinScore, 120);
  EXPECT_EQ(prefs().getInt(kSavedRunCoinsKey, -1), 7);
  EXPECT_EQ(prefs().getInt(kSavedRunStageKey, -1), 3);

  // Lost: the resumed attempt's coins go back, the interrupted ones with them, and the run ends.
  runOutOfKnives();
  ASSERT_TRUE(lostPanelShown());
  driver.runSeconds(2);
  EXPECT_EQ(sharedVariables().coinScore, 113);
  EXPECT_EQ(prefs().getInt(pref_keys::kCoinScore, -1), 113);
  EXPECT_FALSE(readSavedRun(prefs()).has_value());
}

TEST_F(SavedRunGame, ContinueNeedsAnOwnedWeaponAsPlayDoes) {
  interrupted(2, 100, 30, 2);
  launch("FirstScene");
  MainScript* menu = engine.findObjectOfType<MainScript>();
  ASSERT_NE(menu, nullptr);
  menu->weaponsScroll->goToPanel(2);
  driver.runSeconds(1.0);
  tapOn("ContinueButton");
  EXPECT_FALSE(menu->leaving());
  EXPECT_EQ(menu->toast->text, "Buy this blade first");
  driver.runSeconds(1.0);
  EXPECT_EQ(engine.activeSceneName(), "FirstScene");
  EXPECT_EQ(levelState().stageNumber(), 1) << "the run was not resumed";

  menu->weaponsScroll->goToPanel(0);
  driver.runSeconds(1.0);
  tapOn("ContinueButton");
  ASSERT_TRUE(runUntil([&] { return engine.activeSceneName() == "Stage2"; }, 3));
  EXPECT_EQ(sharedVariables().weaponSelected, 0);
}

TEST_F(SavedRunGame, PlayStartsANewRunThatReplacesTheStoredOne) {
  interrupted(5, 900, 50, 3);
  launch("FirstScene");
  tapOn("PlayButton");
  ASSERT_TRUE(runUntil([&] { return engine.activeSceneName() == "Stage1" && controller(); }, 3));
  driver.run(1);
  EXPECT_EQ(levelState().currentScore(), 0);
  EXPECT_EQ(levelState().batCoins(), 0);
  const auto run = readSavedRun(prefs());
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(*run, (SavedRun{1, 0, false, 0, false, 0}));
  EXPECT_EQ(sharedVariables().coinScore, 50) << "coins of the replaced run's stage are kept";
}

TEST_F(SavedRunGame, NoStoredRunNoContinue) {
  struct Case {
    const char* why;
    std::function<void()> store;
  };
  for (const Case& c :
       {Case{"none stored", [] {}},
        Case{"a stage this game lacks (endless stages end at 999999)",
             [] {
               prefs().apply(savedRunChanges(SavedRun{1000000, 0, false, 0, false, 0}));
             }},
        Case{"a damaged field", [] {
               prefs().apply(savedRunChanges(SavedRun{2, 0, false, 0, false, 0}));
               prefs().setString("savedRunScore", "lots");
             }}}) {
    SCOPED_TRACE(c.why);
    freshProfile(std::string("none-") + std::to_string(std::hash<std::string>{}(c.why)));
    c.store();
    launch("FirstScene");
    EXPECT_FALSE(shown("ContinueButton"));
    EXPECT_TRUE(shown("PlayButton"));
  }
}

TEST_F(SavedRunGame, TheStoredRunFollowsTheContinueTheLossAndTheWin) {
  // Continue: the run spends its continue, keeps the attempt's coins.
  useAds(AdsMode::AlwaysReady);
  freshProfile("continue");
  launch("Stage2");
  setLevelField(&LevelFields::batCoins, 4);
  runOutOfKnives();
  ASSERT_TRUE(runUntil([&] { return shown("CountText"); }, 4));
  tapOn("ContinueButton");
  ASSERT_TRUE(runUntil([&] { return levelState().gotChance(); }, 60));
  auto run = readSavedRun(prefs());
  ASSERT_TRUE(run.has_value());
  EXPECT_TRUE(run->continueUsed);
  EXPECT_EQ(run->stage, 2);
  EXPECT_EQ(run->coins, 4);

  // Lost without coins to take back: the run is cleared at once.
  useAds(AdsMode::NeverReady);
  freshProfile("lost");
  launch("Stage2");
  runOutOfKnives();
  ASSERT_TRUE(lostPanelShown());
  EXPECT_FALSE(readSavedRun(prefs()).has_value());
}

TEST_F(SavedRunGame, ADailyAttemptLeavesTheStoredRunAsItWas) {
  interrupted(5, 900, 50, 3);
  setClock(std::make_unique<FixedClock>(ticksFromCivil(2027, 1, 2, 12), 0));
  launch("FirstScene");
  driver.run(30);
  tapOn("DailyButton");
  ASSERT_TRUE(
      runUntil([&] { return engine.activeSceneName() == "Daily2027-01-02" && controller(); }, 3));
  driver.run(1);
  const SavedRun stored{5, 900, false, 0, false, 3};
  EXPECT_EQ(readSavedRun(prefs()), stored) << "the daily's start";
  runOutOfKnives();
  ASSERT_TRUE(lostPanelShown());
  driver.runSeconds(3);
  EXPECT_EQ(readSavedRun(prefs()), stored) << "the daily's loss";
  setClock(nullptr);
}

TEST_F(SavedRunGame, AWonStageStoresTheRunAtTheNextStageWithItsPayoutAndNoCoins) {
  freshProfile("won");
  testing::MapBuilder m;  // one bat in the last phase, knives to spare
  m.knifeCount = 3;
  m.target(3, "Bat", {{300, 500}, {301, 500}}, "linear", 0.01f);
  launchMap("Stage4", m.map());
  setLevelField(&LevelFields::correctHits, 2);
  setLevelField(&LevelFields::batCoins, 6);
  GameManager* g = controller();
  ASSERT_TRUE(runUntil([&] { return g->phaseCount == 3 && !g->stopKnifeHit; }, 20));
  const int before = levelState().currentScore();
  ASSERT_TRUE(runUntil(
      [&] {
        if (g->knifeRelease) driver.tap({300 * engine.screenWidth() / 600.0f, 300});
        return g->stageWon;
      },
      10));
  const auto run = readSavedRun(prefs());
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->stage, 5);
  EXPECT_EQ(run->coins, 0) << "the won stage's coins are the player's";
  EXPECT_EQ(run->score, levelState().currentScore() + levelState().currentKnifeCount() * 10)
      << "score before " << before;
  driver.runSeconds(3);
  EXPECT_EQ(levelState().currentScore(), run->score) << "the payout was added as foreseen";
  // A coin of the won stage that reaches the counter late is the player's, not the next stage's.
  ++sharedVariables().coinScore;
  setLevelField(&LevelFields::batCoins, levelState().batCoins() + 1);
  run_keeper::coinCredited();
  EXPECT_EQ(prefs().getInt(kSavedRunCoinsKey, -1), 0);
  EXPECT_EQ(prefs().getInt(pref_keys::kCoinScore, -1), sharedVariables().coinScore);
}

}  // namespace
}  // namespace sky
