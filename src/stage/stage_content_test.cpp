// The authored stages as a set: the maps on disk, Stage1 to the last without a gap, that load,
// each with its background set, bring in the big bats and the pigeons in their turn, fly below
// the HUD, grow harder set by set, give knives enough to win with some to spare but not
// unboundedly many, and never let a pigeon hang in the knives' way for long.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "level_fixture.h"
#include "platform/core/engine.h"
#include "platform/core/headless.h"
#include "platform/data/assets.h"
#include "platform/data/scene_builder.h"
#include "stage/game_manager.h"
#include "stage/stage_map.h"
#include "stage/stage_test_kit.h"
#include "targets/follow_path.h"
#include "targets/movement_path.h"
#include "targets/target.h"

namespace sky {
namespace {

constexpr int kPhases = 4;
constexpr int kStagesPerBackground = 5;

std::filesystem::path realAssets() {
  return SKY_ASSET_DIR;
}

// The background set the map of stage n names with its property, or -1.
int namedBackgroundSet(int n) {
  const Json map =
      SceneBuilder::readJsonFile(realAssets() / "stages" / ("Stage" + std::to_string(n) + ".tmj"));
  for (const Json& p : map.value("properties", Json::array()))
    if (p.value("name", "") == "backgroundSet") return p.value("value", -1);
  return -1;
}

// The stage numbers of the maps on disk, in order.
std::vector<int> stagesOnDisk() {
  std::vector<int> out;
  for (const auto& entry : std::filesystem::directory_iterator(realAssets() / "stages")) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("Stage", 0) != 0 || entry.path().extension() != ".tmj") continue;
    const std::string number = entry.path().stem().string().substr(5);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) continue;
    out.push_back(std::stoi(number));
  }
  std::sort(out.begin(), out.end());
  return out;
}
int stageCount() {
  static const int count = static_cast<int>(stagesOnDisk().size());
  return count;
}
std::string stageName(int n) {
  return "Stage" + std::to_string(n);
}
std::filesystem::path stageFile(int n) {
  return realAssets() / "stages" / (stageName(n) + ".tmj");
}
Json stageScene(int n) {
  const auto file = stageFile(n);
  return stageMapToScene(SceneBuilder::readJsonFile(file), file.string());
}

// Ordinary knives it takes to bring a target down.
int knivesFor(const std::string& kind) {
  return kind == "BigBat" ? 3 : kind == "MiddleBat" ? 2 : 1;
}
bool isBigBat(const std::string& kind) {
  return kind == "MiddleBat" || kind == "BigBat";
}

struct Flyer {
  std::string id, kind;  // object id and template
  std::string movement;  // MoveTowards or LerpTowards; empty: the template's
  float speed = 1;
  bool blinking = false;
  std::string pathType;
  std::vector<Vec2> waypoints;  // world positions
};

struct StageFigures {
  int knifeCount = 0;
  std::array<int, kPhases> knifesToAdd{};
  std::array<std::vector<Flyer>, kPhases> targets, pigeons;

  int knivesNeeded(int phase) const {
    int n = 0;
    for (const Flyer& t : targets[static_cast<std::size_t>(phase)]) n += knivesFor(t.kind);
    return n;
  }
  std::vector<const Flyer*> all() const {
    std::vector<const Flyer*> out;
    for (int p = 0; p < kPhases; ++p)
      for (auto* list :
           {&targets[static_cast<std::size_t>(p)], &pigeons[static_cast<std::size_t>(p)]})
        for (const Flyer& f : *list) out.push_back(&f);
    return out;
  }
};

