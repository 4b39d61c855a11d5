// The stage map loader: a Tiled map becomes the stage's phases, targets and paths; a map it cannot
// use is refused with the file, layer and object named.
#include "stage/stage_map.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "level_fixture.h"
#include "platform/core/engine.h"
#include "platform/data/assets.h"
#include "platform/testing/temp_dir.h"
#include "stage/game_manager.h"
#include "stage/phase.h"
#include "targets/follow_path.h"
#include "targets/movement_path.h"
#include "targets/target.h"

namespace sky {
namespace {

// A custom property in the form Tiled saves it. The loader checks the value itself and does not
// read "type", so a wrong type name here would go unnoticed.
Json prop(const std::string& name, const std::string& type, Json value) {
  return {{"name", name}, {"type", type}, {"value", std::move(value)}};
}

// A target as a point object. The empty name makes the loader fall back to class and id, which is
// how the tests come to look for "Bat 3".
Json point(int id, const std::string& cls, float x, float y, Json props) {
  return {{"id", id},
          {"name", ""},
          {"class", cls},
          {"x", x},
          {"y", y},
          {"width", 0},
          {"height", 0},
          {"rotation", 0},
          {"visible", true},
          {"point", true},
          {"properties", std::move(props)}};
}

// The points are offsets from x, y, not map positions, as in a saved map.
Json polyline(int id, float x, float y, std::vector<std::pair<float, float>> pts, Json props) {
  Json points = Json::array();
  for (auto [px, py] : pts) points.push_back({{"x", px}, {"y", py}});
  return {{"id", id},
          {"name", ""},
          {"class", ""},
          {"x", x},
          {"y", y},
          {"width", 0},
          {"height", 0},
          {"rotation", 0},
          {"visible", true},
          {"polyline", points},
          {"properties", std::move(props)}};
}

// The name alone gives the layer its role, since no "phase" property is set.
Json layer(int id, const std::string& name, Json objects) {
  return {{"id", id},
          {"name", name},
          {"type", "objectgroup"},
          {"draworder", "topdown"},
          {"opacity", 1},
          {"visible", true},
          {"x", 0},
          {"y", 0},
          {"objects", std::move(objects)}};
}

// 400 x 800 pixels: the world origin is at pixel (200, 400).
Json tinyMap() {
  // Path 1 is an open line through world (-1, 1), (1, 1) and (1, 2). Path 2 loops and sets both
  // its starting point and its direction to something other than the defaults, so a value that got
  // lost would show.
  Json paths = Json::array(
      {polyline(1, 100, 300, {{0, 0}, {200, 0}, {200, -100}},
                Json::array({prop("pathType", "string", "linear")})),
       polyline(2, 200, 200, {{0, 0}, {100, 100}, {-100, 100}},
                Json::array({prop("pathType", "string", "loop"), prop("movingTo", "int", 1),
                             prop("movementDirection", "int", -1)}))});
  // Bat 3 sets every property a bat may have, while MiddleBat 4 sets only its path and so shows
  // what comes from the template. The cases of refused maps change these properties by index, so
  // their order matters.
  Json phase0 =
      Json::array({point(3, "Bat", 150, 350,
                         Json::array({prop("path", "object", 1), prop("speed", "float", 2.5),
                                      prop("type", "string", "LerpTowards"),
                                      prop("disappearBehavior", "bool", true),
                                      prop("maxDistanceToGoal", "float", 0.2)})),
                   point(4, "MiddleBat", 200, 400, Json::array({prop("path", "object", 2)}))});
  // Follows path 2 like the MiddleBat of phase 0, so one path serves more than one phase.
  Json phase1 =
      Json::array({point(5, "BigBat", 250, 100, Json::array({prop("path", "object", 2)}))});
  Json phase2 = Json::array({point(6, "Bat", 50, 50, Json::array({prop("path", "object", 1)}))});
  Json pigeons2 =
      Json::array({point(7, "Pigeon", 10, 10, Json::array({prop("path", "object", 2)}))});
  // 8 by 16 tiles of 50 pixels make the 400 by 800 map. phase0.knifesToAdd is left out to exercise
  // its default of 0, and phase 3 has an empty layer because the layer itself is required. Tests
  // reach layers by their index in this list.
  return {
      {"compressionlevel", -1},
      {"width", 8},
      {"height", 16},
      {"tilewidth", 50},
      {"tileheight", 50},
      {"infinite", false},
      {"orientation", "orthogonal"},
      {"renderorder", "right-down"},
      {"tiledversion", "1.9.2"},
      {"type", "map"},
      {"version", "1.9"},
      {"nextlayerid", 8},
      {"nextobjectid", 8},
      {"tilesets", Json::array()},
      {"properties",
       Json::array({prop("knifeCount", "int", 6), prop("phase1.knifesToAdd", "int", 2),
                    prop("phase2.knifesToAdd", "int", 3), prop("phase3.knifesToAdd", "int", 1)})},
      {"layers",
       Json::array({layer(1, "paths", paths), layer(2, "phase 0", phase0),
                    layer(3, "phase 1", phase1), layer(4, "phase 2", phase2),
                    layer(5, "pigeons 2", pigeons2), layer(6, "phase 3", Json::array())})}};
}

class StageMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useProfile();
    useLevel();
    saved_ = assetDir();
    setAssetDir(dir.path());
    for (const char* d : {"templates", "scenes", "stages", "catalogues"})
      std::filesystem::create_directories(dir / d);
    std::filesystem::copy_file(saved_ / "catalogues" / "weapons.json",
                               dir / "catalogues" / "weapons.json");
    write("scenes/StageFurniture.json",
          R"({"objects": [{"id": "GameManager", "components": [{"type": "GameManager",
              "phases": ["phase0", "phase1", "phase2", "phase3"]}]},
              {"id": "holder", "components": [{"type": "BackgroundManager",
              "back": ["bg_back_0", "bg_back_1"], "mount": ["bg_mount_0", "bg_mount_1"]}]}]})");
    write("scenes/StageCoins.json", R"({"objects": []})");
    write("scenes/StageRage.json", R"({"objects": []})");
    write("templates/Bat.json",
          R"({"name": "Bat", "components": [{"type": "Target"}, {"type": "FollowPath"}]})");
    write(
        "templates/MiddleBat.json",
        R"({"name": "MiddleBat", "tag": "middleBat", "components": [{"type": "Target", "heavy": true}, {"type": "FollowPath"}]})");
    write(
        "templates/BigBat.json",
        R"({"name": "BigBat", "tag": "bigBat", "components": [{"type": "Target", "heavy": true}, {"type": "FollowPath"}]})");
    write(
        "templates/Pigeon.json",
        R"({"name": "Pigeon", "components": [{"type": "Target", "wrongHit": true, "counted": false}, {"type": "FollowPath"}]})");
  }
  void TearDown() override { setAssetDir(saved_); }

  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before a test loads it. Writing the same file again replaces it.
  void write(const std::string& relative, const std::string& text) {
    std::ofstream(dir / relative) << text;
  }
  // Returns the first object of that name. It throws when there is none, so the test fails with
  // the name in the message and not on a null reference.
  GameObject& named(const std::string& name) {
    for (auto& o : engine.objects())
      if (o->name == name) return *o;
    throw std::runtime_error("no object " + name);
  }

  // Declared before the engine and so destroyed after it: the files outlast whatever the engine
  // has loaded from them.
  sky::testing::TempDir dir;
  Engine engine;

 private:
  std::filesystem::path saved_;
};

