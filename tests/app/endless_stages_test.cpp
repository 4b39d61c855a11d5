// Stages past the authored ones through the executable: the next button after the last authored
// stage goes on, the perfect player wins a sample of the generated stages with knives to spare,
// and --write-stage writes the map the game plays.
#include "stage/endless_stages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/data/assets.h"
#include "platform/data/scene_builder.h"
#include "platform/testing/temp_dir.h"
#include "stage/daily_stage.h"
#include "stage/stage_map.h"

namespace sky {
namespace {

class EndlessStagesTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = assetDir(); }
  void TearDown() override { setAssetDir(saved_); }

  // A headless run on a fresh profile; the state dumped at exit.
  nlohmann::json run(std::vector<std::string> args, const std::string& assets = SKY_ASSET_DIR) {
    sky::testing::TempDir data;
    args.insert(args.end(), {"--headless", "--quiet", "--assets", assets, "--data-dir",
                             data.path().string(), "--ads-mode", "never-ready", "--dump-state"});
    ::testing::internal::CaptureStdout();
    const int code = runApp(args);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 0) << out;
    const auto start = out.rfind('\n', out.find_last_not_of('\n'));
    return nlohmann::json::parse(out.substr(start == std::string::npos ? 0 : start + 1));
  }

 private:
  std::filesystem::path saved_;
};

TEST_F(EndlessStagesTest, WinningTheLastAuthoredStageGoesOnToTheFirstGeneratedOne) {
  auto state = run(
      {"--scene", "Stage40", "--autoplay", "--keep-playing", "--seed", "1", "--frames", "4000"});
  EXPECT_GE(state["bestStage"].get<int>(), 42) << state.dump();
  EXPECT_NE(state["scene"], "FirstScene") << "no run completes";
}

// A sample of the generated stages: the first, bosses, the climb and the ceiling, each on a seed
// of its own. The full range is scripts/endless_check.sh.
TEST_F(EndlessStagesTest, ThePerfectPlayerWinsGeneratedStagesWithKnivesToSpare) {
  for (int n : {41, 45, 58, 70, 99, 100, 131, 165, 200}) {
    SCOPED_TRACE("Stage" + std::to_string(n));
    auto state = run({"--scene", "Stage" + std::to_string(n), "--autoplay-skill", "perfect",
                      "--seed", std::to_string(n), "--until-outcome", "--frames", "12000"});
    EXPECT_EQ(state["outcome"], "won") << state.dump();
    EXPECT_GE(state["knivesLeft"].get<int>(), 1);
    EXPECT_EQ(state["bestStage"].get<int>(), n + 1);
  }
  // And daily stages, among them days whose layout once beat it (a year of days is played by
  // scripts/endless_check.sh too).
  for (const char* day : {"2027-02-10", "2027-10-28", "2031-12-31"}) {
    SCOPED_TRACE(day);
    auto state = run({"--daily", day, "--autoplay-skill", "perfect", "--seed", "1",
                      "--until-outcome", "--frames", "12000"});
    EXPECT_EQ(state["outcome"], "won") << state.dump();
    EXPECT_GE(state["knivesLeft"].get<int>(), 1);
  }
}

TEST_F(EndlessStagesTest, WriteStageWritesTheMapTheGamePlays) {
  sky::testing::TempDir out;
  const std::string file = (out / "Stage57.tmj").string();
  ASSERT_EQ(runApp({"--assets", SKY_ASSET_DIR, "--write-stage", "57", file}), 0);
  const Json written = SceneBuilder::readJsonFile(file);
  EXPECT_EQ(written["type"], "map");
  EXPECT_EQ(written["tiledversion"], "1.8.6");
  EXPECT_EQ(written, *generatedStageMap("Stage57"));
  EXPECT_NO_THROW(stageMapToScene(written, file));

  // Put beside the authored maps, it plays as the generated stage does.
  sky::testing::TempDir assets;
  namespace fs = std::filesystem;
  for (const char* sub : {"scenes", "templates", "anim", "catalogues"})
    fs::create_directory_symlink(fs::path(SKY_ASSET_DIR) / sub, assets / sub);
  fs::create_directory(assets / "stages");
  for (const auto& entry : fs::directory_iterator(fs::path(SKY_ASSET_DIR) / "stages"))
    fs::create_symlink(entry.path(), assets / "stages" / entry.path().filename());
  fs::copy_file(file, assets / "stages" / "Stage57.tmj");
  const std::vector<std::string> play = {"--scene", "Stage57",  "--autoplay", "--seed",
                                         "2",       "--frames", "12000",      "--until-outcome"};
  auto fromFile = run(play, assets.path().string());
  auto generated = run(play);
  EXPECT_EQ(fromFile["outcome"], "won");
  // The moment of the daily reset is the wall clock's, not the game's.
  fromFile.erase("oldDateTime");
  generated.erase("oldDateTime");
  EXPECT_EQ(fromFile, generated);

  struct Case {
    std::vector<std::string> args;
    int code;
  };
  for (const Case& c : {Case{{"--write-stage", "0", file}, 2},
                        {{"--write-stage", "1000000", file}, 2},
                        {{"--write-stage", "41"}, 2},
                        {{"--write-stage", "41", (out / "no" / "such" / "dir.tmj").string()}, 1}}) {
    SCOPED_TRACE(c.args[1]);
    std::vector<std::string> args = {"--quiet", "--assets", SKY_ASSET_DIR};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runApp(args), c.code);
    EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
  }
}

// The day's stage opens headless by its date; winning it leaves the campaign where it was and
// its next button goes back to the menu; losing it tries the day again.
TEST_F(EndlessStagesTest, TheDailyStageStandsBesideTheCampaign) {
  auto won = run({"--daily", "2027-03-01", "--autoplay", "--seed", "1", "--until-outcome",
                  "--frames", "12000"});
  EXPECT_EQ(won["scene"], "Daily2027-03-01");
  EXPECT_EQ(won["outcome"], "won") << won.dump();
  EXPECT_EQ(won["bestStage"], 1) << "no campaign stage opened";

  // On by itself: the next button leads to the menu, whose play button starts the campaign.
  auto on = run(
      {"--daily", "2027-03-01", "--autoplay", "--keep-playing", "--seed", "1", "--frames", "3000"});
  EXPECT_EQ(on["scene"].get<std::string>().rfind("Stage", 0), 0u) << on.dump();

  // Lost (no video to continue), the restart button plays the same day again.
  auto lost = run({"--daily", "2027-03-01", "--autoplay-skill", "casual", "--seed", "19",
                   "--ads-mode", "never-ready", "--keep-playing", "--frames", "2200"});
  EXPECT_EQ(lost["scene"], "Daily2027-03-01") << lost.dump();
  EXPECT_FALSE(lost["stage"]["runLost"].get<bool>()) << "the loss at about frame 1200 is behind";
  EXPECT_EQ(lost["stageNumber"], dailyStageNumber({2027, 3, 1}));
  EXPECT_EQ(lost["bestStage"], 1);

  std::string error;
  for (const char* bad : {"2027-02-30", "27-03-01", "today"}) {
    SCOPED_TRACE(bad);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runApp({"--headless", "--daily", bad}), 2);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("--daily"), std::string::npos);
  }
}

}  // namespace
}  // namespace sky
