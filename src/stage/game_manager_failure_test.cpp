// Failure, countdown and continue: the 2 s grace, the ten-second offer, the continue video and the
// lost run.
#include "level_fixture.h"
#include "stage/stage_test_kit.h"

namespace sky::stage_test {
namespace {

// Plays the losing side of a stage against a fake ad service: a tap spends the knife or a flag
// marks a wrong hit, simulated time then passes, and the scene objects and the manager's state are
// read back. Most tests load a one-knife stage, wait for its wave and throw. Their clock steps
// land just before or after a due moment, such as 2.05 s for the two-second grace. Much of the
// state is static and outlives a scene, so loops over cases reset it before each load.
class FailureTest : public StageTest {
 protected:
  /// Stage with one knife and one target per phase; the knife is thrown and misses.
  GameManager& throwTheOnlyKnife() {
    StageSetup s;
    s.knifeCount = 1;
    GameManager& g = loadStage(s);
    // Taps are ignored until the first wave appears, because stopKnifeHit is cleared only then.
    waitForWave(0);
    tapAndStep();
    return g;
  }
  bool shown(const std::string& name) { return object(name).activeSelf(); }
  // The restart button tells a lost run from a won one; the back button appears in both.
  bool lost() { return shown("restart"); }
};

TEST_F(FailureTest, TheLastKnifeMayStillKillTheLastTargetWithinTwoSeconds) {
  GameManager& g = throwTheOnlyKnife();
  EXPECT_TRUE(g.knifeHitCheck);  // fired in the frame of the throw
  EXPECT_TRUE(g.stopKnifeHit);
  driver.runSeconds(1.5);
  killAndRemoveAll(0);
  driver.runSeconds(0.6);
  EXPECT_FALSE(g.knifeHitCheck);
  EXPECT_EQ(text("message"), "");
  EXPECT_EQ(controllerAudio().playCount(), 0);
  EXPECT_FALSE(lost());
  EXPECT_EQ(g.phaseCount, 1);
  EXPECT_TRUE(g.stopKnifeHit);  // until the next wave is shown
  waitForWave(1);
  EXPECT_FALSE(g.stopKnifeHit);
  EXPECT_EQ(levelState().currentKnifeCount(), 2);
}

TEST_F(FailureTest, OutOfKnivesCountsDownFromTenAndLosesTheRunTenSecondsLater) {
  setLevelField(&LevelFields::stageNumber, 2);
  setLevelField(&LevelFields::batCoins, 0);
  throwTheOnlyKnife();
  driver.runSeconds(1.95);
  EXPECT_FALSE(shown("countText"));
  driver.runSeconds(0.1);
  EXPECT_TRUE(shown("countText"));
  EXPECT_EQ(text("message"), "Out of Knives !");
  EXPECT_EQ(controllerAudio().playCount(), 1);
  EXPECT_EQ(controllerAudio().lastClip().name, "lose");

  std::vector<std::string> shownNumbers{text("countText")};
  for (int i = 0; i < 9; ++i) {
    driver.runSeconds(1);
    shownNumbers.push_back(text("countText"));
  }
  EXPECT_EQ(shownNumbers,
            (std::vector<std::string>{"10", "9", "8", "7", "6", "5", "4", "3", "2", "1"}));
  EXPECT_FALSE(lost());
  EXPECT_EQ(levelState().stageNumber(), 2);

  driver.runSeconds(1);
  EXPECT_TRUE(lost());
  EXPECT_FALSE(shown("countText"));
  EXPECT_EQ(levelState().stageNumber(), 1);
  EXPECT_TRUE(shown("back"));
  EXPECT_EQ(triggers("restart", "Start"), 1);
  EXPECT_EQ(triggers("back", "Start"), 1);
  for (const char* name : {"stageText", "phaseIcons", "score"})
    EXPECT_EQ(triggers(name, "Lost"), 1) << name;
  EXPECT_TRUE(levelState().startLoseCoinScript());
  EXPECT_TRUE(levelState().stopRage());
  EXPECT_FALSE(shown("loseCoinUI"));
  EXPECT_EQ(controllerAudio().playCount(), 1);
}

TEST_F(FailureTest, TheCoinLossPanelShowsOnlyAfterTargetCoinsWereCredited) {
  for (int coins : {0, 1, 15}) {
    SCOPED_TRACE("bat coins " + std::to_string(coins));
    useLevel();
    adsFake->ready = false;
    throwTheOnlyKnife();
    setLevelField(&LevelFields::batCoins, coins);  // credited by the coin counter meanwhile
    driver.runSeconds(2.05);
    ASSERT_TRUE(lost());
    EXPECT_EQ(shown("loseCoinUI"), coins > 0);
  }
}

// One state of the offer's conditions and whether the countdown should appear under it.
struct NoOfferCase {
  const char* why;
  bool gotChance;
  // The limit lies between the cases: 30 still gets an offer, 31 does not.
  int maxSaveAd;
  bool ready;
  bool offered;
};

TEST_F(FailureTest, WithoutTheOfferTheRunIsLostAtOnce) {
  for (NoOfferCase c : {NoOfferCase{"continue used", true, 0, true, false},
                        {"31 continues bought", false, 31, true, false},
                        {"30 continues bought", false, 30, true, true},
                        {"no video ready", false, 0, false, false}}) {
    SCOPED_TRACE(c.why);
    useLevel();
    setLevelField(&LevelFields::gotChance, c.gotChance);
    sharedVariables().maxSaveAd = c.maxSaveAd;
    adsFake->ready = c.ready;
    throwTheOnlyKnife();
    driver.runSeconds(2.05);
    EXPECT_EQ(text("message"), "Out of Knives !");
    EXPECT_EQ(shown("countText"), c.offered);
    EXPECT_EQ(lost(), !c.offered);
    EXPECT_EQ(levelState().stageNumber(), 1);
  }
}

TEST_F(FailureTest, AFinishedVideoContinuesAtTheNextTickWithThePhasesStartingKnives) {
  StageSetup s;
  s.knifeCount = 2;
  s.knifesToAdd = {0, 3, 1, 1};
  GameManager& g = loadStage(s);
  waitForWave(0);
  killAndRemoveAll(0);
  driver.run(1);
  waitForWave(1);  // phase 1 begins with 2 + 3 knives
  ASSERT_EQ(g.recordKnifeCount, 5);
  for (int i = 0; i < 5; ++i) {
    tapAndStep();
    driver.runSeconds(0.2);
  }
  ASSERT_EQ(levelState().currentKnifeCount(), 0);
  driver.runSeconds(2.5);
  ASSERT_TRUE(shown("countText"));
  driver.runSeconds(3);  // "7" is shown

  g.ContinueButton();
  EXPECT_EQ(adsFake->shows, 1);
  EXPECT_EQ(adsFake->lastShown, "rewardedVideo");
  adsFake->finish("rewardedVideo", ShowResult::Finished);
  EXPECT_EQ(sharedVariables().maxSaveAd, 1);
  EXPECT_EQ(prefs().getInt("maxSaveAd", -1), 1);
  EXPECT_TRUE(shown("countText"));  // until the next tick

  driver.runSeconds(1);
  EXPECT_FALSE(shown("countText"));
  EXPECT_FALSE(lost());
  EXPECT_TRUE(levelState().gotChance());
  EXPECT_FALSE(g.continueBool);
  EXPECT_FALSE(g.stopKnifeHit);
  EXPECT_FALSE(g.knifeHitCheck);
  EXPECT_EQ(levelState().currentKnifeCount(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(icon(i).color, (Color{0.9f, 0.95f, 1, 1})) << "icon " << i;
  EXPECT_EQ(g.phaseCount, 1);
  EXPECT_TRUE(phase(1).activeSelf());

  tapAndStep();
  EXPECT_EQ(levelState().currentKnifeCount(), 4);
  // The next countdown tick was never scheduled: nothing else happens.
  driver.runSeconds(12);
  EXPECT_FALSE(lost());
}

struct EndCase {
  const char* how;
  int action;  // 0: skip button, 1: failed video, 2: skipped video, 3: video no longer ready
};

TEST_F(FailureTest, ASkipOrAVideoThatDidNotFinishEndsTheCountdownAtTheNextTick) {
  for (EndCase c :
       {EndCase{"skip button", 0}, {"failed video", 1}, {"skipped video", 2}, {"video gone", 3}}) {
    SCOPED_TRACE(c.how);
    useLevel();
    adsFake->ready = true;
    GameManager& g = throwTheOnlyKnife();
    driver.runSeconds(2.05);
    ASSERT_TRUE(shown("countText"));
    driver.runSeconds(0.5);
    if (c.action == 0) g.SkipButton();
    if (c.action == 1) adsFake->finish("rewardedVideo", ShowResult::Failed);
    if (c.action == 2) adsFake->finish("rewardedVideo", ShowResult::Skipped);
    if (c.action == 3) adsFake->ready = false;
    EXPECT_FALSE(lost());
    driver.runSeconds(0.6);
    EXPECT_TRUE(lost());
    EXPECT_EQ(text("countText"), "10");
    EXPECT_EQ(sharedVariables().maxSaveAd, 0);
  }
}

TEST_F(FailureTest, TheExtraCoinsVideoDoesNotTouchTheStage) {
  GameManager& g = throwTheOnlyKnife();
  driver.runSeconds(2.05);
  adsFake->finish("ExtraCoins", ShowResult::Finished);
  adsFake->finish("ExtraCoins", ShowResult::Skipped);
  EXPECT_FALSE(g.continueBool);
  EXPECT_FALSE(g.skipBool);
  EXPECT_EQ(sharedVariables().maxSaveAd, 0);
}

TEST_F(FailureTest, OnlyTheControllerOfTheCurrentSceneTakesTheVideoResult) {
  // A controller on its way out (destroyed in this frame) ignores the call.
  GameManager& old = loadStage();
  engine.destroy(old.gameObject());
  adsFake->finish("rewardedVideo", ShowResult::Finished);
  EXPECT_FALSE(old.continueBool);
  EXPECT_EQ(sharedVariables().maxSaveAd, 0);
  driver.run(1);

  // After a scene replacement both controllers stay registered; the video counts once.
  loadStage();
  GameManager& current = gm();
  EXPECT_EQ(adsFake->listenerCount(), 2u);
  adsFake->finish("rewardedVideo", ShowResult::Finished);
  EXPECT_TRUE(current.continueBool);
  EXPECT_EQ(sharedVariables().maxSaveAd, 1);
}

TEST_F(FailureTest, TheRestartButtonStartsANewRunAtStageOne) {
  writeStageScene("Stage1", {});
  adsFake->ready = false;
  setLevelField(&LevelFields::stageNumber, 3);
  setLevelField(&LevelFields::currentScore, 480);
  setLevelField(&LevelFields::gotChance, true);
  setLevelField(&LevelFields::onFire, true);
  setLevelField(&LevelFields::correctHits, 4);
  GameManager& g = throwTheOnlyKnife();
  driver.runSeconds(2.05);
  ASSERT_TRUE(lost());
  EXPECT_EQ(levelState().stageNumber(), 1);

  g.RestartButton();
  driver.run(1);
  EXPECT_EQ(engine.activeSceneName(), "Stage1");
  EXPECT_EQ(levelState().currentScore(), 0);
  EXPECT_EQ(levelState().correctHits(), 0);
  EXPECT_FALSE(levelState().onFire());
  EXPECT_FALSE(levelState().gotChance());
  driver.run(1);
  EXPECT_EQ(text("score"), "Score:0");
  EXPECT_EQ(text("stageText"), "Stage1");
}

TEST_F(FailureTest, AStruckPigeonFailsTheStageWithKnivesLeft) {
  adsFake->ready = false;
  loadStage();
  waitForWave(0);
  setLevelField(&LevelFields::pigeonDead, true);
  driver.runSeconds(2.05);
  EXPECT_EQ(text("message"), "Wrong hit !");
  EXPECT_TRUE(lost());
  EXPECT_EQ(levelState().currentKnifeCount(), 3);
}

// A continue bought after a struck pigeon resumes the stage: the pigeon keeps falling, and the
// stage does not fail again because of it.
TEST_F(FailureTest, AContinueAfterAStruckPigeonResumesTheStage) {
  GameManager& g = loadStage();
  waitForWave(0);
  tapAndStep();
  setLevelField(&LevelFields::pigeonDead, true);
  driver.runSeconds(2.05);
  ASSERT_EQ(text("message"), "Wrong hit !");
  ASSERT_TRUE(shown("countText"));
  g.ContinueButton();
  adsFake->finish("rewardedVideo", ShowResult::Finished);
  driver.runSeconds(1);

  EXPECT_FALSE(levelState().pigeonDead());
  EXPECT_TRUE(levelState().gotChance());
  EXPECT_EQ(levelState().currentKnifeCount(), 3);
  driver.runSeconds(5);
  EXPECT_FALSE(g.knifeHitCheck);
  EXPECT_FALSE(lost());
  tapAndStep();
  EXPECT_EQ(levelState().currentKnifeCount(), 2);
  killAndRemoveAll(0);
  driver.run(1);
  EXPECT_EQ(g.phaseCount, 1);
}

// The continue offer says what the video saves: the coins this stage's targets gave, which a
// lost run takes back.
TEST_F(FailureTest, TheOfferSaysWhatWatchingKeeps) {
  for (auto [coins, line] : {std::pair<int, const char*>{0, "You keep your score"},
                             {1, "You keep your score and 1 coin"},
                             {25, "You keep your score and 25 coins"}}) {
    SCOPED_TRACE(line);
    useLevel();
    throwTheOnlyKnife();
    setLevelField(&LevelFields::batCoins, coins);
    driver.runSeconds(2.05);
    ASSERT_TRUE(shown("countText"));
    EXPECT_EQ(text("keepCoins"), line);
  }
}

}  // namespace
}  // namespace sky::stage_test