// Leaves z out. The tolerance allows for rounding in the conversion from pixels and in adding up
// parent and child positions.
void expectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
}

TEST_F(StageMapTest, AMapBecomesFourPhasesOfTargetsOnTheirPaths) {
  write("stages/Tiny.tmj", tinyMap().dump(2));
  engine.loadScene("Tiny");

  auto* gm = engine.findObjectOfType<GameManager>();
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ(gm->knifeCount, 6);
  ASSERT_EQ(gm->phases.size(), 4u);
  const std::array<int, 4> added{0, 2, 3, 1};
  const std::array<std::size_t, 4> counted{2, 1, 1, 0};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE("phase " + std::to_string(i));
    GameObject* phase = gm->phases[i].get();
    ASSERT_NE(phase, nullptr);
    EXPECT_EQ(phase, &named("phase " + std::to_string(i)));
    EXPECT_FALSE(phase->activeSelf());
    ASSERT_NE(phase->get<Phase>(), nullptr);
    EXPECT_EQ(phase->get<Phase>()->knifesToAdd, added[i]);
    ASSERT_GE(phase->childCount(), 2u);
    EXPECT_EQ(phase->child(0)->name, "Targets");
    EXPECT_EQ(phase->child(0)->childCount(), counted[i]);
    EXPECT_EQ(phase->child(1)->childCount(), i == 2 ? 1u : 0u);
  }

  GameObject& bat = *gm->phases[0]->child(0)->child(0);
  EXPECT_EQ(bat.name, "Bat 3");
  expectNear(bat.position(), {-0.5f, 0.5f, 0});
  ASSERT_NE(bat.get<Target>(), nullptr);
  EXPECT_TRUE(bat.get<Target>()->disappearBehavior);
  auto* follower = bat.get<FollowPath>();
  ASSERT_NE(follower, nullptr);
  EXPECT_FLOAT_EQ(follower->speed, 2.5f);
  EXPECT_FLOAT_EQ(follower->maxDistanceToGoal, 0.2f);
  ASSERT_TRUE(follower->myPath);
  MovementPath& linear = *follower->myPath;
  EXPECT_EQ(linear.pathType, MovementPath::PathTypes::linear);
  EXPECT_EQ(linear.movingTo, 0);
  EXPECT_EQ(linear.movementDirection, 1);
  ASSERT_EQ(linear.pathSequence.size(), 3u);
  expectNear(linear.pathSequence[0]->position(), {-1, 1, 0});
  expectNear(linear.pathSequence[1]->position(), {1, 1, 0});
  expectNear(linear.pathSequence[2]->position(), {1, 2, 0});

  GameObject& middle = *gm->phases[0]->child(0)->child(1);
  EXPECT_EQ(middle.tag, "middleBat");
  ASSERT_NE(middle.get<Target>(), nullptr);
  MovementPath& loop = *middle.get<FollowPath>()->myPath;
  EXPECT_FLOAT_EQ(middle.get<FollowPath>()->speed, 1.0f);  // the template's own
  EXPECT_EQ(loop.pathType, MovementPath::PathTypes::loop);
  EXPECT_EQ(loop.movingTo, 1);
  EXPECT_EQ(loop.movementDirection, -1);
  ASSERT_EQ(loop.pathSequence.size(), 3u);
  expectNear(loop.pathSequence[0]->position(), {0, 2, 0});
  expectNear(loop.pathSequence[1]->position(), {1, 1, 0});
  expectNear(loop.pathSequence[2]->position(), {-1, 1, 0});

  GameObject& pigeon = *gm->phases[2]->child(1)->child(0);
  EXPECT_EQ(pigeon.name, "Pigeon 7");
  EXPECT_EQ(pigeon.get<FollowPath>()->myPath.get(), &loop);
  EXPECT_EQ(gm->phases[1]->child(0)->child(0)->tag, "bigBat");
}

