// The stage recipe: the maps it lays out past the authored stages load, keep the knife rules of
// the authored ones, bring a boss every fifth stage, cycle the backgrounds, climb slowly to a
// ceiling with a breather after each boss, and are the same map for the same number in every
// build; a bad recipe file is refused naming the field.
#include "stage/stage_generator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "level_fixture.h"
#include "platform/data/assets.h"
#include "platform/data/scene_builder.h"
#include "stage/daily_stage.h"
#include "stage/endless_stages.h"
#include "stage/stage_map.h"

namespace sky {
namespace {

class StageGeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useProfile();
    useLevel();
    saved_ = assetDir();
    setAssetDir(SKY_ASSET_DIR);
    recipe = loadStageRecipe();
    sets = backgroundSetCount();
  }
  void TearDown() override { setAssetDir(saved_); }

  Json map(int n) const { return generateStageMap(recipe, campaignStagePlan(recipe, n, sets)); }

  StageRecipe recipe;
  int sets = 0;

 private:
  std::filesystem::path saved_;
};

int knivesFor(const std::string& kind) {
  return kind == "BigBat" ? 3 : kind == "MiddleBat" ? 2 : 1;
}

int property(const Json& holder, const std::string& name, int def) {
  for (const Json& p : holder["properties"])
    if (p["name"] == name) return p["value"].get<int>();
  return def;
}

// The knives each phase needs and the kinds of target it holds, from the map's layers.
struct Phases {
  std::array<int, 4> need{};
  std::array<std::multiset<std::string>, 4> kinds;
  std::set<std::string> pathTypes, movements;
  int blinkers = 0;
};
Phases phasesOf(const Json& map) {
  Phases out;
  for (const Json& layer : map["layers"]) {
    const std::string name = layer["name"];
    const bool counted = name.rfind("phase ", 0) == 0;
    for (const Json& o : layer["objects"]) {
      if (!o.value("point", false)) {
        for (const Json& p : o["properties"])
          if (p["name"] == "pathType") out.pathTypes.insert(p["value"].get<std::string>());
        continue;
      }
      for (const Json& p : o["properties"]) {
        if (p["name"] == "type") out.movements.insert(p["value"].get<std::string>());
        if (p["name"] == "disappearBehavior" && p["value"] == true) ++out.blinkers;
      }
      if (!counted) continue;
      const auto k = static_cast<std::size_t>(name.back() - '0');
      out.need[k] += knivesFor(o["type"]);
      out.kinds[k].insert(o["type"].get<std::string>());
    }
  }
  return out;
}

std::uint64_t digest(const std::string& text) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

