// A target that splits in two when it is killed, made from data alone: a fixture template that
// names its two pieces and a stage map placing it. The pieces fly on along its path and are
// targets of its phase: the phase ends only when they too are gone.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/data/scene_builder.h"
#include "platform/physics/physics_system.h"
#include "stage/stage_map.h"
#include "stage/stage_test_kit.h"
#include "targets/follow_path.h"
#include "targets/target.h"
#include "targets/target_test_kit.h"

namespace sky::stage_test {
namespace {

using targets_test::boxOf;
using targets_test::makeKnife;

Json prop(const std::string& name, const std::string& type, Json value) {
  return {{"name", name}, {"type", type}, {"value", std::move(value)}};
}

Json targetAt(int id, const std::string& cls, float x, float y, int path) {
  return {{"id", id},        {"class", cls},
          {"x", x},          {"y", y},
          {"point", true},   {"rotation", 0},
          {"visible", true}, {"properties", Json::array({prop("path", "object", path)})}};
}

Json layer(int id, const std::string& name, Json objects) {
  return {{"id", id}, {"name", name}, {"type", "objectgroup"}, {"objects", std::move(objects)}};
}

// A small flying target; `extra` adds to its Target.
Json targetTemplate(const std::string& name, Json extra) {
  Json target = {{"type", "Target"}, {"noKnifeDeathSprite", "bat_dead"}};
  target.update(extra);
  return {{"name", name},
          {"components",
           Json::array({{{"type", "SpriteRenderer"}, {"sprite", "bat_fly_0"}},
                        {{"type", "Rigidbody2D"}, {"bodyType", "Kinematic"}, {"gravityScale", 1.5}},
                        {{"type", "CircleCollider2D"}, {"radius", 0.3}, {"isTrigger", true}},
                        {{"type", "FollowPath"}, {"speed", 0.5}},
                        target})},
          {"children", Json::array({{{"name", "PopIn"}, {"active", false}},
                                    {{"name", "FireHit"}, {"active", false}}})}};
}

class SplitTargetTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    engine.addSystem(std::make_unique<PhysicsSystem>());  // the dead fall out of the play
    std::filesystem::create_directories(dir / "stages");
    // The furniture: the fixture stage without its phases, which the map brings.
    Json furniture = stageScene({});
    Json kept = Json::array();
    for (const Json& o : furniture["objects"])
      if (o["id"].get<std::string>().rfind("phase", 0) != 0 || o["id"] == "phaseIcons")
        kept.push_back(o);
    furniture["objects"] = kept;
    writeFile("scenes/StageFurniture.json", furniture.dump());
    writeFile(
        "templates/SplitBat.json",
        targetTemplate("SplitBat", {{"splitInto", {"HalfBat", "HalfBat"}}, {"splitSpread", 0.5}})
            .dump());
    writeFile("templates/HalfBat.json", targetTemplate("HalfBat", Json::object()).dump());
    // 400 x 800 pixels, the origin at pixel (200, 400): a level path at world y 1.
    Json path = {{"id", 1},
                 {"x", 100},
                 {"y", 300},
                 {"polyline", Json::array({{{"x", 0}, {"y", 0}}, {{"x", 200}, {"y", 0}}})},
                 {"properties", Json::array()}};
    Json map = {
        {"width", 8},
        {"height", 16},
        {"tilewidth", 50},
        {"tileheight", 50},
        {"infinite", false},
        {"orientation", "orthogonal"},
        {"properties", Json::array({prop("knifeCount", "int", 6)})},
        {"layers",
         Json::array({layer(1, "paths", Json::array({path})),
                      layer(2, "phase 0", Json::array({targetAt(2, "SplitBat", 200, 300, 1)})),
                      layer(3, "phase 1", Json::array({targetAt(3, "HalfBat", 200, 300, 1)})),
                      layer(4, "phase 2", Json::array()), layer(5, "phase 3", Json::array())})}};
    writeFile("stages/Stage1.tmj", map.dump());
  }