StageFigures figuresOf(const Json& scene) {
  StageFigures f;
  std::map<std::string, std::string> movements;
  for (const Json& p : scene["patch"]) {
    if (p["component"] == "GameManager") f.knifeCount = p["fields"]["knifeCount"].get<int>();
    if (p["component"] == "FollowPath")
      movements[p["id"].get<std::string>()] = p["fields"]["type"].get<std::string>();
  }
  std::map<std::string, const Json*> paths;
  for (const Json& o : scene["objects"])
    if (o["id"] == "paths")
      for (const Json& path : o["children"]) paths[path["id"].get<std::string>()] = &path;

  auto flyer = [&](const Json& t) {
    Flyer fl;
    fl.id = t["id"].get<std::string>();
    fl.kind = t["template"].get<std::string>();
    if (auto m = movements.find(fl.id); m != movements.end()) fl.movement = m->second;
    for (const Json& c : t["components"]) {
      fl.blinking = fl.blinking || c.value("disappearBehavior", false);
      if (c["type"] != "FollowPath") continue;
      fl.speed = c.value("speed", 1.0f);
      const Json& path = *paths.at(c["myPath"].get<std::string>());
      fl.pathType = path["components"][0]["pathType"].get<std::string>();
      const Json& origin = path["position"];
      for (const Json& w : path["children"])
        fl.waypoints.push_back({origin[0].get<float>() + w["position"][0].get<float>(),
                                origin[1].get<float>() + w["position"][1].get<float>()});
    }
    return fl;
  };
  for (const Json& o : scene["objects"]) {
    if (o["id"] == "paths") continue;
    const std::string id = o["id"].get<std::string>();
    const auto i = static_cast<std::size_t>(id.back() - '0');
    f.knifesToAdd[i] = o["components"][0]["knifesToAdd"].get<int>();
    for (const Json& t : o["children"][0]["children"]) f.targets[i].push_back(flyer(t));
    for (const Json& t : o["children"][1]["children"]) f.pigeons[i].push_back(flyer(t));
  }
  return f;
}

std::vector<StageFigures> allStages() {
  std::vector<StageFigures> out;
  for (int n = 1; n <= stageCount(); ++n) out.push_back(figuresOf(stageScene(n)));
  return out;
}

TEST(StageContentTest, TheStagesOnDiskRunFromOneWithoutAGapAndLoadWithAWaveInEveryPhase) {
  const std::vector<int> numbers = stagesOnDisk();
  ASSERT_GE(numbers.size(), 40u);
  for (std::size_t i = 0; i < numbers.size(); ++i)
    ASSERT_EQ(numbers[i], static_cast<int>(i) + 1) << "a gap before Stage" << numbers[i];
  for (int n = 1; n <= stageCount(); ++n) {
    SCOPED_TRACE(stageName(n));
    ASSERT_TRUE(std::filesystem::exists(stageFile(n)));
    const StageFigures f = figuresOf(stageScene(n));
    for (int p = 0; p < kPhases; ++p)
      EXPECT_GE(f.targets[static_cast<std::size_t>(p)].size(), 2u) << "phase " << p;
  }
}

TEST(StageContentTest, EveryPhaseLeavesAKnifeToSpareButIsNeverFree) {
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

  const auto stages = allStages();
  for (int n = 1; n <= stageCount(); ++n) {
    SCOPED_TRACE(stageName(n));
    const StageFigures& f = stages[static_cast<std::size_t>(n - 1)];
    // With one ordinary knife per hit, what each phase has left over.
    int held = f.knifeCount;
    for (int p = 0; p < kPhases; ++p) {
      const auto k = static_cast<std::size_t>(p);
      if (p > 0) held += f.knifesToAdd[k];
      EXPECT_LE(held, static_cast<int>(icons)) << "phase " << p << " holds more than the icon row";
      EXPECT_LE(f.knifesToAdd[k], 7) << "phase " << p;
      const int spare = held - f.knivesNeeded(p);
      EXPECT_GE(spare, 1) << "phase " << p << " leaves a sure hand no knife to spare";
      // What a phase brings: its targets, and a hand that misses room for as many misses again.
      const int brought = p == 0 ? f.knifeCount : f.knifesToAdd[k];
      EXPECT_LE(brought, 2 * f.knivesNeeded(p) + 4) << "phase " << p << " is free";
      held -= f.knivesNeeded(p);
    }
  }
}

