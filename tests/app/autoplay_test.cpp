// The autoplayer's skill profiles, through the executable: a one-bat stage in a scratch asset
// folder beside the real templates and furniture, played headless with recorded taps.
#include "app/autoplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "app/app.h"
#include "app/options.h"
#include "app/replay.h"
#include "platform/data/assets.h"
#include "platform/testing/temp_dir.h"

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

// Plays whole games on a scratch asset folder and compares them by their final state and by the
// frames in which the autoplayer pressed. The folder links to the real assets but has its own
// Stage1, filled in SetUp before play() is called. Each play() uses a new data folder, lets the
// program record its taps and reads them back through parseRecording. runApp changes the
// process-wide asset folder, so TearDown restores the one saved at the start. The tests outside
// the fixture check the profile values and the option that selects one, without a run.
class AutoplaySkillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = assetDir();
    for (const char* sub : {"scenes", "templates", "anim", "catalogues"})
      fs::create_directory_symlink(fs::path(SKY_ASSET_DIR) / sub, assets_ / sub);
    // A real folder and not a link: through a link the write below would land in the real assets.
    fs::create_directory(assets_ / "stages");
    std::ofstream(assets_ / "stages" / "Stage1.tmj") << kOneBatMap;
  }

  // runApp points the process at the scratch assets.
  void TearDown() override { setAssetDir(saved_); }

  // The presses keep the order of the recording; releases are left out, so one tap counts once.
  struct Run {
    nlohmann::json state;
    std::vector<std::uint64_t> pressFrames;
  };
  // Plays one game to its outcome, with 3600 frames as the limit: a minute at the 60 frames a
  // second that the checks below reckon with. The same skill and seed must give an equal Run.
  Run play(const std::string& skill, int seed) {
    // Removed when this function returns, so the recording has to be read before then.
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
    ::testing::internal::CaptureStdout();
    const int code = runApp(args);
    const std::string out = ::testing::internal::GetCapturedStdout();
    // Not fatal, as the function returns a value; the output is shown to explain a failed run.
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
        if (e.kind == PointerEvent::Kind::Press) run.pressFrames.push_back(e.frame);
    return run;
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
                        {"skilled", 0.15f, 0.040, 0.25, 0.250},
                        {"casual", 0.30f, 0.080, 0.40, 0.400}};
  for (const Case& c : cases) {
    auto p = skillProfileNamed(c.name);
    ASSERT_TRUE(p) << c.name;
    EXPECT_FLOAT_EQ(p->aimError, c.aim) << c.name;
    EXPECT_DOUBLE_EQ(p->timingError, c.timing) << c.name;
    EXPECT_DOUBLE_EQ(p->minTapInterval, c.interval) << c.name;
    EXPECT_DOUBLE_EQ(p->reactionTime, c.reaction) << c.name;
    // Only one of the three may carry the flag; small errors alone do not make a profile perfect.
    EXPECT_EQ(p->perfect, std::string(c.name) == "perfect");
  }
  // An unknown name gives an empty result and does not fall back to some default profile.
  EXPECT_FALSE(skillProfileNamed("expert"));
}

TEST_F(AutoplaySkillTest, TheSameSeedPlaysTheSameRunAndAnotherSeedAnotherOne) {
  for (const char* skill : {"skilled", "casual"}) {
    SCOPED_TRACE(skill);
    const Run a = play(skill, 4), b = play(skill, 4);
    EXPECT_EQ(a.state, b.state);
    EXPECT_EQ(a.pressFrames, b.pressFrames);
    // Two runs without a single tap would also be equal, so there must be something to compare.
    ASSERT_FALSE(a.pressFrames.empty());
    bool differs = false;
    // Another seed may happen to tap in the same frames, so up to six are tried and the first that
    // differs ends the search.
    for (int seed = 5; seed <= 10 && !differs; ++seed)
      differs = play(skill, seed).pressFrames != a.pressFrames;
    EXPECT_TRUE(differs) << "the seed does not reach the player's errors";
  }
}

// The perfect player kills the fast bat with its first knife every time; a person's aim and
// timing errors make it miss with some seeds, and it taps later and slower.
TEST_F(AutoplaySkillTest, AHumanMissesWherePerfectHitsAndTapsLikeAThumb) {
  struct Case {
    const char* skill;
    double reaction, interval;
  };
  const Case cases[] = {{"skilled", 0.25, 0.25}, {"casual", 0.40, 0.40}};
  std::uint64_t perfectFirstTap = 0;
  for (int seed = 1; seed <= 8; ++seed) {
    const Run perfect = play("perfect", seed);
    EXPECT_EQ(perfect.state["outcome"], "won") << seed;
    // The map gives three knives; one throw leaves two, which agrees with the single press
    // expected below.
    EXPECT_EQ(perfect.state["knivesLeft"], 2) << seed;
    ASSERT_EQ(perfect.pressFrames.size(), 1u) << seed;
    // Each round overwrites this, so the human runs are measured against the tap of seed 8.
    perfectFirstTap = perfect.pressFrames[0];
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skill);
    int missed = 0;
    for (int seed = 1; seed <= 8; ++seed) {
      const Run human = play(c.skill, seed);
      // Counts a run as a miss unless it was won with the first knife: a win with the second
      // leaves one knife and counts too.
      missed += human.state["outcome"] != "won" || human.state["knivesLeft"] != 2;
      ASSERT_FALSE(human.pressFrames.empty()) << seed;
      // The bat shows at the same frame for everyone; a person needs its reaction time first.
      EXPECT_GE(human.pressFrames[0],
                perfectFirstTap + static_cast<std::uint64_t>(c.reaction * 60 - 6))
          << seed;
      // One frame of slack for rounding: at least 14 frames between taps for skilled, 23 for
      // casual. A run with a single tap has no gap to check. The subtraction is unsigned and
      // relies on the presses being in frame order.
      for (std::size_t i = 1; i < human.pressFrames.size(); ++i)
        EXPECT_GE(human.pressFrames[i] - human.pressFrames[i - 1],
                  static_cast<std::uint64_t>(c.interval * 60 - 1))
            << seed;
    }
    // The misses are summed over all eight seeds, since a person may well hit with some of them;
    // one miss is enough.
    EXPECT_GT(missed, 0) << "never missed a bat flying 4 units a second";
  }
}

TEST(AutoplayOptionsTest, TheSkillIsNamedAndImpliesAutoplay) {
  std::string error;
  auto o = parseOptions({"--autoplay-skill", "casual", "--until-outcome"}, error);
  ASSERT_TRUE(o) << error;
  // --autoplay was not passed; naming a skill has to switch it on.
  EXPECT_TRUE(o->autoplay);
  EXPECT_EQ(o->autoplaySkill, "casual");
  EXPECT_TRUE(o->untilOutcome);
  EXPECT_FALSE(parseOptions({"--autoplay-skill", "expert"}, error));
  // The message must list the valid names, so a new profile means changing this text too.
  EXPECT_NE(error.find("perfect, skilled or casual"), std::string::npos) << error;
}

}  // namespace
}  // namespace sky