  /// Strikes the target with a fast rising knife.
  void strike(Target& t) {
    const Vec3 at = t.gameObject().position();
    t.onTriggerEnter(boxOf(makeKnife(engine, {.at = {at.x, at.y - 0.3f, 0}})));
  }
  std::vector<GameObject*> piecesIn(GameObject& holder) {
    std::vector<GameObject*> out;
    for (GameObject* o : holder.children())
      if (o->name == "HalfBat" && !o->destroying()) out.push_back(o);
    return out;
  }
};

TEST_F(SplitTargetTest, ItsTwoPiecesFlyItsPathAndCountTowardsItsPhase) {
  engine.loadScene("Stage1");
  driver.run(1);
  GameManager& g = gm();
  auto shown = [&](int i) { return g.phases[static_cast<std::size_t>(i)]->activeSelf(); };
  driver.runUntil([&] { return shown(0); }, 400);
  ASSERT_TRUE(shown(0));
  EXPECT_EQ(g.maxBats, 1);
  GameObject& holder = *g.phases[0]->child(0);
  ASSERT_EQ(holder.childCount(), 1u);
  Target& whole = *holder.child(0)->get<Target>();
  const MovementPath* path = whole.gameObject().get<FollowPath>()->myPath.get();

  driver.run(40);  // popped in
  strike(whole);
  std::vector<GameObject*> pieces = piecesIn(holder);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_NEAR(pieces[1]->position().x - pieces[0]->position().x, 0.5f, 1e-4f);
  for (GameObject* piece : pieces) {
    ASSERT_NE(piece->get<Target>(), nullptr);
    EXPECT_TRUE(piece->get<Target>()->counted);
    EXPECT_EQ(piece->get<FollowPath>()->myPath.get(), path);
  }
  EXPECT_EQ(levelState().batInstantDeath(), 1);
  EXPECT_EQ(levelState().addedTargets(), 2);

  // The dead whole falls out of the play; its pieces still fly, so the phase goes on.
  driver.runUntil([&] { return levelState().batCount() == 1; }, 600);
  ASSERT_EQ(levelState().batCount(), 1);
  driver.runSeconds(1);
  EXPECT_EQ(g.phaseCount, 0);
  EXPECT_EQ(piecesIn(holder).size(), 2u);

  // A knife may go on into a second piece (a light target takes two): strike what still flies.
  for (GameObject* piece : piecesIn(holder))
    if (piece->get<CircleCollider2D>()->enabled()) strike(*piece->get<Target>());
  EXPECT_EQ(levelState().batInstantDeath(), 3);
  driver.runUntil([&] { return levelState().batCount() == 3; }, 1200);
  ASSERT_EQ(levelState().batCount(), 3);
  driver.runUntil([&] { return g.phaseCount == 1; }, 10);
  EXPECT_EQ(g.phaseCount, 1);
  driver.runUntil([&] { return shown(1); }, 400);
  EXPECT_EQ(levelState().addedTargets(), 0);
  EXPECT_EQ(g.maxBats, 1);
}

TEST_F(SplitTargetTest, TheMapTakesAnyTemplateCarryingATargetAsATargetKind) {
  // No list of kinds to extend: the map reader asks the template.
  writeFile("templates/NotATarget.json", R"({"name": "NotATarget", "components": []})");
  Json map = SceneBuilder::readJsonFile(dir / "stages" / "Stage1.tmj");
  map["layers"][1]["objects"][0]["class"] = "NotATarget";
  try {
    stageMapToScene(map, "Stage1.tmj");
    FAIL() << "a template without a Target was placed as a target";
  } catch (const LoadError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("'NotATarget' is not a target"), std::string::npos) << message;
    EXPECT_NE(message.find("HalfBat, SplitBat"), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace sky::stage_test