// Both kinds of path and of movement in every stage; blinking bats from the second stage on.
TEST(StageContentTest, EveryStageMixesPathsAndMovementsAndBlinksFromStageTwo) {
  const auto stages = allStages();
  for (int n = 1; n <= stageCount(); ++n) {
    SCOPED_TRACE(stageName(n));
    std::set<std::string> pathTypes, movements;
    int blinking = 0;
    for (const Flyer* t : stages[static_cast<std::size_t>(n - 1)].all()) {
      pathTypes.insert(t->pathType);
      if (!t->movement.empty()) movements.insert(t->movement);
      blinking += t->blinking;
    }
    EXPECT_EQ(pathTypes, (std::set<std::string>{"linear", "loop"}));
    EXPECT_EQ(movements, (std::set<std::string>{"LerpTowards", "MoveTowards"}));
    if (n == 1) {
      EXPECT_EQ(blinking, 0);
    } else {
      EXPECT_GT(blinking, 0);
    }
  }
}

TEST(StageContentTest, BigBatsAndPigeonsComeInTheirTurn) {
  struct Debut {
    const char* kind;
    int firstStage;
    bool inEveryStageAfter;
  };
  const Debut debuts[] = {{"MiddleBat", 2, false}, {"BigBat", 4, false}, {"Pigeon", 3, true}};
  const auto stages = allStages();
  for (const Debut& d : debuts) {
    for (int n = 1; n <= stageCount(); ++n) {
      SCOPED_TRACE(std::string(d.kind) + " in " + stageName(n));
      int count = 0;
      for (const Flyer* t : stages[static_cast<std::size_t>(n - 1)].all())
        count += t->kind == d.kind;
      if (n < d.firstStage) {
        EXPECT_EQ(count, 0) << "too early";
      } else if (n == d.firstStage || d.inEveryStageAfter) {
        EXPECT_GT(count, 0);
      }
    }
  }
}

// The HUD holds the top of the screen: waves stay below y 3.6 and inside x -2.6..2.6 (big bats,
// wider, inside -2..2), except a bat leaving through the top at the end of a one-way path.
TEST(StageContentTest, WavesFlyBelowTheHudAndInsideTheScreen) {
  const auto stages = allStages();
  for (int n = 1; n <= stageCount(); ++n) {
    for (const Flyer* t : stages[static_cast<std::size_t>(n - 1)].all()) {
      SCOPED_TRACE(stageName(n) + " " + t->id + " (" + t->kind + ")");
      const float halfWidth = isBigBat(t->kind) ? 2.0f : 2.6f;
      for (std::size_t i = 0; i < t->waypoints.size(); ++i) {
        const Vec2 w = t->waypoints[i];
        const bool exit = t->pathType == "linear" && i + 1 == t->waypoints.size() && w.y > 7.9f;
        if (exit) continue;
        EXPECT_LE(std::abs(w.x), halfWidth) << "waypoint " << i;
        EXPECT_LE(w.y, 3.6f) << "waypoint " << i;
        EXPECT_GE(w.y, -1.0f) << "waypoint " << i;
      }
    }
  }
}

// A pigeon matters only where knives rise: it dips below the top of its wave and crosses the
// lanes the wave flies in.
TEST(StageContentTest, PigeonsCrossTheLanesTheKnivesRiseThrough) {
  const auto stages = allStages();
  for (int n = 1; n <= stageCount(); ++n) {
    const StageFigures& f = stages[static_cast<std::size_t>(n - 1)];
    for (int p = 0; p < kPhases; ++p) {
      const auto k = static_cast<std::size_t>(p);
      float top = -10, left = 10, right = -10;
      for (const Flyer& t : f.targets[k])
        for (Vec2 w : t.waypoints) {
          if (w.y > 7.9f) continue;
          top = std::max(top, w.y);
          left = std::min(left, w.x);
          right = std::max(right, w.x);
        }
      for (const Flyer& pigeon : f.pigeons[k]) {
        SCOPED_TRACE(stageName(n) + " phase " + std::to_string(p) + " " + pigeon.id);
        float low = 10, pl = 10, pr = -10;
        for (Vec2 w : pigeon.waypoints) {
          low = std::min(low, w.y);
          pl = std::min(pl, w.x);
          pr = std::max(pr, w.x);
        }
        EXPECT_LT(low, top) << "flies above every bat";
        EXPECT_TRUE(pl <= right && pr >= left) << "flies beside the wave";
      }
    }
  }
}

