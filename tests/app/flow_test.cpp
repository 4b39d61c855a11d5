// The whole game from launch, headless: the menu's play button, a stage won by the autoplayer,
// the next stage, and the way back to the menu with everything shown up to date.
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/autoplay.h"
#include "level_fixture.h"
#include "platform/core/components/ui.h"
#include "platform/core/engine.h"
#include "platform/core/headless.h"
#include "platform/core/random.h"
#include "platform/data/data_dir.h"
#include "platform/data/prefs.h"
#include "platform/services/ads_standin.h"
#include "platform/testing/temp_dir.h"
#include "profile/shared_variables.h"
#include "stage/game_manager.h"

namespace sky {
namespace {

class GameFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useProfile();
    useLevel();
    registerGame();
    setPersistentDataPath(dir.path());
    setPrefs(Prefs::open(dir.path() / "prefs.sqlite3"));
    seedRandom(3);
    installSystems(engine);
    engine.loadScene("FirstScene");
    driver.run(2);
  }
  void TearDown() override { setPrefs(nullptr); }
  GameObject* named(const std::string& name) {
    for (auto& o : engine.objects())
      if (o->name == name && o->activeInHierarchy()) return o.get();
    return nullptr;
  }
  bool waitForScene(const std::string& scene, int frames) {
    driver.runUntil([&] { return engine.activeSceneName() == scene; }, frames);
    return engine.activeSceneName() == scene;
  }
  sky::testing::TempDir dir;
  Engine engine;
  HeadlessDriver driver{engine};
};

TEST_F(GameFlowTest, PlayWinTheStageGoOnAndComeBack) {
  named("PlayButton")->get<UIButton>()->press();
  ASSERT_TRUE(waitForScene("Stage1", 60));
  EXPECT_EQ(prefs().getInt("weaponSelected", -1), 0);

  Autoplayer player(engine);
  driver.beforeFrame = [&](HeadlessDriver& d) { player.beforeFrame(d); };
  driver.runUntil([] { return levelState().stageNumber() == 2; }, 60 * 120);
  ASSERT_EQ(levelState().stageNumber(), 2) << "the autoplayer did not win Stage1";
  EXPECT_EQ(prefs().getInt("bestStage", 0), 2);
  driver.runUntil([&] { return named("NextButton") != nullptr; }, 60 * 6);
  driver.beforeFrame = nullptr;
  driver.run(60);
  int score = levelState().currentScore();  // the knives left have been paid out by now
  EXPECT_GT(score, 0);
  EXPECT_EQ(prefs().getInt("bestScore", 0), score);
  named("NextButton")->get<UIButton>()->press();
  ASSERT_TRUE(waitForScene("Stage2", 60));
  EXPECT_EQ(levelState().currentScore(), score);  // the score adds up over the run

  // The back button shows only after a stage ends; its operation is the stage controller's.
  engine.findObjectOfType<GameManager>()->BackButton();
  ASSERT_TRUE(waitForScene("FirstScene", 60));
  driver.run(2);
  EXPECT_EQ(levelState().currentScore(), 0);
  EXPECT_EQ(named("BestScoreLabel")->get<UIText>()->text, "BestScore:" + std::to_string(score));
  EXPECT_EQ(named("StageLabel")->get<UIText>()->text, "Stage 2");
  EXPECT_EQ(named("CoinsText")->get<UIText>()->text, std::to_string(sharedVariables().coinScore));
  EXPECT_GT(sharedVariables().coinScore, 0);
}

}  // namespace
}  // namespace sky
