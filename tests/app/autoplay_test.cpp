// The autoplayer's skill profiles, through the executable: a one-bat stage in a scratch asset
// folder beside the real templates and furniture, played headless with recorded taps.
#include "app/autoplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "app/app.h"
#include "app/options.h"
#include "app/replay.h"
#include "knife/knife.h"
#include "level/level_state.h"
#include "level_fixture.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/data/assets.h"
#include "platform/data/data_dir.h"
#include "platform/data/prefs.h"
#include "platform/testing/temp_dir.h"
#include "profile/hints.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// One bat shuttling fast across the screen at y 2, three knives, three empty phases after it.
const char* const kOneBatMap = R"({
  "type": "map", "orientation": "orthogonal", "infinite": false,
  "width": 12, "height": 32, "tilewidth": 50, "tileheight": 50,
  "properties": [{"name": "knifeCount", "type": "int", "value": 3}],
  "layers": [
    {"type": "objectgroup", "name": "phase 0", "objects": [
      {"id": 1, "x": 80, "y": 600, "polyline": [{"x": 0, "y": 0}, {"x": 440, "y": 0}]},
      {"id": 2, "x": 80, "y": 600, "point": true, "type": "Bat", "properties": [
        {"name": "path", "type": "object", "value": 1},
        {"name": "speed", "type": "float", "value": 4.0}]}]},
    {"type": "objectgroup", "name": "phase 1", "objects": []},
    {"type": "objectgroup", "name": "phase 2", "objects": []},
    {"type": "objectgroup", "name": "phase 3", "objects": []}]
})";

// A pigeon shuttling across y 0 under a bat that hovers at x 0, y 2.5: a knife for the bat
// crosses the pigeon's lane.
const char* const kPigeonLaneMap = R"({
  "type": "map", "orientation": "orthogonal", "infinite": false,
  "width": 12, "height": 32, "tilewidth": 50, "tileheight": 50,
  "properties": [{"name": "knifeCount", "type": "int", "value": 6}],
  "layers": [
    {"type": "objectgroup", "name": "phase 0", "objects": [
      {"id": 1, "x": 290, "y": 550, "polyline": [{"x": 0, "y": 0}, {"x": 20, "y": 0}]},
      {"id": 2, "x": 290, "y": 550, "point": true, "type": "Bat", "properties": [
        {"name": "path", "type": "object", "value": 1},
        {"name": "speed", "type": "float", "value": 0.2}]}]},
    {"type": "objectgroup", "name": "pigeons 0", "objects": [
      {"id": 3, "x": 100, "y": 800, "polyline": [{"x": 0, "y": 0}, {"x": 400, "y": 0}]},
      {"id": 4, "x": 100, "y": 800, "point": true, "type": "Pigeon", "properties": [
        {"name": "path", "type": "object", "value": 3},
        {"name": "speed", "type": "float", "value": 1.6}]}]},
    {"type": "objectgroup", "name": "phase 1", "objects": []},
    {"type": "objectgroup", "name": "phase 2", "objects": []},
    {"type": "objectgroup", "name": "phase 3", "objects": []}]
})";

// A big bat hovering in the middle and knives enough for many throws: knives land close together.
const char* const kBigBatMap = R"({
  "type": "map", "orientation": "orthogonal", "infinite": false,
  "width": 12, "height": 32, "tilewidth": 50, "tileheight": 50,
  "properties": [{"name": "knifeCount", "type": "int", "value": 12}],
  "layers": [
    {"type": "objectgroup", "name": "phase 0", "objects": [
      {"id": 1, "x": 290, "y": 600, "polyline": [{"x": 0, "y": 0}, {"x": 20, "y": 0}]},
      {"id": 2, "x": 290, "y": 600, "point": true, "type": "BigBat", "properties": [
        {"name": "path", "type": "object", "value": 1},
        {"name": "speed", "type": "float", "value": 0.2}]}]},
    {"type": "objectgroup", "name": "phase 1", "objects": []},
    {"type": "objectgroup", "name": "phase 2", "objects": []},
    {"type": "objectgroup", "name": "phase 3", "objects": []}]
})";

class AutoplaySkillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useProfile();
    useLevel();
    saved_ = assetDir();
    for (const char* sub : {"scenes", "templates", "anim", "catalogues"})
      fs::create_directory_symlink(fs::path(SKY_ASSET_DIR) / sub, assets_ / sub);
    fs::create_directory(assets_ / "stages");
    std::ofstream(assets_ / "stages" / "Stage1.tmj") << kOneBatMap;
  }

  // runApp points the process at the scratch assets.
  void TearDown() override { setAssetDir(saved_); }

  struct Run {
    nlohmann::json state;
    std::vector<std::uint64_t> pressFrames;
    std::vector<float> pressX;  ///< world x of each press
  };
  void useMap(const char* map) { std::ofstream(assets_ / "stages" / "Stage1.tmj") << map; }

  Run play(const std::string& skill, int seed, std::vector<std::string> more = {}) {
    sky::testing::TempDir data;
    const std::string record = (data / "taps.replay").string();
    std::vector<std::string> args = {"--headless",
                                     "--quiet",
                                     "--assets",
                                     assets_.path().string(),
                                     "--data-dir",
                                     data.path().string(),
                                     "--scene",
                                     "Stage1",
                                     "--autoplay-skill",
                                     skill,
                                     "--seed",
                                     std::to_string(seed),
                                     "--ads-mode",
                                     "never-ready",
                                     "--until-outcome",
                                     "--frames",
                                     "3600",
                                     "--record",
                                     record,
                                     "--dump-state"};
    args.insert(args.end(), more.begin(), more.end());
    ::testing::internal::CaptureStdout();
    const int code = runApp(args);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 0) << out;
    Run run;
    const auto end = out.find_last_not_of('\n');
    const auto start = out.rfind('\n', end);  // the dump is the last line
    run.state = nlohmann::json::parse(out.substr(start == std::string::npos ? 0 : start + 1));
    run.state.erase("oldDateTime");  // the daily reset moment is the wall clock's
    std::ifstream in(record);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto recording = parseRecording(text.str(), error);
    EXPECT_TRUE(recording) << error;
    if (recording)
      for (const PointerEvent& e : recording->events)
        if (e.kind == PointerEvent::Kind::Press) {
          run.pressFrames.push_back(e.frame);
          // Recorded as a share of the width; the camera shows 10 units at 9:16.
          run.pressX.push_back((e.screen.x - 0.5f) * 10 * 9 / 16);
        }
    return run;
  }

  // Plays Stage1 of the scratch assets in this process with a novice; `eachFrame` sees the
  // player after every frame. Stops once the stage is decided (or after a minute).
  template <class Each>
  void playHere(int seed, Each eachFrame) {
    sky::testing::TempDir data;
    setPersistentDataPath(data.path());
    setPrefs(Prefs::open(data.path() / "prefs.sqlite3"));
    setAssetDir(assets_.path());
    seedRandom(static_cast<std::uint64_t>(seed));
    {
      Engine engine;
      installSystems(engine);
      engine.setScreenSize(540, 960);
      resetGameState();
      engine.loadScene("Stage1");
      HeadlessDriver driver(engine);
      Autoplayer player(engine, *skillProfileNamed("novice"), static_cast<std::uint64_t>(seed));
      driver.beforeFrame = [&](HeadlessDriver& d) { player.beforeFrame(d); };
      while (engine.frameCount() < 3600 && stageOutcome(engine, 1) == StageOutcome::Undecided) {
        driver.run(1);
        eachFrame(engine, player);
      }
    }
    setPrefs(nullptr);
  }

  sky::testing::TempDir assets_;
  fs::path saved_;
};