TEST_F(StageGeneratorTest, StagesPastTheAuthoredOnesExistAndLoadAsScenes) {
  const int last = lastStageNumber();
  ASSERT_GE(last, 40);
  struct Case {
    std::string name;
    bool generated;
  };
  for (const Case& c : {Case{"Stage" + std::to_string(last), false},
                        {"Stage" + std::to_string(last + 1), true},
                        {"Stage200", true},
                        {"Stage999999", true},
                        {"Stage1000000", false},
                        {"Stage041", false},
                        {"Stage0", false},
                        {"Stage-41", false},
                        {"FirstScene", false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isGeneratedStage(c.name), c.generated);
    EXPECT_EQ(generatedStageMap(c.name).has_value(), c.generated);
  }
  EXPECT_TRUE(stageExists("Stage" + std::to_string(last + 1)));
  EXPECT_EQ(lastStageNumber(), last) << "the authored stages end where they did";
  std::string file;
  const std::string first = "Stage" + std::to_string(last + 1);
  auto scene = loadStageMap(first, file);
  ASSERT_TRUE(scene.has_value());
  EXPECT_EQ(file, stageRecipeFile().string() + " (as laid out for " + first + ")");
}

// The knife rules of the authored stages, with the same mix of paths, movements and blinkers,
// on every generated stage to 200.
TEST_F(StageGeneratorTest, EveryGeneratedStageLeavesAKnifeToSpareAndMixesItsFlights) {
  for (int n = 41; n <= 200; ++n) {
    SCOPED_TRACE("Stage" + std::to_string(n));
    const Json m = map(n);
    EXPECT_NO_THROW(stageMapToScene(m, "generated"));
    const Phases ph = phasesOf(m);
    int held = 0;
    for (int p = 0; p < 4; ++p) {
      const int added = p == 0 ? property(m, "knifeCount", 0)
                               : property(m, "phase" + std::to_string(p) + ".knifesToAdd", 0);
      if (p > 0) {
        EXPECT_LE(added, 7) << "phase " << p;
      }
      held += added;
      EXPECT_LE(held, 16) << "phase " << p;
      const int need = ph.need[static_cast<std::size_t>(p)];
      EXPECT_GE(need, 2) << "phase " << p;
      EXPECT_GE(held - need, 1) << "phase " << p << " leaves no knife to spare";
      held -= need;
    }
    EXPECT_EQ(ph.pathTypes, (std::set<std::string>{"linear", "loop"}));
    EXPECT_EQ(ph.movements, (std::set<std::string>{"LerpTowards", "MoveTowards"}));
    EXPECT_GT(ph.blinkers, 0);
  }
}

TEST_F(StageGeneratorTest, BossesEveryFifthStageAndTheBackgroundsComeRound) {
  ASSERT_GE(sets, 1);
  for (int n = 41; n <= 120; ++n) {
    SCOPED_TRACE("Stage" + std::to_string(n));
    const Json m = map(n);
    // A map that names no set gets the loader's, one per five stages.
    EXPECT_EQ(property(m, "backgroundSet", (n - 1) / 5), ((n - 1) / 5) % sets);
    if (n % 5 == 0) {
      EXPECT_GT(phasesOf(m).kinds[3].count("BigBat"), 0u) << "no boss";
    }
  }
  // Loaded, a generated stage shows that set.
  const int n = lastStageNumber() + 7;
  std::string file;
  auto scene = loadStageMap("Stage" + std::to_string(n), file);
  ASSERT_TRUE(scene.has_value());
  EXPECT_EQ(scene->at("patch").back()["fields"]["backgroundSet"], ((n - 1) / 5) % sets);
}

TEST_F(StageGeneratorTest, TheLevelClimbsSlowlyWithABreatherAfterEachBossUpToACeiling) {
  double top = 0;
  for (int n = 40; n <= 400; ++n) {
    SCOPED_TRACE("Stage" + std::to_string(n));
    const double level = stageLevel(recipe, n), next = stageLevel(recipe, n + 1);
    top = std::max(top, level);
    if (n % 5 == 0) {
      EXPECT_LT(next, level) << "no breather after the boss";
    } else {
      EXPECT_GT(next, level);
    }
    // From one set to the next, never more than a step.
    EXPECT_LE(stageLevel(recipe, n + 5) - level, 1.0);
    EXPECT_GE(stageLevel(recipe, n + 5), level);
  }
  EXPECT_LE(top, recipe.endlessCeiling + 1.5);
  EXPECT_EQ(stageLevel(recipe, 201), stageLevel(recipe, 396)) << "the ceiling is reached";
  EXPECT_GT(stageLevel(recipe, 96), stageLevel(recipe, 41)) << "it climbs past the last set";
}

// A recipe of its own, so that the pinned maps below stay whatever the game's tuning becomes.
const char* const kPinnedRecipe = R"({
  "campaignSeed": 77, "levelPerStage": 0.22, "batSpeed": [0.75, 0.075, 0.08],
  "lerpSpeed": [1.3, 0.09, 1.9], "bigSpeed": [0.55, 0.05], "pigeonSpeed": [1.6, 0.05],
  "pigeonLane": [4.8, 0.0], "spare": [1.0, 1.0, 0.055], "blink": [0.06, 0.05, 0.45],
  "endlessRisePerSet": 0.15, "endlessCeiling": 9.0, "endlessBigSet": 6,
  "shapesBySet": [["line", "rect", "diamond", "bob"], ["circle", "sine", "zigzag", "triangle"],
                  ["figure8", "swoop", "diag", "bob"]],
  "stages": {"50": [0.5, 1], "137": [0.3, 0, 9.0]}
})";