// Each background set of five stages asks for more: more knives to throw, more big bats and more
// pigeons. Speeds, blinking and eased or looping paths are tuned stage by stage against the
// difficulty chart (scripts/difficulty.sh); over the campaign they still rise: the second half
// is faster and blinks more than the first.
TEST(StageContentTest, EachSetOfFiveStagesAsksForMoreThanTheOneBefore) {
  struct Set {
    int knives = 0, blinking = 0, bigBats = 0, pigeons = 0;
    float speedSum = 0;
    int steadyBats = 0;
  };
  const auto stages = allStages();
  // Whole sets only: a set still being written (Stage41 alone) is not compared.
  std::vector<Set> sets(static_cast<std::size_t>(stageCount() / kStagesPerBackground));
  ASSERT_GE(sets.size(), 2u);
  for (int n = 1; n <= static_cast<int>(sets.size()) * kStagesPerBackground; ++n) {
    const StageFigures& f = stages[static_cast<std::size_t>(n - 1)];
    Set& s = sets[static_cast<std::size_t>((n - 1) / kStagesPerBackground)];
    for (int p = 0; p < kPhases; ++p) s.knives += f.knivesNeeded(p);
    for (const Flyer* t : f.all()) {
      if (t->kind == "Pigeon") {
        ++s.pigeons;
        continue;
      }
      s.blinking += t->blinking;
      s.bigBats += isBigBat(t->kind);
      if (t->kind == "Bat" && t->movement == "MoveTowards") {
        s.speedSum += t->speed;
        ++s.steadyBats;
      }
    }
  }
  for (std::size_t i = 1; i < sets.size(); ++i) {
    SCOPED_TRACE("stages " + std::to_string(i * kStagesPerBackground + 1) + " to " +
                 std::to_string((i + 1) * kStagesPerBackground));
    const Set &was = sets[i - 1], &is = sets[i];
    EXPECT_GT(is.knives, was.knives);
    EXPECT_GT(is.bigBats, was.bigBats);
    EXPECT_GT(is.pigeons, was.pigeons);
  }
  Set first, second;
  for (std::size_t i = 0; i < sets.size(); ++i) {
    Set& half = i < sets.size() / 2 ? first : second;
    half.blinking += sets[i].blinking;
    half.speedSum += sets[i].speedSum;
    half.steadyBats += sets[i].steadyBats;
  }
  EXPECT_GT(second.speedSum / static_cast<float>(second.steadyBats),
            first.speedSum / static_cast<float>(first.steadyBats));
  EXPECT_GT(second.blinking, first.blinking);
}

// The paths of every wave with pigeons, flown by their real path followers on bare objects. A
// pigeon on or just above a target's column stands in the way of the knives thrown at it (a knife
// that misses flies on); it must move out of the way again soon.
class StageFlightTest : public ::testing::Test {
 protected:
  void SetUp() override {}

  // The scene of one phase: its paths, and its targets and pigeons as bare path followers.
  static Json flightScene(const Json& stage, int phase) {
    Json objects = Json::array(), patch = Json::array();
    std::set<std::string> ids;
    for (const Json& o : stage["objects"]) {
      if (o["id"] == "paths") objects.push_back(o);
      if (o["id"] != "phase" + std::to_string(phase)) continue;
      for (const Json& group : o["children"])
        for (const Json& t : group["children"]) {
          Json follower;
          for (const Json& c : t["components"])
            if (c["type"] == "FollowPath") follower = c;
          ids.insert(t["id"].get<std::string>());
          objects.push_back({{"id", t["id"]},
                             {"name", t["template"]},
                             {"position", t["position"]},
                             {"components", Json::array({follower})}});
        }
    }
    for (const Json& p : stage["patch"])
      if (p.contains("id") && ids.count(p["id"].get<std::string>())) patch.push_back(p);
    return {{"objects", objects}, {"patch", patch}};
  }