TEST(SkillProfileTest, TheNamedProfilesCarryTheirErrors) {
  struct Case {
    const char* name;
    float aim;
    double timing, interval, reaction;
  };
  const Case cases[] = {{"perfect", 0, 0, 0.12, 0},
                        {"skilled", 0.15f, 0.040, 0.25, 0.200},
                        {"casual", 0.30f, 0.080, 0.40, 0.400},
                        {"novice", 0.27f, 0.100, 0.45, 0.30}};
  for (const Case& c : cases) {
    auto p = skillProfileNamed(c.name);
    ASSERT_TRUE(p) << c.name;
    EXPECT_FLOAT_EQ(p->aimError, c.aim) << c.name;
    EXPECT_DOUBLE_EQ(p->timingError, c.timing) << c.name;
    EXPECT_DOUBLE_EQ(p->minTapInterval, c.interval) << c.name;
    EXPECT_DOUBLE_EQ(p->reactionTime, c.reaction) << c.name;
    EXPECT_EQ(p->perfect, std::string(c.name) == "perfect");
    // The novice and the skilled player draw their reactions; only the newcomer leads wrongly,
    // panics and learns the rules.
    EXPECT_EQ(p->drawsReaction(),
              std::string(c.name) == "novice" || std::string(c.name) == "skilled")
        << c.name;
    EXPECT_EQ(p->learnsRules || p->panicKnives > 0 || p->leadError > 0 || p->fingerOffset > 0,
              std::string(c.name) == "novice")
        << c.name;
  }
  const SkillProfile novice = *skillProfileNamed("novice");
  // The novice doubts which target to take, the skilled player now and then looks away.
  EXPECT_FALSE(novice.attentionLapses);
  EXPECT_TRUE(skillProfileNamed("skilled")->attentionLapses);
  EXPECT_TRUE(novice.learnsRules);
  EXPECT_EQ(novice.panicKnives, 2);
  EXPECT_GT(novice.fingerOffset, 0);
  EXPECT_GT(novice.hesitationMax, novice.hesitationMin);
  EXPECT_FALSE(skillProfileNamed("expert"));
}

TEST(SkillProfileTest, ABadProfileFileNamesTheFieldAndIsRefused) {
  struct Case {
    const char* text;
    const char* names;
  };
  const Case cases[] = {
      {R"({"profiles": []})", "profiles"},
      {R"({"profiles": {"novice": 3}})", "profiles.novice"},
      {R"({"profiles": {"novice": {"minTapInterval": 0.4, "reactionTale": 0.1}}})",
       "profiles.novice.reactionTale"},
      {R"({"profiles": {"novice": {"minTapInterval": 0.4, "hesitationChance": 1.5}}})",
       "profiles.novice.hesitationChance"},
      {R"({"profiles": {"novice": {"minTapInterval": 0.4, "learnsRules": 1}}})",
       "profiles.novice.learnsRules"},
      {R"({"profiles": {"novice": {"minTapInterval": 0.4, "attentionLapses": "yes"}}})",
       "profiles.novice.attentionLapses"},
      {R"({"profiles": {"novice": {"aimError": 0.2}}})", "profiles.novice.minTapInterval"},
      {R"({"profiles": {"novice": {"minTapInterval": 0.4, "hesitationMin": 1,
           "hesitationMax": 0.5}}})",
       "profiles.novice.hesitationMax"},
  };
  for (const Case& c : cases) {
    try {
      parseSkillProfile(nlohmann::json::parse(c.text), "novice", "profiles.json");
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const LoadError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("profiles.json: ") + c.names),
                std::string::npos)
          << e.what();
    }
  }
  const auto fine = parseSkillProfile(
      nlohmann::json::parse(R"({"profiles": {"novice": {"minTapInterval": 0.4}}})"), "novice", "f");
  ASSERT_TRUE(fine);
  EXPECT_DOUBLE_EQ(fine->minTapInterval, 0.4);
  EXPECT_FALSE(fine->perfect);
  EXPECT_FALSE(parseSkillProfile(nlohmann::json::parse(R"({"profiles": {}})"), "novice", "f"));
}