// One map per number, from the campaign seed: the same in every build (these digests hold in the
// browser and the arm64 builds as well), another for another number or seed.
TEST_F(StageGeneratorTest, TheSameNumberGivesTheSameMapInEveryBuild) {
  EXPECT_EQ(map(41), map(41));
  EXPECT_NE(map(41), map(42));
  StageRecipe other = recipe;
  other.campaignSeed += 1;
  EXPECT_NE(generateStageMap(other, campaignStagePlan(other, 41, sets)), map(41));

  const StageRecipe pinned = parseStageRecipe(Json::parse(kPinnedRecipe), "pinned");
  struct Case {
    int stage;
    std::uint64_t digest;
  };
  for (Case c : {Case{7, 7123940874224020371ull},
                 {41, 9931295515382410959ull},
                 {50, 10044309591002991902ull},
                 {137, 391955421474797709ull},
                 {200, 7222220585346856799ull}}) {
    SCOPED_TRACE("Stage" + std::to_string(c.stage));
    EXPECT_EQ(digest(generateStageMap(pinned, campaignStagePlan(pinned, c.stage, 3)).dump()),
              c.digest);
  }
  // The daily stages of three days.
  struct Day {
    const char* date;
    std::uint64_t digest;
  };
  for (Day d : {Day{"2027-01-02", 11165390231774707169ull},
                {"2027-06-15", 8633634626305748395ull},
                {"2031-12-31", 166963020126144795ull}}) {
    SCOPED_TRACE(d.date);
    EXPECT_EQ(
        digest(generateStageMap(pinned, dailyStagePlan(pinned, *parseDailyDate(d.date), 3)).dump()),
        d.digest);
  }
}

// The maps of the sets, pinned as a whole: the bounds and streams of the stages past them leave
// these as they were laid out.
TEST_F(StageGeneratorTest, TheSetsMapsStayAsTheyWereLaidOut) {
  const StageRecipe pinned = parseStageRecipe(Json::parse(kPinnedRecipe), "pinned");
  std::string all;
  for (int n = 1; n <= 15; ++n)
    all += generateStageMap(pinned, campaignStagePlan(pinned, n, 3)).dump();
  EXPECT_EQ(digest(all), 10960535211077997012ull);
}

// What a target is and where it flies, without what the ease scales (its pace, its blinking).
Json layoutOf(const Json& map) {
  std::map<int, Json> paths;
  for (const Json& layer : map["layers"])
    for (const Json& o : layer["objects"])
      if (!o.value("point", false)) paths[o["id"].get<int>()] = o;
  Json out = Json::array();
  for (const Json& layer : map["layers"])
    for (const Json& o : layer["objects"]) {
      if (!o.value("point", false)) continue;
      Json t = {{"layer", layer["name"]}, {"kind", o["type"]}, {"x", o["x"]}, {"y", o["y"]}};
      for (const Json& p : o["properties"]) {
        if (p["name"] == "type") t["move"] = p["value"];
        if (p["name"] == "path") {
          const Json& path = paths.at(p["value"].get<int>());
          t["polyline"] = path["polyline"];
          t["pathType"] = path["properties"][0]["value"];
        }
      }
      out.push_back(t);
    }
  return out;
}

std::vector<double> pacesOf(const Json& map) {
  std::vector<double> out;
  for (const Json& layer : map["layers"])
    for (const Json& o : layer["objects"])
      for (const Json& p : o.value("properties", Json::array()))
        if (p["name"] == "speed") out.push_back(p["value"].get<double>());
  return out;
}

// Another ease for a generated stage keeps its paths and where its targets fly, so that the ease
// tunes the stage rather than laying it out afresh; only the paces (and blinkers) it scales move.
TEST_F(StageGeneratorTest, AnotherEaseKeepsAGeneratedStagesLayout) {
  struct Case {
    int stage;
    double ease, other;
    int variant;
  };
  for (const Case& c : {Case{41, 0.0, 1.2, 0},
                        {54, -0.6, 0.6, 0},
                        {70, 0.3, 0.9, 2},
                        {100, 0.0, 2.0, 1},
                        {137, 0.3, -0.8, 0},
                        {333, 0.0, 1.0, 3}}) {
    SCOPED_TRACE("Stage" + std::to_string(c.stage));
    StageRecipe ra = recipe, rb = recipe;
    ra.stages[c.stage] = {c.ease, c.variant, 0};
    rb.stages[c.stage] = {c.other, c.variant, 0};
    const Json ma = generateStageMap(ra, campaignStagePlan(ra, c.stage, sets));
    const Json mb = generateStageMap(rb, campaignStagePlan(rb, c.stage, sets));
    EXPECT_EQ(layoutOf(ma), layoutOf(mb));
    const auto pa = pacesOf(ma), pb = pacesOf(mb);
    ASSERT_EQ(pa.size(), pb.size());
    // The easier stage is slower for every bat (pigeons keep their pace).
    const bool easier = c.other > c.ease;
    int slower = 0;
    for (std::size_t i = 0; i < pa.size(); ++i) slower += easier ? pb[i] < pa[i] : pb[i] > pa[i];
    EXPECT_GT(slower, static_cast<int>(pa.size()) / 2);
  }
}