// Looks at the document alone, without an engine, so a failure here points to the loader and not
// to the way patches are applied.
TEST_F(StageMapTest, TheMovementTypeTravelsAsAPatchOfTheFollower) {
  Json scene = stageMapToScene(tinyMap(), "Tiny.tmj");
  EXPECT_EQ(scene["include"], Json::array({"StageFurniture"}));
  // Counting catches a patch that is missing as well as one written twice. MiddleBat 4 gives no
  // type and so adds none.
  int found = 0;
  for (const Json& p : scene["patch"])
    if (p["id"] == "obj3" && p["component"] == "FollowPath") {
      EXPECT_EQ(p["fields"]["type"], "LerpTowards");
      ++found;
    }
  EXPECT_EQ(found, 1);
}

// A patch may name a field "type" (in a component entry that key names the component).
TEST_F(StageMapTest, TheMovementTypeReachesTheFollower) {
  write("stages/Tiny.tmj", tinyMap().dump());
  engine.loadScene("Tiny");
  EXPECT_EQ(named("Bat 3").get<FollowPath>()->type, FollowPath::MovementType::LerpTowards);
  // Bat 6 says nothing about its type and keeps MoveTowards.
  EXPECT_EQ(named("Bat 6").get<FollowPath>()->type, FollowPath::MovementType::MoveTowards);
}

TEST_F(StageMapTest, TheTypeFieldOfOtherTiledVersionsAndRotatedPathsAreRead) {
  Json map = tinyMap();
  Json& bat = map["layers"][1]["objects"][0];
  // The loader prefers "class", so it has to go before "type" is read at all.
  bat.erase("class");
  bat["type"] = "Bat";
  Json& path = map["layers"][0]["objects"][0];
  path["rotation"] = 90;  // clockwise on screen: right becomes down
  write("stages/Tiny.tmj", map.dump());
  engine.loadScene("Tiny");
  auto& linear = *named("Bat 3").get<FollowPath>()->myPath;
  expectNear(linear.pathSequence[0]->position(), {-1, 1, 0});
  // The offset (200, 0) turns into (0, 200), giving pixel (100, 500). The last point, offset (200,
  // -100), turns into (100, 200), giving pixel (200, 500) and so world (0, -1).
  expectNear(linear.pathSequence[1]->position(), {-1, -1, 0});
  expectNear(linear.pathSequence[2]->position(), {0, -1, 0});
}