TEST_F(AutoplaySkillTest, TheSameSeedPlaysTheSameRunAndAnotherSeedAnotherOne) {
  for (const char* skill : {"skilled", "casual", "novice"}) {
    SCOPED_TRACE(skill);
    const Run a = play(skill, 4), b = play(skill, 4);
    EXPECT_EQ(a.state, b.state);
    EXPECT_EQ(a.pressFrames, b.pressFrames);
    ASSERT_FALSE(a.pressFrames.empty());
    bool differs = false;
    for (int seed = 5; seed <= 10 && !differs; ++seed)
      differs = play(skill, seed).pressFrames != a.pressFrames;
    EXPECT_TRUE(differs) << "the seed does not reach the player's errors";
  }
}

// The perfect player kills the fast bat with its first knife every time; a person's aim and
// timing errors put its taps elsewhere and make the casual player miss with some seeds (a skilled
// thumb misses this bat about once in a hundred), and it taps later and slower.
TEST_F(AutoplaySkillTest, AHumanMissesWherePerfectHitsAndTapsLikeAThumb) {
  struct Case {
    const char* skill;
    double reaction, interval;  // reaction: the least it takes (skilled: 2.5 deviations quick)
    bool missesWithin8;
  };
  const Case cases[] = {{"skilled", 0.15, 0.25, false}, {"casual", 0.40, 0.40, true}};
  std::uint64_t perfectFirstTap = 0;
  std::vector<float> perfectX;
  for (int seed = 1; seed <= 8; ++seed) {
    const Run perfect = play("perfect", seed);
    EXPECT_EQ(perfect.state["outcome"], "won") << seed;
    EXPECT_EQ(perfect.state["knivesLeft"], 2) << seed;
    ASSERT_EQ(perfect.pressFrames.size(), 1u) << seed;
    perfectFirstTap = perfect.pressFrames[0];
    perfectX.push_back(perfect.pressX[0]);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skill);
    int missed = 0, elsewhere = 0;
    for (int seed = 1; seed <= 8; ++seed) {
      const Run human = play(c.skill, seed);
      missed += human.state["outcome"] != "won" || human.state["knivesLeft"] != 2;
      ASSERT_FALSE(human.pressFrames.empty()) << seed;
      elsewhere += std::abs(human.pressX[0] - perfectX[static_cast<std::size_t>(seed - 1)]) > 0.01f;
      // The bat shows at the same frame for everyone; a person needs its reaction time first.
      EXPECT_GE(human.pressFrames[0],
                perfectFirstTap + static_cast<std::uint64_t>(c.reaction * 60 - 6))
          << seed;
      for (std::size_t i = 1; i < human.pressFrames.size(); ++i)
        EXPECT_GE(human.pressFrames[i] - human.pressFrames[i - 1],
                  static_cast<std::uint64_t>(c.interval * 60 - 1))
            << seed;
    }
    EXPECT_GE(elsewhere, 6) << "its taps land where the perfect player's do";
    if (c.missesWithin8) {
      EXPECT_GT(missed, 0) << "never missed a bat flying 4 units a second";
    }
  }
}

// Played through the executable: whether a novice's knife strikes the pigeon in its way depends
// on whether it knows the rule; the hint stands in as --autoplay-knows-rules.
TEST_F(AutoplaySkillTest, ANoviceThatDoesNotKnowThePigeonRuleThrowsThroughPigeons) {
  useMap(kPigeonLaneMap);
  int struckUnaware = 0, struckAware = 0;
  for (int seed = 1; seed <= 12; ++seed) {
    struckUnaware += play("novice", seed).state["pigeonDead"] == true;
    struckAware += play("novice", seed, {"--autoplay-knows-rules"}).state["pigeonDead"] == true;
  }
  EXPECT_GE(struckUnaware, 3);
  EXPECT_LE(struckAware, 1);
}

