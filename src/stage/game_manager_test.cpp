// The stage controller's load and start steps, its frame step bookkeeping, and the navigation.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "level_fixture.h"
#include "platform/services/service_log.h"
#include "stage/stage_test_kit.h"

namespace sky::stage_test {
namespace {

class StageControllerTest : public StageTest {};

struct BackgroundCase {
  int stage;
  int named;  // the stage's own set; below 0: none
  int set;
};

TEST_F(StageControllerTest, LoadStepShowsTheBackgroundSetOfEachGroupOfFiveStagesOrTheNamedOne) {
  for (BackgroundCase c : {BackgroundCase{1, -1, 0},
                           {5, -1, 0},
                           {6, -1, 1},
                           {10, -1, 1},
                           {11, -1, 2},
                           {1, 2, 2},
                           {11, 0, 0}}) {
    SCOPED_TRACE("stage " + std::to_string(c.stage) + " set " + std::to_string(c.named));
    setLevelField(&LevelFields::stageNumber, c.stage);
    StageSetup s;
    s.backgroundSet = c.named;
    engine.loadSceneFromJson("Stage", stageScene(s).dump());
    const std::string k = std::to_string(c.set);
    EXPECT_EQ(object("backLayer").get<SpriteRenderer>()->sprite.name, "bg_back_" + k);
    EXPECT_EQ(object("mountLayer").get<SpriteRenderer>()->sprite.name, "bg_mount_" + k);
    EXPECT_FALSE(object("menuBackground").activeSelf());
    EXPECT_TRUE(object("stageBackground").activeSelf());
  }
}

// A set given as one picture is shown on the back layer alone; a set without one keeps its layers.
// Its rage pictures go to the back layer's Glow and Raging children.
TEST_F(StageControllerTest, LoadStepShowsASetsSinglePictureAloneWhenItHasOne) {
  struct Case {
    int stage;
    const char* back;
    const char* mount;
  };
  for (Case c : {Case{1, "bg_set_0", ""}, {6, "bg_set_1", ""}, {11, "bg_back_2", "bg_mount_2"}}) {
    SCOPED_TRACE("stage " + std::to_string(c.stage));
    setLevelField(&LevelFields::stageNumber, c.stage);
    StageSetup s;
    s.sets = {"bg_set_0", "bg_set_1"};
    s.glow = {"bg_set_0_glow"};
    engine.loadSceneFromJson("Stage", stageScene(s).dump());
    EXPECT_EQ(object("backLayer").get<SpriteRenderer>()->sprite.name, c.back);
    EXPECT_EQ(object("mountLayer").get<SpriteRenderer>()->sprite.name, c.mount);
    // Rage shows the set's own rage picture; a set without one shows what the back layer shows.
    // It is not made with the stage's pictures (the load frame's) but drawn ahead and given after.
    auto rage = [&](const char* name) {
      return object("backLayer").findChild(name)->get<SpriteRenderer>()->sprite.name;
    };
    EXPECT_EQ(rage("Glow"), "");
    const auto& ahead = engine.expectedSprites();
    if (c.stage == 1) {
      EXPECT_EQ(std::count(ahead.begin(), ahead.end(), "bg_set_0_glow"), 1) << "drawn ahead";
    }
    driver.run(3);
    EXPECT_EQ(rage("Glow"), c.stage == 1 ? "bg_set_0_glow" : c.back);
    EXPECT_EQ(rage("Raging"), c.back);
  }
}

TEST_F(StageControllerTest, LoadStepFitsOnlyTheXScaleToTheScreen) {
  engine.setScreenSize(540, 1080);
  StageSetup s;
  s.resolutionScale = {1, 1.5f, 2};
  engine.loadSceneFromJson("Stage1", stageScene(s).dump());
  Vec3 scale = object("background").localScale();
  EXPECT_FLOAT_EQ(scale.x, 0.5f);
  EXPECT_FLOAT_EQ(scale.y, 1.5f);
  EXPECT_FLOAT_EQ(scale.z, 2.0f);
}

TEST_F(StageControllerTest, StartStepHidesTheIconsBeyondTheKnifeCount) {
  StageSetup s;
  s.knifeCount = 5;
  s.knifeIcons = 8;
  GameManager& g = loadStage(s);
  ASSERT_EQ(g.knifeIcons.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE("icon " + std::to_string(i));
    Color c = icon(i).color;
    EXPECT_FLOAT_EQ(c.a, i < 5 ? 1.0f : 0.0f);
    EXPECT_FLOAT_EQ(c.r, 1.0f);  // the colour itself is kept
  }
  EXPECT_EQ(levelState().currentKnifeCount(), 5);
  EXPECT_EQ(g.recordKnifeCount, 5);
}

TEST_F(StageControllerTest, StartStepResetsTheStagesShareOfTheLevelState) {
  setLevelField(&LevelFields::stageNumber, 3);
  setLevelField(&LevelFields::stopRage, true);
  setLevelField(&LevelFields::batCoins, 12);
  setLevelField(&LevelFields::pigeonDead, true);
  setLevelField(&LevelFields::endStageAnim, true);
  setLevelField(&LevelFields::currentScore, 250);  // belongs to the run
  setLevelField(&LevelFields::gotChance, true);
  setLevelField(&LevelFields::correctHits, 2);
  setLevelField(&LevelFields::batCount, 4);
  setLevelField(&LevelFields::batInstantDeath, 3);
  sharedVariables().weaponSelected = 2;
  writeKnifeTemplate("3)axe Variant");

  GameManager& g = loadStage({}, "Stage3");

  EXPECT_FALSE(levelState().stopRage());
  EXPECT_EQ(levelState().batCoins(), 0);
  EXPECT_FALSE(levelState().pigeonDead());
  EXPECT_FALSE(levelState().endStageAnim());
  EXPECT_EQ(levelState().batCount(), 0);
  EXPECT_EQ(levelState().batInstantDeath(), 0);
  EXPECT_EQ(levelState().currentScore(), 250);
  EXPECT_TRUE(levelState().gotChance());
  EXPECT_EQ(levelState().correctHits(), 2);
  EXPECT_EQ(text("stageText"), "Stage3");
  ASSERT_TRUE(g.knife);
  EXPECT_EQ(g.knife->name, "3)axe Variant");
  EXPECT_TRUE(g.stopKnifeHit);  // no throwing before the first wave
  EXPECT_EQ(g.perfectObject.get(), &object("perfect"));
  EXPECT_EQ(adsFake->listenerCount(), 1u);

  std::ifstream log(serviceLogPath());
  std::stringstream all;
  all << log.rdbuf();
  EXPECT_NE(all.str().find("\"Stage:3\""), std::string::npos) << all.str();
}

TEST_F(StageControllerTest, AStoredWeaponOutsideTheCatalogueThrowsTheFirstKnife) {
  sharedVariables().weaponSelected = 42;
  GameManager& g = loadStage({}, "Stage1");
  ASSERT_TRUE(g.knife);
  EXPECT_EQ(g.knife->name, "1)knife Variant");
}

TEST_F(StageControllerTest, ScoreTextAndBestScoreFollowTheRunsScore) {
  sharedVariables().bestScore = 50;
  loadStage();
  EXPECT_EQ(text("score"), "Score:0");
  EXPECT_FALSE(prefs().hasKey("bestScore"));

  setLevelField(&LevelFields::currentScore, 50);  // equal is not better
  driver.run(1);
  EXPECT_FALSE(prefs().hasKey("bestScore"));

  setLevelField(&LevelFields::currentScore, 60);
  driver.run(1);
  EXPECT_EQ(text("score"), "Score:60");
  EXPECT_EQ(sharedVariables().bestScore, 60);
  EXPECT_EQ(prefs().getInt("bestScore", -1), 60);

  setLevelField(&LevelFields::currentScore, 0);
  driver.run(1);
  EXPECT_EQ(text("score"), "Score:0");
  EXPECT_EQ(prefs().getInt("bestScore", -1), 60);
}

TEST_F(StageControllerTest, NextSceneOpensTheStageOfTheAdvancedNumberAndKeepsTheRun) {
  writeStageScene("Stage4", {});
  loadStage({}, "Stage3");
  setLevelField(&LevelFields::stageNumber, 4);  // stage 3 won
  setLevelField(&LevelFields::currentScore, 320);
  setLevelField(&LevelFields::gotChance, true);
  setLevelField(&LevelFields::correctHits, 3);
  setLevelField(&LevelFields::onFire, true);

  gm().NextScene();
  EXPECT_EQ(gm().sceneName, "Stage4");
  driver.run(1);

  EXPECT_EQ(engine.activeSceneName(), "Stage4");
  EXPECT_EQ(text("stageText"), "");  // the new controller starts in the next frame
  driver.run(1);
  EXPECT_EQ(text("stageText"), "Stage4");
  EXPECT_EQ(levelState().currentScore(), 320);
  EXPECT_TRUE(levelState().gotChance());
  EXPECT_EQ(levelState().correctHits(), 3);
  EXPECT_TRUE(levelState().onFire());
}

// The finale's "New run" button.
TEST_F(StageControllerTest, AfterTheLastStageTheNextButtonStartsANewRun) {
  writeStageScene("Stage1", {1, {0, 0, 0, 0}, {0, 0, 0, 0}});
  loadStage({}, "Stage3");
  setLevelField(&LevelFields::stageNumber, 4);  // stage 3 won, and there is no Stage4
  setLevelField(&LevelFields::currentScore, 320);
  setLevelField(&LevelFields::gotChance, true);
  setLevelField(&LevelFields::correctHits, 2);
  gm().NextScene();
  driver.run(2);
  EXPECT_EQ(engine.activeSceneName(), "Stage1");
  EXPECT_EQ(levelState().currentScore(), 0);
  EXPECT_EQ(levelState().stageNumber(), 1);
  EXPECT_FALSE(levelState().gotChance());
  EXPECT_EQ(levelState().correctHits(), 0);
}

// The back button ends the run: the next run is played from stage 1 again, background, analytics
// level and the stage after it included.
TEST_F(StageControllerTest, BackButtonEndsTheRunAndTheNextRunStartsAtStageOne) {
  writeStageScene("Stage1", {1, {0, 0, 0, 0}, {0, 0, 0, 0}});
  writeStageScene("Stage2", {});
  setLevelField(&LevelFields::stageNumber, 6);
  loadStage({}, "Stage6");
  setLevelField(&LevelFields::stageNumber, 7);  // stage 6 won
  setLevelField(&LevelFields::currentScore, 900);
  setLevelField(&LevelFields::gotChance, true);
  setLevelField(&LevelFields::onFire, true);
  setLevelField(&LevelFields::correctHits, 2);

  gm().BackButton();
  driver.run(1);
  EXPECT_EQ(engine.activeSceneName(), "FirstScene");
  EXPECT_EQ(levelState().stageNumber(), 1);
  EXPECT_EQ(levelState().currentScore(), 0);
  EXPECT_FALSE(levelState().gotChance());
  EXPECT_FALSE(levelState().onFire());
  EXPECT_EQ(levelState().correctHits(), 2);  // the menu's start step clears it

  // The menu's play button opens "Stage1".
  engine.loadScene("Stage1");
  EXPECT_EQ(object("backLayer").get<SpriteRenderer>()->sprite.name, "bg_back_0");
  // An empty stage is won at once.
  driver.runUntil([] { return levelState().endStageAnim(); }, 20);
  EXPECT_EQ(levelState().stageNumber(), 2);
  gm().NextScene();
  driver.run(1);
  EXPECT_EQ(engine.activeSceneName(), "Stage2");

  std::ifstream log(serviceLogPath());
  std::stringstream all;
  all << log.rdbuf();
  EXPECT_NE(all.str().find("\"Stage:1\""), std::string::npos);
  EXPECT_EQ(all.str().find("\"Stage:7\""), std::string::npos);
}

}  // namespace
}  // namespace sky::stage_test