// One way to spoil a good map, with the text its refusal must contain.
struct BadMap {
  const char* what;
  std::function<void(Json&)> spoil;
  std::vector<std::string> parts;  // the message names these
};

// Returns a reference into `map`, so edits change the map itself. In tinyMap, layer 0 holds the
// paths, 1 to 3 phases 0 to 2, 4 the pigeons and 5 the empty phase 3.
Json& objectOf(Json& map, int layerIndex, int objectIndex) {
  return map["layers"][layerIndex]["objects"][objectIndex];
}

TEST_F(StageMapTest, AMapTheLoaderCannotUseIsRefusedNamingFileLayerAndObject) {
  const std::vector<BadMap> cases = {
      {"no knife count",
       [](Json& m) { m["properties"].erase(0); },
       {"map", "'knifeCount' is missing"}},
      {"misspelt map property",
       [](Json& m) { m["properties"].push_back(prop("phase2.knifeToAdd", "int", 1)); },
       {"map", "unknown property 'phase2.knifeToAdd'"}},
      {"phase that does not exist",
       [](Json& m) { m["layers"][5]["name"] = "phase 4"; },
       {"layer 'phase 4'", "phases are 0 to 3"}},
      {"phase without a layer",
       [](Json& m) { m["layers"].erase(5); },
       {"map", "no layer for phase 3"}},
      {"target without class",
       [](Json& m) { objectOf(m, 1, 0)["class"] = ""; },
       {"layer 'phase 0'", "object 3", "no class"}},
      {"unknown class",
       [](Json& m) { objectOf(m, 1, 0)["class"] = "Bta"; },
       {"layer 'phase 0'", "object 3", "'Bta' is not a target"}},
      {"target without path",
       [](Json& m) { objectOf(m, 1, 1)["properties"] = Json::array(); },
       {"layer 'phase 0'", "object 4", "'path' is missing"}},
      {"path to a target",
       [](Json& m) { objectOf(m, 1, 1)["properties"][0]["value"] = 3; },
       {"layer 'phase 0'", "object 4", "object 3 is not a path"}},
      {"path to nothing",
       [](Json& m) { objectOf(m, 1, 1)["properties"][0]["value"] = 99; },
       {"layer 'phase 0'", "object 4", "object 99 is not a path"}},
      {"pigeon among the counted",
       [](Json& m) { objectOf(m, 1, 1)["class"] = "Pigeon"; },
       {"layer 'phase 0'", "object 4", "pigeons layer"}},
      {"bat among the pigeons",
       [](Json& m) { objectOf(m, 4, 0)["class"] = "Bat"; },
       {"layer 'pigeons 2'", "object 7", "pigeons only"}},
      {"blinking pigeon",
       [](Json& m) {
         objectOf(m, 4, 0)["properties"].push_back(prop("disappearBehavior", "bool", true));
       },
       {"layer 'pigeons 2'", "object 7", "unknown property 'disappearBehavior'"}},
      {"misspelt target property",
       [](Json& m) { objectOf(m, 2, 0)["properties"].push_back(prop("sped", "float", 2)); },
       {"layer 'phase 1'", "object 5", "unknown property 'sped'"}},
      {"bad movement type",
       [](Json& m) { objectOf(m, 1, 0)["properties"][2]["value"] = "Teleport"; },
       {"layer 'phase 0'", "object 3", "'Teleport'"}},
      {"speed as text",
       [](Json& m) { objectOf(m, 1, 0)["properties"][1]["value"] = "fast"; },
       {"layer 'phase 0'", "object 3", "'speed': expected a number"}},
      {"target drawn as a rectangle",
       [](Json& m) { objectOf(m, 1, 0).erase("point"); },
       {"layer 'phase 0'", "object 3", "point objects"}},
      {"bad path type",
       [](Json& m) { objectOf(m, 0, 0)["properties"][0]["value"] = "zigzag"; },
       {"layer 'paths'", "object 1", "'zigzag'"}},
      {"start beyond the last point",
       [](Json& m) { objectOf(m, 0, 1)["properties"][1]["value"] = 3; },
       {"layer 'paths'", "object 2", "'movingTo': 3"}},
      {"direction of two",
       [](Json& m) { objectOf(m, 0, 1)["properties"][2]["value"] = 2; },
       {"layer 'paths'", "object 2", "1 or -1"}},
      {"path without points",
       [](Json& m) { objectOf(m, 0, 0)["polyline"] = Json::array(); },
       {"layer 'paths'", "object 1", "at least one point"}},
      {"target on a layer of paths",
       [](Json& m) { m["layers"][0]["objects"].push_back(point(9, "Bat", 0, 0, Json::array())); },
       {"layer 'paths'", "object 9", "only paths"}},
      {"infinite map", [](Json& m) { m["infinite"] = true; }, {"map", "infinite"}},
      // Knife counts are added up over the phases: each stays far inside the int range.
      {"knife count past the content range",
       [](Json& m) { m["properties"][0]["value"] = 2147483647; },
       {"map", "'knifeCount': number 2147483647 is out of range (-1000000..1000000)"}},
      {"knives added past the content range",
       [](Json& m) { m["properties"][2]["value"] = 1000001; },
       {"map", "'phase2.knifesToAdd': number 1000001 is out of range"}},
  };
  for (const BadMap& c : cases) {
    SCOPED_TRACE(c.what);
    Json map = tinyMap();
    c.spoil(map);
    try {
      stageMapToScene(map, "stages/Bad.tmj");
      ADD_FAILURE() << "accepted";
    } catch (const LoadError& e) {
      std::string msg = e.what();
      EXPECT_NE(msg.find("stages/Bad.tmj"), std::string::npos) << msg;
      for (const auto& part : c.parts) EXPECT_NE(msg.find(part), std::string::npos) << msg;
    }
  }
}

