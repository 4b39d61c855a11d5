// Waves and phase changes: the wave delay, knives added between phases, the perfect bonus and the
// won stage.
#include "level_fixture.h"
#include "stage/stage_test_kit.h"

namespace sky::stage_test {
namespace {

// Runs stages from wave to wave by removing targets directly, then checks the counters, knives,
// bonus, panels and win sequence against the clock. A wave is over when the count of departed
// targets reaches maxBats; the manager notices this in the following frame and either starts the
// next phase or, after phase 3, wins the stage. Checks are placed slightly before and after each
// timed step. Static state is reset between looped cases, since loading a scene does not stand in
// for that.
class PhaseTest : public StageTest {
 protected:
  /// Throws `knives` knives in the current wave, then clears it.
  void clearWave(int phaseIndex, int knives) {
    for (int i = 0; i < knives; ++i) {
      tapAndStep();
      // Longer than the 0.1 s re-arm, so the next tap is accepted.
      driver.runSeconds(0.2);
    }
    killAndRemoveAll(phaseIndex);
    // The end-of-phase test runs once per frame, so the change or win shows after this step.
    driver.run(1);
  }
  bool badgeShown() { return object("badge").activeSelf(); }
  bool panelShown() { return object("between").activeSelf(); }
};

TEST_F(PhaseTest, AWaveIsCountedAtOnceAndShownTwoSecondsLater) {
  StageSetup s;
  s.targets = {3, 1, 1, 1};
  GameManager& g = loadStage(s);
  // The targets are counted before the two-second wait, while their phase is still hidden.
  EXPECT_EQ(g.maxBats, 3);
  EXPECT_EQ(object("phaseIcon0").get<UIImage>()->color, (Color{1, 0.8f, 0, 1}));
  EXPECT_EQ(object("phaseIcon1").get<UIImage>()->color, (Color{0.2f, 0.2f, 0.2f, 1}));
  // 1.9 s and then 2.1 s bracket the wave delay; the launcher is released at the same moment.
  driver.runSeconds(1.9);
  EXPECT_FALSE(phase(0).activeSelf());
  EXPECT_TRUE(g.stopKnifeHit);
  driver.runSeconds(0.2);
  EXPECT_TRUE(phase(0).activeSelf());
  EXPECT_FALSE(g.stopKnifeHit);
}

TEST_F(PhaseTest, AWaveEndsWhenEveryTargetHasLeftKilledOrNot) {
  StageSetup s;
  s.targets = {2, 1, 1, 1};
  GameManager& g = loadStage(s);
  waitForWave(0);
  GameObject* first = phase(0).child(0)->child(0);
  GameObject* second = phase(0).child(0)->child(1);
  setLevelField(&LevelFields::batInstantDeath,
                levelState().batInstantDeath() + 1);  // one killed, still falling
  driver.run(3);
  EXPECT_EQ(g.phaseCount, 0);
  setLevelField(&LevelFields::batCount, levelState().batCount() + 1);  // it leaves the band
  engine.destroy(*first);
  driver.run(3);
  EXPECT_EQ(g.phaseCount, 0);
  setLevelField(&LevelFields::batCount, levelState().batCount() + 1);  // the other escapes alive
  engine.destroy(*second);
  driver.run(1);
  EXPECT_EQ(g.phaseCount, 1);
  EXPECT_FALSE(phase(0).activeSelf());
  EXPECT_EQ(g.maxBats, 1);
  EXPECT_EQ(levelState().batCount(), 0);
  EXPECT_EQ(levelState().batInstantDeath(), 0);
  EXPECT_EQ(object("phaseIcon1").get<UIImage>()->color, (Color{1, 0.8f, 0, 1}));
}

struct AddCase {
  int knifesToAdd;
  int indicatorsShown;
};

TEST_F(PhaseTest, APhaseChangeAddsTheNextPhasesKnivesAndShowsThatManyIndicators) {
  for (AddCase c : {AddCase{3, 3}, {0, 0}, {7, 7}, {8, 8}}) {
    SCOPED_TRACE("knifesToAdd " + std::to_string(c.knifesToAdd));
    useLevel();
    StageSetup s;
    s.knifeCount = 3;
    s.knifesToAdd = {0, c.knifesToAdd, 1, 1};
    GameManager& g = loadStage(s);
    waitForWave(0);
    clearWave(0, 1);  // 2 knives left

    ASSERT_EQ(g.phaseCount, 1);
    const int expected = 2 + c.knifesToAdd;
    EXPECT_EQ(levelState().currentKnifeCount(), expected);
    EXPECT_EQ(g.recordKnifeCount, expected);
    EXPECT_EQ(text("knifesAdded"), std::to_string(c.knifesToAdd));
    EXPECT_TRUE(panelShown());
    GameObject& panel = object("between");
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(panel.child(static_cast<std::size_t>(i))->activeSelf(), i < c.indicatorsShown)
          << "indicator " << i;
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(icon(i).color.a, i < expected ? 1.0f : (i < 3 ? 0.3f : 0.0f)) << "icon " << i;
    EXPECT_EQ(icon(0).color, (Color{0.9f, 0.95f, 1, 1}));

    driver.runSeconds(2.05);
    EXPECT_FALSE(panelShown());
    EXPECT_TRUE(phase(1).activeSelf());
    // The phase's own start step caps what later readers see; the knives were added in full.
    EXPECT_EQ(phase(1).get<Phase>()->knifesToAdd, std::min(c.knifesToAdd, 7));
    EXPECT_EQ(levelState().currentKnifeCount(), expected);
  }
}

// Stage, knives thrown, a wrong hit or not, and the points these should earn.
struct PerfectCase {
  int stage;
  int knives;
  bool wrongHit;
  int bonus;
};

TEST_F(PhaseTest, APhaseClearedWithOneKnifeEarnsTheBonusFromStageFourOn) {
  for (PerfectCase c : {PerfectCase{3, 1, false, 0},
                        {4, 1, false, 100},
                        {6, 1, false, 100},
                        {4, 2, false, 0},
                        {4, 1, true, 0}}) {
    SCOPED_TRACE("stage " + std::to_string(c.stage) + " knives " + std::to_string(c.knives) +
                 (c.wrongHit ? " wrong hit" : ""));
    useLevel();
    setLevelField(&LevelFields::stageNumber, c.stage);
    setLevelField(&LevelFields::currentScore, 40);
    GameManager& g = loadStage();
    waitForWave(0);
    for (int i = 0; i < c.knives; ++i) {
      tapAndStep();
      driver.runSeconds(0.2);
    }
    setLevelField(&LevelFields::detectedWrongHit, c.wrongHit);
    killAndRemoveAll(0);
    driver.run(1);

    EXPECT_EQ(levelState().currentScore(), 40 + c.bonus);
    EXPECT_EQ(badgeShown(), c.bonus > 0);
    EXPECT_EQ(panelShown(), c.bonus == 0);
    if (c.bonus > 0) {
      EXPECT_EQ(text("score"), "Score:140");
    }
    EXPECT_EQ(g.knifeUsed, c.bonus > 0 ? 1 : 0);  // cleared after the badge
    driver.runSeconds(1.05);
    EXPECT_FALSE(badgeShown());
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(g.knifeUsed, 0);
    EXPECT_FALSE(levelState().detectedWrongHit());
    driver.runSeconds(c.bonus > 0 ? 1.9 : 0.9);
    EXPECT_TRUE(panelShown());
    driver.runSeconds(0.2);
    EXPECT_FALSE(panelShown());
  }
}

// Phases 0 to 2 empty: they end one after another at once, so phase 3 comes 2 s in.
StageSetup lastPhaseOnly(int knives = 3) {
  StageSetup s;
  s.knifeCount = knives;
  // An empty phase has 0 departed of 0 targets, which already counts as cleared.
  s.targets = {0, 0, 0, 1};
  // Nothing is added on the way, so phase 3 begins with exactly the knives asked for.
  s.knifesToAdd = {0, 0, 0, 0};
  return s;
}

TEST_F(PhaseTest, TheLastPhaseClearedWithOneKnifeEarnsTheBonusAtEveryStage) {
  for (int stage : {1, 2, 4}) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    useLevel();
    setLevelField(&LevelFields::stageNumber, stage);
    GameManager& g = loadStage(lastPhaseOnly());
    waitForWave(3);
    EXPECT_EQ(g.phaseCount, 3);
    clearWave(3, 1);
    EXPECT_EQ(levelState().currentScore(), 100);
    EXPECT_TRUE(badgeShown());
    EXPECT_EQ(levelState().stageNumber(), stage + 1);
  }
}

// The stage won, the best stage before and after, and whether a write is expected.
struct BestStageCase {
  int stage;
  int bestBefore;
  int bestAfter;
  bool stored;
};

TEST_F(PhaseTest, AWonStageAdvancesTheStageAndStoresTheBestStageOnlyWhenHigher) {
  for (BestStageCase c :
       {BestStageCase{3, 3, 4, true}, {2, 4, 4, false}, {1, 0, 2, true}, {3, 4, 4, false}}) {
    SCOPED_TRACE("stage " + std::to_string(c.stage) + " best " + std::to_string(c.bestBefore));
    useLevel();
    setPrefs(nullptr);
    setLevelField(&LevelFields::stageNumber, c.stage);
    sharedVariables().bestStage = c.bestBefore;
    GameManager& g = loadStage(lastPhaseOnly());
    waitForWave(3);
    clearWave(3, 2);

    EXPECT_EQ(levelState().stageNumber(), c.stage + 1);
    EXPECT_EQ(sharedVariables().bestStage, c.bestAfter);
    EXPECT_EQ(prefs().hasKey("bestStage"), c.stored);
    if (c.stored) {
      EXPECT_EQ(prefs().getInt("bestStage", -1), c.bestAfter);
    }
    EXPECT_TRUE(levelState().endStageAnim());
    EXPECT_TRUE(g.stop);
    EXPECT_TRUE(g.stopKnifeHit);
    EXPECT_FALSE(phase(3).activeSelf());
    EXPECT_EQ(controllerAudio().playCount(), 1);
    EXPECT_EQ(controllerAudio().lastClip().name, "win");

    // Won once: nothing more happens however long the scene stays.
    setLevelField(&LevelFields::endStageAnim, false);  // the coin counter takes the request
    driver.runSeconds(5);
    EXPECT_EQ(levelState().stageNumber(), c.stage + 1);
    EXPECT_FALSE(levelState().endStageAnim());
    EXPECT_EQ(controllerAudio().playCount(), 1);
  }
}

// Winning the last stage of the game ends with the finale, in place of the stage-clear screen: it
// says the run is complete, its button says what it does, and the failure message stays empty.
TEST_F(PhaseTest, WinningTheLastStageEndsWithTheFinale) {
  struct Case {
    bool nextStageExists;
    bool finale;
    const char* goOn;
  };
  // Stage4 is written in the second case only: then Stage3 is an ordinary stage.
  for (Case c : {Case{false, true, "New run"}, Case{true, false, ""}}) {
    SCOPED_TRACE(c.nextStageExists ? "a Stage4 follows" : "Stage3 is the last");
    useLevel();
    if (c.nextStageExists) writeStageScene("Stage4", {});
    setLevelField(&LevelFields::stageNumber, 3);
    setLevelField(&LevelFields::currentScore, 700);
    loadStage(lastPhaseOnly(), "Stage3");
    waitForWave(3);
    clearWave(3, 2);
    EXPECT_EQ(levelState().stageNumber(), 4);
    EXPECT_EQ(text("message"), "");
    EXPECT_EQ(text("finaleGoOn"), c.goOn);
    driver.runSeconds(3);
    EXPECT_EQ(object("finale").activeSelf(), c.finale);
    EXPECT_EQ(object("celebration").activeSelf(), c.finale);
    EXPECT_EQ(object("stageClear").activeSelf(), !c.finale);
    EXPECT_EQ(object("winLight").activeSelf(), !c.finale);
    EXPECT_EQ(object("next").activeSelf(), !c.finale) << "the finale has buttons of its own";
    if (!c.finale) continue;
    EXPECT_EQ(text("finaleBest"), "Best score: " + std::to_string(sharedVariables().bestScore));
    EXPECT_EQ(text("finaleCleared"), "All 3 stages cleared");
  }
}

TEST_F(PhaseTest, TheWinAnimationShowsLightThenButtonsThenStartsTheNextButton) {
  for (bool perfect : {false, true}) {
    SCOPED_TRACE(perfect ? "perfect" : "two knives");
    useLevel();
    writeStageScene("Stage2", {});  // an ordinary stage: the finale is the last one's
    loadStage(lastPhaseOnly());
    waitForWave(3);
    clearWave(3, perfect ? 1 : 2);

    EXPECT_EQ(object("phaseIcons").activeSelf(), perfect);
    if (perfect) {
      driver.runSeconds(1.0);
      EXPECT_FALSE(object("phaseIcons").activeSelf());
    }
    EXPECT_EQ(triggers("stageText", "Start"), 1);
    driver.runSeconds(0.85);
    EXPECT_FALSE(object("winLight").activeSelf());
    driver.runSeconds(0.1);
    EXPECT_TRUE(object("winLight").activeSelf());
    driver.runSeconds(1.4);
    EXPECT_FALSE(object("next").activeSelf());
    driver.runSeconds(0.1);
    EXPECT_TRUE(object("next").activeSelf());
    EXPECT_TRUE(object("back").activeSelf());
    EXPECT_EQ(triggers("next", "Start"), 0);
    driver.runSeconds(0.4);
    EXPECT_EQ(triggers("next", "Start"), 1);
    EXPECT_FALSE(object("restart").activeSelf());
  }
}

// The won stage says what it pays: "STAGE CLEAR" appears with the light, and the payout in words
// (knives left times ten, the perfect bonus only when earned).
TEST_F(PhaseTest, TheWinScreenExplainsThePayout) {
  struct Case {
    int knives, thrown;
    const char* payout;
    bool perfect;
  };
  for (Case c : {Case{3, 2, "1 knife left x 10 = 10 coins", false},
                 Case{5, 1, "4 knives left x 10 = 40 coins", true},
                 Case{2, 2, "0 knives left x 10 = 0 coins", false}}) {
    SCOPED_TRACE(c.payout);
    useLevel();
    writeStageScene("Stage2", {});
    loadStage(lastPhaseOnly(c.knives));
    waitForWave(3);
    clearWave(3, c.thrown);
    EXPECT_EQ(text("payout"), c.payout);
    EXPECT_EQ(object("perfectText").activeSelf(), c.perfect);
    if (c.perfect) {
      EXPECT_EQ(text("perfectText"), "Perfect! +100 points");
    }
    EXPECT_FALSE(object("stageClear").activeSelf());
    driver.runUntil([&] { return object("winLight").activeSelf(); }, 300);
    EXPECT_TRUE(object("stageClear").activeSelf()) << "the title comes with the light";
    EXPECT_EQ(levelState().currentKnifeCount() * 10, (c.knives - c.thrown) * 10);
  }
}

}  // namespace
}  // namespace sky::stage_test