  Engine engine;
  HeadlessDriver driver{engine};
};

TEST_F(StageFlightTest, NoPigeonHangsInTheKnivesWayForLong) {
  constexpr int kFrames = 40 * 60;
  constexpr int kLongest = 4 * 60;
  constexpr float kReach = 0.67f;  // pigeon and knife half widths, with a little room
  constexpr float kAbove = 1.5f;   // how far above its target a pigeon still catches a miss
  for (int n = 1; n <= stageCount(); ++n) {
    const Json stage = stageScene(n);
    const StageFigures f = figuresOf(stage);
    for (int p = 0; p < kPhases; ++p) {
      if (f.pigeons[static_cast<std::size_t>(p)].empty()) continue;
      engine.loadSceneFromJson(stageName(n), flightScene(stage, p).dump());
      std::vector<GameObject*> targets, pigeons;
      for (auto& o : engine.objects()) {
        if (!o->get<FollowPath>()) continue;
        (o->name == "Pigeon" ? pigeons : targets).push_back(o.get());
      }
      ASSERT_FALSE(targets.empty());
      std::vector<int> run(targets.size(), 0), longest(targets.size(), 0);
      std::vector<bool> gone(targets.size(), false);
      for (int frame = 0; frame < kFrames; ++frame) {
        driver.run(1);
        for (std::size_t i = 0; i < targets.size(); ++i) {
          const Vec3 t = targets[i]->position();
          gone[i] = gone[i] || t.y > 7.9f;  // escaped through the top
          if (gone[i]) continue;
          bool covered = false;
          for (GameObject* pigeon : pigeons) {
            const Vec3 q = pigeon->position();
            covered = covered || (std::abs(q.x - t.x) < kReach && q.y < t.y + kAbove);
          }
          run[i] = covered ? run[i] + 1 : 0;
          longest[i] = std::max(longest[i], run[i]);
        }
      }
      for (std::size_t i = 0; i < targets.size(); ++i)
        EXPECT_LE(longest[i], kLongest)
            << stageName(n) << " phase " << p << ": " << targets[i]->name << " covered for "
            << longest[i] / 60.0 << " s";
    }
  }
}

// The stages as the game loads them: the shared furniture, the coin and rage furniture, the
// target templates and the maps.
class RealStageTest : public stage_test::StageTest {
 protected:
  void useRealAssets() {
    for (const char* t : {"templates/Bat.json", "scenes/StageCoins.json", "scenes/StageRage.json"})
      if (!std::filesystem::exists(realAssets() / t)) GTEST_SKIP() << t << " is not there yet";
    registerGame();  // the real scenes use behaviours of every folder
    setAssetDir(realAssets());
  }
};

TEST_F(RealStageTest, StageOneLoadsAndShowsItsFirstWave) {
  useRealAssets();
  if (IsSkipped()) return;

  engine.loadScene("Stage1");
  GameManager& g = gm();
  EXPECT_EQ(g.knifeCount, 5);
  ASSERT_EQ(g.phases.size(), 4u);
  for (auto& p : g.phases) {
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->activeSelf());
  }
  EXPECT_EQ(g.phases[0]->child(0)->childCount(), 2u);
  EXPECT_EQ(object("BackLayer").get<SpriteRenderer>()->sprite.name, "bg_set_0");
  EXPECT_EQ(engine.findWithTag("rageTint"), &object("BackLayer")) << "the streak tints the sky";

  driver.runSeconds(2.1);
  EXPECT_TRUE(g.phases[0]->activeSelf());
  EXPECT_EQ(g.maxBats, 2);
  EXPECT_EQ(levelState().currentKnifeCount(), 5);
  EXPECT_EQ(text("StageText"), "Stage1");
  GameObject* first = g.phases[0]->child(0)->child(0);
  ASSERT_NE(first->get<Target>(), nullptr);
  ASSERT_TRUE(first->get<FollowPath>()->myPath);
  EXPECT_EQ(first->get<FollowPath>()->myPath->pathSequence.size(), 2u);
}