// The text is not JSON at all, so it fails while being read, before the map conversion has
// anything to check.
TEST_F(StageMapTest, ABadMapFileStopsTheSceneLoadWithItsPath) {
  write("stages/Broken.tmj", "{ not json");
  try {
    engine.loadScene("Broken");
    ADD_FAILURE() << "loaded";
  } catch (const LoadError& e) {
    EXPECT_NE(std::string(e.what()).find("Broken.tmj"), std::string::npos) << e.what();
  }
}

// Two sets in the furniture: stages 1 to 10 have one by their number, a later stage only if its
// map names a set the furniture has.
TEST_F(StageMapTest, EveryStageHasABackgroundSetByItsNumberOrByName) {
  struct Case {
    const char* scene;
    int named;  // the map's backgroundSet; below 0: none
    int set;    // the set shown; below 0: a load error
  };
  // By number, Stage5 gives 4 / 5 = 0, Stage6 gives 5 / 5 = 1 and Stage11 gives 10 / 5 = 2, which
  // two sets do not cover. Naming set 0 rescues Stage11, and naming set 2 spoils Stage4. "Extra"
  // has no number, counts as stage 1 and gets set 0.
  const Case cases[] = {{"Stage1", -1, 0},  {"Stage5", -1, 0},   {"Stage6", -1, 1},
                        {"Stage10", -1, 1}, {"Stage11", -1, -1}, {"Stage11", 0, 0},
                        {"Stage3", 1, 1},   {"Stage4", 2, -1},   {"Extra", -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " named " + std::to_string(c.named));
    Json map = tinyMap();
    // Left out altogether when no set is named, since a negative value would itself be refused.
    if (c.named >= 0) map["properties"].push_back(prop("backgroundSet", "int", c.named));
    write(std::string("stages/") + c.scene + ".tmj", map.dump());
    try {
      engine.loadScene(c.scene);
      // Loading was right only for a case that expects a set; the catch block makes the opposite
      // check.
      EXPECT_GE(c.set, 0) << "loaded without a set";
      EXPECT_EQ(engine.findObjectOfType<GameManager>()->backgroundSet, c.set);
    } catch (const LoadError& e) {
      EXPECT_LT(c.set, 0) << e.what();
      const std::string message = e.what();
      EXPECT_NE(message.find(std::string(c.scene) + ".tmj"), std::string::npos) << message;
      EXPECT_NE(message.find("background set"), std::string::npos) << message;
    }
  }
  // A map that really names -1 cannot be a row of the table, where a negative number means that no
  // set is named.
  write("stages/Stage2.tmj", [] {
    Json map = tinyMap();
    map["properties"].push_back(prop("backgroundSet", "int", -1));
    return map.dump();
  }());
  EXPECT_THROW(engine.loadScene("Stage2"), LoadError);
}

}  // namespace
}  // namespace sky