// Past the sets no layout has a wave a human could not get through: at most two blinkers in a
// wave, the eased bat never blinks nor passes its top pace, whatever the ease, and a second
// pigeon only where the fewest targets fly.
TEST_F(StageGeneratorTest, GeneratedWavesStayWithinTheirBounds) {
  for (std::uint64_t seed : {recipe.campaignSeed, std::uint64_t{1}, std::uint64_t{2}}) {
    StageRecipe r = recipe;
    r.campaignSeed = seed;
    for (int n = 41; n <= 400; ++n) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " Stage" + std::to_string(n));
      StagePlan plan = campaignStagePlan(r, n, sets);
      plan.ease.ease = -0.8 + 0.1 * (n % 21);  // eases from -0.8 to 1.2 over the sweep
      const Json m = generateStageMap(r, plan);
      std::array<int, 4> blinkers{}, targets{}, pigeons{};
      for (const Json& layer : m["layers"]) {
        const std::string name = layer["name"];
        const auto wave = static_cast<std::size_t>(name.back() - '0');
        for (const Json& o : layer["objects"]) {
          if (!o.value("point", false)) continue;
          if (o["type"] == "Pigeon") {
            ++pigeons[wave];
            continue;
          }
          ++targets[wave];
          bool blink = false, eased = false;
          double pace = 0;
          for (const Json& p : o["properties"]) {
            blink = blink || (p["name"] == "disappearBehavior" && p["value"] == true);
            eased = eased || (p["name"] == "type" && p["value"] == "LerpTowards");
            if (p["name"] == "speed") pace = p["value"].get<double>();
          }
          blinkers[wave] += blink;
          EXPECT_FALSE(blink && eased) << name << ": the eased bat blinks";
          if (eased) {
            EXPECT_LE(pace, r.lerpSpeed[2]) << name << ": the eased bat flies past its top pace";
          }
        }
      }
      int fewest = 99;
      for (std::size_t w = 0; w < 4; ++w)
        if (pigeons[w] > 0) fewest = std::min(fewest, targets[w]);
      for (std::size_t w = 0; w < 4; ++w) {
        EXPECT_LE(blinkers[w], 2) << "wave " << w;
        EXPECT_LE(pigeons[w], 2) << "wave " << w;
        if (pigeons[w] == 2) {
          EXPECT_EQ(targets[w], fewest) << "wave " << w << " has two pigeons";
        }
      }
    }
  }
}

TEST_F(StageGeneratorTest, ABadRecipeIsRefusedNamingTheField) {
  const Json good = SceneBuilder::readJsonFile(assetDir() / "catalogues" / "stage_recipe.json");
  EXPECT_NO_THROW(parseStageRecipe(good, "recipe.json"));
  struct Case {
    const char* pointer;
    Json value;
    const char* message;
  };
  const Case cases[] = {
      {"/batSpeed", Json::array({1, 2}), "recipe.json: 'batSpeed': expected a list of 3 numbers"},
      {"/lerpSpeed/2", nullptr, "recipe.json: 'lerpSpeed': expected a number"},
      {"/endlessBigSet", 1.5, "recipe.json: 'endlessBigSet': expected a whole number from 0"},
      {"/levelPerStage", "fast", "recipe.json: 'levelPerStage': expected a number"},
      {"/campaignSeed", -1, "recipe.json: 'campaignSeed': expected a whole number from 0"},
      {"/shapesBySet/0/1", "hexagon", "recipe.json: 'shapesBySet': unknown shape \"hexagon\""},
      {"/stages/7", Json::array({0.5}), "recipe.json: 'stages.7': expected [ease, variant]"},
      {"/stages/x", Json::array({0.5, 0}), "recipe.json: 'stages.x': expected a stage number"},
      {"/spare/1", 1e6, "recipe.json: 'spare': number 1000000.0 is out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pointer);
    Json bad = good;
    bad[Json::json_pointer(c.pointer)] = c.value;
    try {
      parseStageRecipe(bad, "recipe.json");
      ADD_FAILURE() << "accepted";
    } catch (const LoadError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
  Json missing = good;
  missing.erase("endlessCeiling");
  EXPECT_THROW(parseStageRecipe(missing, "recipe.json"), LoadError);
}

}  // namespace
}  // namespace sky