// Every map's targets come from their templates: bats, the two kinds of big bat told apart by
// their tags, and pigeons, each on its own path.
TEST_F(RealStageTest, EveryStageBuildsItsTargetsFromTheirTemplates) {
  useRealAssets();
  if (IsSkipped()) return;
  const auto stages = allStages();
  for (int n = 1; n <= stageCount(); ++n) {
    SCOPED_TRACE(stageName(n));
    engine.loadScene(stageName(n));
    GameManager& g = gm();
    // One background set per five stages, the set of the stage's own number, as one picture
    // (unless its map names another).
    const int named = namedBackgroundSet(n);
    const std::string set = std::to_string(named >= 0 ? named : (n - 1) / kStagesPerBackground);
    EXPECT_EQ(object("BackLayer").get<SpriteRenderer>()->sprite.name, "bg_set_" + set);
    EXPECT_FALSE(object("MountLayer").get<SpriteRenderer>()->sprite);
    // Rage shows the same set's own pictures (given after the load frames), hidden until a streak.
    EXPECT_EQ(g.rageGlow.name, "bg_set_" + set + "_glow");
    EXPECT_EQ(g.rageRaging.name, "bg_set_" + set + "_raging");
    for (const char* level : {"Glow", "Raging"}) {
      const auto* rage = object("BackLayer").findChild(level)->get<SpriteRenderer>();
      EXPECT_FALSE(rage->sprite) << level << ": not made with the stage's pictures";
      EXPECT_EQ(rage->color.a, 0) << level;
    }
    const StageFigures& f = stages[static_cast<std::size_t>(n - 1)];
    EXPECT_EQ(g.knifeCount, f.knifeCount);
    ASSERT_EQ(g.phases.size(), 4u);
    std::set<const MovementPath*> paths;
    for (int p = 0; p < kPhases; ++p) {
      const auto k = static_cast<std::size_t>(p);
      GameObject* targets = g.phases[k]->child(0);
      GameObject* pigeons = g.phases[k]->child(1);
      ASSERT_EQ(targets->childCount(), f.targets[k].size());
      ASSERT_EQ(pigeons->childCount(), f.pigeons[k].size());
      for (std::size_t i = 0; i < targets->childCount(); ++i) {
        GameObject* t = targets->child(i);
        const std::string& kind = f.targets[k][i].kind;
        const Target* target = t->get<Target>();
        ASSERT_NE(target, nullptr) << t->name;
        EXPECT_FALSE(target->wrongHit) << t->name;
        if (kind == "Bat") {
          EXPECT_FALSE(target->heavy) << t->name;
        } else {
          EXPECT_TRUE(target->heavy) << t->name;
          EXPECT_EQ(t->tag, kind == "BigBat" ? "bigBat" : "middleBat") << t->name;
        }
        ASSERT_TRUE(t->get<FollowPath>()->myPath) << t->name;
        EXPECT_TRUE(paths.insert(t->get<FollowPath>()->myPath.get()).second)
            << t->name << " shares its path";
      }
      for (GameObject* pigeon : pigeons->children()) {
        ASSERT_NE(pigeon->get<Target>(), nullptr) << pigeon->name;
        EXPECT_TRUE(pigeon->get<Target>()->wrongHit) << pigeon->name;
        ASSERT_TRUE(pigeon->get<FollowPath>()->myPath) << pigeon->name;
        EXPECT_TRUE(paths.insert(pigeon->get<FollowPath>()->myPath.get()).second)
            << pigeon->name << " shares its path";
      }
    }
  }
}

}  // namespace
}  // namespace sky
