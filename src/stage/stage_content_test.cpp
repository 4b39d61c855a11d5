// The authored stages: every map loads, plays four phases of bats on both kinds of path, and
// gives knives enough to win with a few to spare, but not many.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "app/app.h"
#include "coins/register.h"
#include "knife/register.h"
#include "platform/assets.h"
#include "platform/engine.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "platform/scene_builder.h"
#include "stage/game_manager.h"
#include "stage/register.h"
#include "stage/stage_map.h"
#include "stage/stage_test_kit.h"
#include "targets/bat.h"
#include "targets/follow_path.h"
#include "targets/movement_path.h"
#include "targets/register.h"

namespace sky {
namespace {

std::filesystem::path realAssets() {
  return SKY_ASSET_DIR;
}

struct StageFigures {
  int knifeCount = 0;
  std::array<int, 4> knifesToAdd{};
  std::array<int, 4> targets{};
  std::set<std::string> pathTypes, movementTypes;
  int blinking = 0;
};

StageFigures figuresOf(const Json& scene) {
  StageFigures f;
  for (const Json& p : scene["patch"]) {
    if (p["component"] == "GameManager") f.knifeCount = p["fields"]["knifeCount"].get<int>();
    if (p["component"] == "FollowPath")
      f.movementTypes.insert(p["fields"]["type"].get<std::string>());
  }
  for (const Json& o : scene["objects"]) {
    if (o["id"] == "paths") {
      for (const Json& path : o["children"])
        f.pathTypes.insert(path["components"][0]["pathType"].get<std::string>());
      continue;
    }
    const std::string id = o["id"].get<std::string>();
    const auto i = static_cast<std::size_t>(id.back() - '0');
    f.knifesToAdd[i] = o["components"][0]["knifesToAdd"].get<int>();
    f.targets[i] = static_cast<int>(o["children"][0]["children"].size());
    for (const Json& t : o["children"][0]["children"])
      for (const Json& c : t["components"])
        if (c.value("disappearBehavior", false)) ++f.blinking;
  }
  return f;
}

TEST(StageContentTest, EveryStageIsWinnableWithFewKnivesToSpare) {
  const Json furniture =
      SceneBuilder::readJsonFile(realAssets() / "scenes" / "StageFurniture.json");
  std::size_t icons = 0;
  std::function<void(const Json&)> findIcons = [&](const Json& o) {
    if (o.value("tag", "") == "KnifeIcons") icons = o["children"].size();
    if (o.contains("children"))
      for (const Json& c : o["children"]) findIcons(c);
  };
  for (const Json& o : furniture["objects"]) findIcons(o);
  ASSERT_GE(icons, 16u);

  for (int stage = 1; stage <= 5; ++stage) {
    SCOPED_TRACE("Stage" + std::to_string(stage));
    const auto file = realAssets() / "stages" / ("Stage" + std::to_string(stage) + ".tmj");
    const StageFigures f =
        figuresOf(stageMapToScene(SceneBuilder::readJsonFile(file), file.string()));

    // With one knife per bat, what each phase has left over.
    int held = f.knifeCount;
    for (int p = 0; p < 4; ++p) {
      const auto k = static_cast<std::size_t>(p);
      if (p > 0) held += f.knifesToAdd[k];
      EXPECT_GE(f.targets[k], 2) << "phase " << p;
      EXPECT_LE(held, static_cast<int>(icons)) << "phase " << p;
      EXPECT_LE(f.knifesToAdd[k], 7) << "phase " << p;
      const int spare = held - f.targets[k];
      EXPECT_GE(spare, 0) << "phase " << p << " cannot be won";
      EXPECT_LE(spare, 3) << "phase " << p << " is free";
      held -= f.targets[k];
    }
    EXPECT_EQ(f.pathTypes, (std::set<std::string>{"linear", "loop"}));
    EXPECT_EQ(f.movementTypes, (std::set<std::string>{"LerpTowards", "MoveTowards"}));
    if (stage == 1) {
      EXPECT_EQ(f.blinking, 0);
    } else {
      EXPECT_GT(f.blinking, 0);
    }
  }
}

// The first stage as the game loads it: the shared furniture, the coin and rage furniture, the
// bat template and the map.
class RealStageTest : public stage_test::StageTest {};

TEST_F(RealStageTest, StageOneLoadsAndShowsItsFirstWave) {
  for (const char* t : {"templates/Bat.json", "scenes/StageCoins.json", "scenes/StageRage.json"})
    if (!std::filesystem::exists(realAssets() / t)) GTEST_SKIP() << t << " is not there yet";
  registerGame();  // the real scenes use behaviours of every folder
  setAssetDir(realAssets());

  engine.loadScene("Stage1");
  GameManager& g = gm();
  EXPECT_EQ(g.knifeCount, 5);
  ASSERT_EQ(g.phases.size(), 4u);
  for (auto& p : g.phases) {
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->activeSelf());
  }
  EXPECT_EQ(g.phases[0]->child(0)->childCount(), 2u);
  EXPECT_EQ(object("BackLayer").get<SpriteRenderer>()->sprite.name, "bg_back_0");

  driver.runSeconds(2.1);
  EXPECT_TRUE(g.phases[0]->activeSelf());
  EXPECT_EQ(g.maxBats, 2);
  EXPECT_EQ(GameManager::currentKnifeCount, 5);
  EXPECT_EQ(text("StageText"), "Stage1");
  GameObject* first = g.phases[0]->child(0)->child(0);
  ASSERT_NE(first->get<Bat>(), nullptr);
  ASSERT_TRUE(first->get<FollowPath>()->myPath);
  EXPECT_EQ(first->get<FollowPath>()->myPath->pathSequence.size(), 2u);
}

}  // namespace
}  // namespace sky
