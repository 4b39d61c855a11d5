// The executable as a script sees it: options, headless runs, autoplay, record and replay.
#include "app/app.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "app/options.h"
#include "app/replay.h"
#include "platform/core/log.h"
#include "platform/data/prefs.h"
#include "platform/services/ads_standin.h"
#include "profile/player_data.h"
#include "profile/weapon_catalogue.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// Drives runApp inside the test process and judges it by its exit code, its printed text, the
// state it dumps and the files it leaves. The option and recording parsers are also called
// directly, without a run. Each test that plays gives its run a TempDir as data folder, so no
// saved profile carries over from another run, and then inspects the JSON that runAndDump hands
// back. The captured streams and the log sink belong to the whole process, so a test that takes
// one over has to give it back.
struct TempDir {
  fs::path path;
  explicit TempDir(const std::string& tag) {
    // The process id keeps test processes that run at the same time apart; the tag separates
    // folders that are alive together in one test, as "record" and "replay" are.
    path = fs::temp_directory_path() / ("sky_app_" + tag + "_" + std::to_string(::getpid()));
    // A folder left behind under the same name would bring an old profile into the run.
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
};

// Runs the program and returns the state it dumped at exit.
nlohmann::json runAndDump(std::vector<std::string> args) {
  args.push_back("--dump-state");
  args.push_back("--quiet");
  testing::internal::CaptureStdout();
  int code = runApp(args);
  std::string out = testing::internal::GetCapturedStdout();
  // A fatal ASSERT cannot stand in a function that returns a value, so a failed run is only noted
  // here and the parse below still happens; it throws if the text is not JSON.
  EXPECT_EQ(code, 0) << out;
  // The dump is the last line; it holds nested objects, so find the line, not the last brace.
  const auto start = out.rfind('\n', out.find_last_not_of('\n'));
  // For the output "hi\n{}\n" the last character that is not a newline is at 4, the newline before
  // it at 2, and parsing starts at 3. Output of one line has no earlier newline, so it is parsed
  // from 0.
  return nlohmann::json::parse(out.substr(start == std::string::npos ? 0 : start + 1));
}

TEST(OptionsTest, BadOptionsAreRefusedWithAMessage) {
  struct Case {
    std::vector<std::string> args;
    const char* expected;
  };
  const Case cases[] = {
      {{"--frames"}, "needs a value"},
      {{"--frames", "0"}, "whole number from 1"},
      {{"--frames", "12x"}, "whole number from 1"},
      {{"--seed", "-3"}, "--seed needs a whole number"},
      {{"--ads-mode", "sometimes"}, "always-ready, never-ready, failing or skipping"},
      {{"--scene", ""}, "non-empty"},
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--record", "a", "--replay", "b"}, "cannot be used together"},
      {{"--keep-playing"}, "--keep-playing needs --autoplay"},
      {{"--replay", "a", "--no-hints"}, "shows the hints as it was recorded"},
      {{"--frame-stats"}, "needs a value"},
      {{"--cache-dir", ""}, "non-empty"},
      {{"--cache-dir", "c", "--no-cache"}, "cannot be used together"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(parseOptions(c.args, error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
  std::string error;
  auto o =
      parseOptions({"--headless", "--frames", "30", "--scene", "Stage1", "--seed", "7"}, error);
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(*o->frames, 30);
  EXPECT_EQ(o->scene, "Stage1");
  EXPECT_EQ(*o->seed, 7u);
}

// The identifier is the session's setting: a second run in the process gives its own.
TEST(OptionsTest, TheAdsGameIdOfEachRunReachesTheVideoService) {
  TempDir dir("adsid");
  for (const std::string id : {"7654321", "1111111"}) {
    ASSERT_EQ(runApp({"--headless", "--frames", "3", "--quiet", "--ads-game-id", id, "--data-dir",
                      dir.path.string()}),
              0);
    auto* service = dynamic_cast<StandInAds*>(&ads());
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->gameId(), id);
  }
}

// Help goes to standard output with code 0, a bad option to standard error with code 2. A scene
// that cannot be opened gives 1 in a later test, so a script can tell the two failures apart.
TEST(OptionsTest, HelpAndBadOptionExitCodes) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(runApp({"--help"}), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("--dump-state"), std::string::npos);
  testing::internal::CaptureStderr();
  EXPECT_EQ(runApp({"--frames", "none"}), 2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("--frames"), std::string::npos);
}

TEST(ReplayFormatTest, RoundTripAndBadLines) {
  Recording r;
  r.seed = 42;
  r.scene = "Stage1";
  r.events.push_back({10, PointerEvent::Kind::Press, {0.25f, 0.5f}});
  r.events.push_back({11, PointerEvent::Kind::Release, {0.25f, 0.5f}});
  std::string error;
  auto back = parseRecording(formatRecording(r), error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->seed, 42u);
  EXPECT_EQ(back->scene, "Stage1");
  ASSERT_EQ(back->events.size(), 2u);
  EXPECT_EQ(back->events[1].frame, 11u);
  EXPECT_EQ(back->events[1].kind, PointerEvent::Kind::Release);
  EXPECT_FLOAT_EQ(back->events[0].screen.x, 0.25f);

  const std::pair<const char*, const char*> bad[] = {
      {"hello\n", "line 1: not a skyblade replay"},
      {"skyblade-replay 1\nseed x\n", "line 2: bad seed"},
      {"skyblade-replay 1\n5 tap 0.1 0.1\n", "line 2: unknown event 'tap'"},
      {"skyblade-replay 1\n5 press 2 0.1\n", "within 0..1"},
      {"skyblade-replay 1\nfive press 0.1 0.1\n", "expected a frame number"},
  };
  // Written without a scene, it reads back without one.
  Recording noScene;
  noScene.seed = 68;
  auto again = parseRecording(formatRecording(noScene), error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(again->seed, 68u);
  EXPECT_EQ(again->scene, "");

  for (auto [text, expected] : bad) {
    EXPECT_FALSE(parseRecording(text, error));
    EXPECT_NE(error.find(expected), std::string::npos) << error;
  }
}

TEST(HeadlessRunTest, FirstLaunchOfTheMenuGivesAFreshProfile) {
  TempDir dir("menu");
  auto state = runAndDump({"--headless", "--frames", "30", "--data-dir", dir.path.string()});
  EXPECT_EQ(state["scene"], "FirstScene");
  EXPECT_EQ(state["coinScore"], 0);
  EXPECT_EQ(state["bestStage"], 1);
  EXPECT_EQ(state["soundEnable"], 1);
  EXPECT_EQ(state["playerItems"][0], true);
  EXPECT_EQ(state["playerItems"][1], false);
  // The store has to appear inside the folder given by --data-dir.
  EXPECT_TRUE(fs::exists(dir.path / "prefs.sqlite3"));
}

// A stored selection counts only for a weapon the profile owns; the store itself is not changed.
TEST(HeadlessRunTest, ASelectedWeaponNotOwnedReadsAsTheStartingWeapon) {
  struct Case {
    int stored;
    std::vector<int> owned;
    int selected;
  };
  const Case cases[] = {{3, {0, 3}, 3}, {5, {0, 3}, 0}, {9, {0}, 0}, {0, {0}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("weaponSelected " + std::to_string(c.stored));
    TempDir dir("weapon");
    std::vector<bool> items(kShippedWeaponCount, false);
    for (int w : c.owned) items[static_cast<std::size_t>(w)] = true;
    ASSERT_TRUE(savePlayerItems(dir.path.string() + std::string(kPlayerDataFileName), items));
    Prefs::open(dir.path / "prefs.sqlite3")->setInt("weaponSelected", c.stored);
    auto state = runAndDump({"--headless", "--frames", "30", "--data-dir", dir.path.string()});
    EXPECT_EQ(state["weaponSelected"], c.selected);
    EXPECT_EQ(Prefs::open(dir.path / "prefs.sqlite3")->getInt("weaponSelected", -1), c.stored);
  }
}

TEST(HeadlessRunTest, AStageOpenedDirectlyPlaysAsThatStage) {
  TempDir dir("direct");
  auto state = runAndDump(
      {"--headless", "--scene", "Stage7", "--frames", "2", "--data-dir", dir.path.string()});
  EXPECT_EQ(state["scene"], "Stage7");
  // The menu never ran here, so the number cannot have been set on the way through it.
  EXPECT_EQ(state["stageNumber"], 7);
}

TEST(HeadlessRunTest, AnUnknownOrUnsafeSceneIsAClearError) {
  TempDir dir("badscene");
  for (const char* scene : {"Stage1000000", "Stage041", "../secret"}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(runApp({"--headless", "--scene", scene, "--data-dir", dir.path.string()}), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(scene), std::string::npos) << err;
  }
}

// The settings' font reaches the renderer directly; the process environment is left alone.
TEST(HeadlessRunTest, TheSettingsFontGoesToTheRendererNotTheEnvironment) {
  TempDir dir("font");
  const fs::path notAFont = dir.path / "not-a-font.ttf";
  // The file exists but holds no font, so an attempt to load it fails and leaves a warning with
  // its path; that warning is the evidence looked for below.
  std::ofstream(notAFont) << "plain text";
  std::ofstream(dir.path / "settings.json") << nlohmann::json{{"font", notAFont.string()}}.dump();
  const char* before = std::getenv("SKYBLADE_FONT");
  // Copied into a string because the pointer from getenv may not outlive the change to the
  // environment.
  const std::string saved = before ? before : "";
  ::unsetenv("SKYBLADE_FONT");
  std::vector<std::string> warnings;
  // The sink writes into a local vector, so the previous one must be back before this test
  // returns.
  LogSink previous = setLogSink([&](LogLevel level, const std::string& line) {
    if (level == LogLevel::Warning) warnings.push_back(line);
  });
  // There is no --headless here: the screenshot makes the run use the renderer.
  int code = runApp({"--screenshot", (dir.path / "shot.png").string(), "--data-dir",
                     dir.path.string(), "--quiet"});
  setLogSink(std::move(previous));
  // Read before the variable is restored, so it shows what the run left behind; afterwards only
  // its being null is checked.
  const char* after = std::getenv("SKYBLADE_FONT");
  if (before) ::setenv("SKYBLADE_FONT", saved.c_str(), 1);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(after, nullptr);
  bool namedTheFont = false;
  for (const auto& w : warnings)
    namedTheFont = namedTheFont || w.find("'" + notAFont.string() + "'") != std::string::npos;
  EXPECT_TRUE(namedTheFont) << "the renderer never tried the settings' font";
}

TEST(HeadlessRunTest, AutoplayWinsStage1) {
  TempDir dir("autoplay");
  auto state = runAndDump({"--headless", "--scene", "Stage1", "--autoplay", "--seed", "1",
                           "--frames", "6000", "--data-dir", dir.path.string()});
  // A fresh profile has bestStage 1, so 2 or more means that Stage1 was won within the 6000
  // frames.
  EXPECT_GE(state["bestStage"].get<int>(), 2) << state.dump();
  EXPECT_GT(state["currentScore"].get<int>(), 0);
}

// From the menu's play button through won stages: the session moves on by itself, and the frame
// statistics count its scene loads apart from play frames, then list the slow frames (every
// scene load among them) with what they did.
TEST(HeadlessRunTest, KeepPlayingGoesFromTheMenuThroughStages) {
  TempDir dir("keep_playing");
  auto stats = dir.path / "frames.txt";
  auto state =
      runAndDump({"--headless", "--autoplay", "--keep-playing", "--seed", "1", "--frames", "12000",
                  "--data-dir", dir.path.string(), "--frame-stats", stats.string()});
  // Starting from 1, a value of 3 takes two won stages, which a session that stopped after the
  // first win could not reach.
  EXPECT_GE(state["bestStage"].get<int>(), 3) << state.dump();
  EXPECT_EQ(state["scene"].get<std::string>().rfind("Stage", 0), 0u) << state.dump();
  std::ifstream in(stats);
  std::string line, word;
  ASSERT_TRUE(std::getline(in, line));
  std::istringstream first(line);
  std::vector<std::string> words;
  while (first >> word) words.push_back(word);
  // Fatal, because the counts below are picked by position, words 2 and 13, and mean nothing if
  // the line has another shape.
  ASSERT_EQ(words.size(), 16u) << line;
  EXPECT_EQ(words[0], "frames:");
  // 12000 frames in all; the menu's play button and each next stage are loads.
  int play = std::stoi(words[2]), loads = std::stoi(words[13]);
  EXPECT_EQ(play + loads, 12000);
  // Menu to Stage1, Stage1 to Stage2 and Stage2 to Stage3 make three.
  EXPECT_GE(loads, 3);
  int loadLines = 0;
  while (std::getline(in, line)) {
    EXPECT_EQ(line.rfind("frame ", 0), 0u) << line;
    if (line.find(" load ") != std::string::npos) ++loadLines;
  }
  // The slow-frame list must name as many loads as the summary counted, so none is dropped or
  // listed twice.
  EXPECT_EQ(loadLines, loads);
}

TEST(HeadlessRunTest, AReplayReproducesTheRecordedRunExactly) {
  TempDir a("record"), b("replay");
  auto file = (a.path / "run.replay").string();
  auto recorded = runAndDump({"--headless", "--scene", "Stage1", "--autoplay", "--seed", "5",
                              "--frames", "1500", "--data-dir", a.path.string(), "--record", file});
  // Neither scene, seed nor autoplay is passed: all that the replay knows of the run comes from
  // the file. Its own data folder gives it the same fresh profile that the recorded run started
  // with.
  auto replayed = runAndDump(
      {"--headless", "--frames", "1500", "--data-dir", b.path.string(), "--replay", file});
  // Without a score, two idle runs would compare equal and prove nothing about the taps.
  EXPECT_GT(recorded["currentScore"].get<int>(), 0);
  // The moment of the daily reset is the wall clock's, not the game's.
  recorded.erase("oldDateTime");
  replayed.erase("oldDateTime");
  EXPECT_EQ(recorded, replayed);
}

// The shake is for the eyes only: the same seeded run ends in the same state with it or without
// it, and "reduceMotion": true in settings.json turns it off. A bad value is named and ignored.
TEST(HeadlessRunTest, ReduceMotionStopsTheShakeAndChangesNothingElse) {
  struct Case {
    const char* settings;
    bool shakes;
  };
  std::optional<nlohmann::json> reference;
  for (const Case& c :
       {Case{"", true}, Case{R"({"reduceMotion": true})", false},
        Case{R"({"reduceMotion": false})", true}, Case{R"({"reduceMotion": "yes"})", true}}) {
    SCOPED_TRACE(c.settings);
    TempDir dir("motion");
    if (*c.settings) std::ofstream(dir.path / "settings.json") << c.settings;
    std::vector<std::string> errors;
    LogSink previous = setLogSink([&](LogLevel level, const std::string& line) {
      if (level == LogLevel::Error) errors.push_back(line);
    });
    auto state = runAndDump({"--headless", "--scene", "Stage1", "--autoplay", "--seed", "2",
                             "--frames", "900", "--data-dir", dir.path.string()});
    setLogSink(std::move(previous));
    const bool bad = std::string(c.settings).find("yes") != std::string::npos;
    EXPECT_EQ(errors.size(), bad ? 1u : 0u);
    if (bad && !errors.empty()) {
      EXPECT_NE(errors[0].find("settings.json"), std::string::npos) << errors[0];
      EXPECT_NE(errors[0].find("reduceMotion"), std::string::npos) << errors[0];
    }
    ASSERT_GT(state["currentScore"].get<int>(), 0)
        << "the run must kill something for this test to mean anything";
    EXPECT_EQ(state["cameraShakes"].get<int>() > 0, c.shakes) << state.dump();
    EXPECT_EQ(state["settings"]["reduceMotion"], !c.shakes);
    state.erase("cameraShakes");
    state.erase("settings");
    state.erase("oldDateTime");
    if (!reference) reference = state;
    EXPECT_EQ(state, *reference);
  }
}

}  // namespace
}  // namespace sky