// Over many runs the first tap at a bat that all but stands still lands about the profile's
// aim spread and finger offset from it; the perfect player's lands on it every time.
TEST_F(AutoplaySkillTest, ANovicesTapsSpreadAsItsAimAndFingerFiguresSay) {
  useMap(kPigeonLaneMap);
  const SkillProfile novice = *skillProfileNamed("novice");
  const double expected = std::hypot(novice.aimError, novice.fingerOffset);
  struct Case {
    const char* skill;
    double least, most;
  };
  const Case cases[] = {{"perfect", 0, 0.08}, {"novice", 0.7 * expected, 1.35 * expected}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skill);
    std::vector<double> xs;
    for (int seed = 1; seed <= 40; ++seed) {
      const Run r = play(c.skill, seed, {"--autoplay-knows-rules"});
      ASSERT_FALSE(r.pressX.empty()) << seed;
      xs.push_back(r.pressX[0]);
    }
    double mean = 0, var = 0;
    for (double x : xs) mean += x / static_cast<double>(xs.size());
    for (double x : xs) var += (x - mean) * (x - mean) / static_cast<double>(xs.size() - 1);
    EXPECT_NEAR(mean, 0, 0.15);
    EXPECT_GE(std::sqrt(var), c.least);
    EXPECT_LE(std::sqrt(var), c.most);
  }
}

// A newcomer learns the pigeon rule the moment it strikes a pigeon, and not before; the bounce
// rule the moment one of its knives bounces off a stuck one, never from a plain miss.
TEST_F(AutoplaySkillTest, ANoviceLearnsARuleByFailingByIt) {
  struct Case {
    const char* map;
    bool (Autoplayer::*knows)() const;
    bool (*failed)(const Engine&);
  };
  const Case cases[] = {{kPigeonLaneMap, &Autoplayer::knowsPigeonRule,
                         [](const Engine&) { return levelState().pigeonDead(); }},
                        {kBigBatMap, &Autoplayer::knowsBounceRule, [](const Engine& e) {
                           for (const auto& o : e.objects())
                             if (const Knife* k = o->get<Knife>();
                                 k && k->stop && o->tag == "knife" && !o->parent())
                               return true;
                           return false;
                         }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.map == kBigBatMap ? "bounce" : "pigeon");
    useMap(c.map);
    int failedRuns = 0;
    for (int seed = 1; seed <= 12; ++seed) {
      bool failed = false;
      playHere(seed, [&](const Engine& engine, const Autoplayer& player) {
        // Checked after the frame: the player learns at its next look.
        EXPECT_EQ((player.*c.knows)(), failed)
            << "seed " << seed << " frame " << engine.frameCount();
        failed = failed || c.failed(engine);
      });
      failedRuns += failed;
    }
    EXPECT_GE(failedRuns, 2) << "the fixture never made the novice fail by the rule";
  }
}

// The hint teaches a rule from the frame after it shows, through the profile's hints store.
TEST_F(AutoplaySkillTest, ANoviceLearnsARuleFromItsHint) {
  useMap(kPigeonLaneMap);
  for (const char* hint : {"pigeon", "bounce"}) {
    SCOPED_TRACE(hint);
    const bool pigeon = std::string_view(hint) == "pigeon";
    playHere(3, [&](const Engine& engine, const Autoplayer& player) {
      const std::uint64_t frame = engine.frameCount();
      if (frame == 30) markHintShown(hint);
      if (frame > 90) return;
      EXPECT_EQ(pigeon ? player.knowsPigeonRule() : player.knowsBounceRule(), frame > 30) << frame;
      EXPECT_FALSE(pigeon ? player.knowsBounceRule() : player.knowsPigeonRule()) << frame;
    });
  }
}

TEST(AutoplayOptionsTest, TheSkillIsNamedAndImpliesAutoplay) {
  std::string error;
  auto o = parseOptions({"--autoplay-skill", "casual", "--until-outcome"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->autoplay);
  EXPECT_EQ(o->autoplaySkill, "casual");
  EXPECT_TRUE(o->untilOutcome);
  EXPECT_FALSE(parseOptions({"--autoplay-skill", "expert"}, error));
  EXPECT_NE(error.find("perfect, skilled, casual or novice"), std::string::npos) << error;
}

}  // namespace
}  // namespace sky
