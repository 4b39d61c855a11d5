// --verify-replay through the executable: recorded sessions (the autoplayer's taps included)
// verify; a replay with a changed tap or a changed claim does not; other format versions and
// files that are no replays are refused with a message.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/options.h"
#include "app/replay.h"
#include "platform/data/assets.h"
#include "platform/testing/temp_dir.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

class ReplayVerifyTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = assetDir(); }
  void TearDown() override { setAssetDir(saved_); }

  // Records a headless session on a fresh profile; returns the replay file's text.
  std::string record(std::vector<std::string> args) {
    sky::testing::TempDir data;
    const std::string file = (dir_ / "run.replay").string();
    args.insert(args.end(), {"--headless", "--quiet", "--assets", SKY_ASSET_DIR, "--data-dir",
                             data.path().string(), "--record", file});
    EXPECT_EQ(runApp(args), 0);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  struct Verdict {
    int code;
    nlohmann::json json;  // null when nothing was printed
    std::string err;
  };
  Verdict verify(const std::string& text) {
    const fs::path file = dir_ / "check.replay";
    std::ofstream(file, std::ios::trunc) << text;
    return verifyFile(file);
  }
  Verdict verifyFile(const fs::path& file) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int code =
        runApp({"--quiet", "--assets", SKY_ASSET_DIR, "--verify-replay", file.string()});
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    return {code, out.empty() ? nlohmann::json() : nlohmann::json::parse(out), err};
  }

  sky::testing::TempDir dir_;

 private:
  fs::path saved_;
};

// The claims line of a replay's text replaced.
std::string withLine(const std::string& text, const std::string& prefix, const std::string& line) {
  std::istringstream in(text);
  std::string out, l;
  while (std::getline(in, l)) out += (l.rfind(prefix, 0) == 0 ? line : l) + "\n";
  return out;
}

TEST_F(ReplayVerifyTest, RecordedSessionsVerify) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* outcome;
  };
  const Case cases[] = {
      {"a won stage",
       {"--scene", "Stage3", "--autoplay", "--seed", "5", "--until-outcome", "--frames", "12000"},
       "won"},
      {"a generated stage",
       {"--scene", "Stage44", "--autoplay", "--seed", "2", "--until-outcome", "--frames", "12000"},
       "won"},
      {"a lost stage, no video",
       {"--scene", "Stage40", "--autoplay-skill", "casual", "--seed", "5", "--ads-mode",
        "never-ready", "--until-outcome", "--frames", "12000"},
       "lost"},
      {"from the menu through stages",
       {"--autoplay", "--keep-playing", "--seed", "1", "--frames", "3000"},
       nullptr},
      {"a daily stage",
       {"--daily", "2027-01-02", "--autoplay", "--seed", "3", "--until-outcome", "--frames",
        "12000"},
       "won"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = record(c.args);
    ASSERT_EQ(text.rfind("skyblade-replay 3\n", 0), 0u) << text.substr(0, 200);
    const Verdict v = verify(text);
    EXPECT_EQ(v.code, 0) << v.json.dump() << v.err;
    EXPECT_TRUE(v.json["verified"].get<bool>());
    EXPECT_EQ(v.json["played"], v.json["claimed"]);
    if (c.outcome) {
      EXPECT_EQ(v.json["played"]["outcome"], c.outcome);
    }
    EXPECT_GT(v.json["played"]["score"].get<int>(), 0);
    if (v.json["scene"] == "Daily2027-01-02") {
      EXPECT_EQ(v.json["daily"], "2027-01-02");
    }
  }
}

// A wave held for a hint changes play: a replay records whether the hints were on and which had
// been shown, and plays them so; told otherwise, the same taps end elsewhere.
TEST_F(ReplayVerifyTest, HintsPlayAsRecorded) {
  const std::string off = record(
      {"--scene", "Stage3", "--autoplay", "--seed", "5", "--until-outcome", "--frames", "12000"});
  EXPECT_NE(off.find("\nhints off\n"), std::string::npos) << "bots play without hints";
  const std::string on = record({"--scene", "Stage3", "--autoplay", "--hints", "--seed", "5",
                                 "--until-outcome", "--frames", "12000"});
  ASSERT_NE(on.find("\nhints on\n"), std::string::npos) << on.substr(0, 200);
  const Verdict honest = verify(on);
  EXPECT_EQ(honest.code, 0) << honest.json.dump() << honest.err;
  EXPECT_TRUE(honest.json["verified"].get<bool>());
  for (const char* told : {"hints off", "hints on pigeon"}) {
    SCOPED_TRACE(told);
    const Verdict v = verify(withLine(on, "hints ", told));
    EXPECT_EQ(v.code, 1) << v.json.dump();
  }
}

TEST_F(ReplayVerifyTest, AnEditedReplayIsRejected) {
  const std::string text = record(
      {"--scene", "Stage3", "--autoplay", "--seed", "5", "--until-outcome", "--frames", "12000"});
  const Verdict honest = verify(text);
  ASSERT_EQ(honest.code, 0);
  const nlohmann::json played = honest.json["played"];

  // The first tap moved across the screen: the knife flies elsewhere and the run ends otherwise.
  std::istringstream in(text);
  std::string line, firstPress;
  while (std::getline(in, line))
    if (line.find(" press ") != std::string::npos) {
      firstPress = line;
      break;
    }
  ASSERT_FALSE(firstPress.empty());
  const std::string frame = firstPress.substr(0, firstPress.find(' '));
  std::string movedTap = withLine(text, frame + " press ", frame + " press 0.97 0.01");
  movedTap = withLine(movedTap, frame + " release ", frame + " release 0.97 0.01");

  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"a changed tap", movedTap},
      {"a changed claimed score",
       withLine(text, "claim score ",
                "claim score " + std::to_string(played["score"].get<int>() + 100))},
      {"a changed claimed coin count", withLine(text, "claim coins ", "claim coins 9999")},
      {"a changed claimed outcome", withLine(text, "claim outcome ", "claim outcome lost")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.text, text);
    const Verdict v = verify(c.text);
    EXPECT_EQ(v.code, 1) << v.json.dump();
    EXPECT_FALSE(v.json["verified"].get<bool>());
  }
  // The moved tap changes what is played, not what is claimed.
  EXPECT_NE(verify(movedTap).json["played"], played);
}

TEST_F(ReplayVerifyTest, AContinueTakenThroughTheVideoIsInTheReplayAndPlaysTheSame) {
  // A casual player loses Stage12 once, takes the continue video the stand-in service shows,
  // and wins.
  const std::string text =
      record({"--scene", "Stage12", "--autoplay-skill", "casual", "--autoplay-continue", "--seed",
              "4", "--until-outcome", "--frames", "12000"});
  const Verdict v = verify(text);
  ASSERT_EQ(v.code, 0) << v.json.dump() << v.err;
  EXPECT_EQ(v.json["played"]["outcome"], "won");

  auto replayedState = [&](const std::string& replay, std::vector<std::string> more) {
    sky::testing::TempDir data;
    const fs::path file = dir_ / "continued.replay";
    std::ofstream(file, std::ios::trunc) << replay;
    std::vector<std::string> args = {"--headless",  "--quiet",     "--assets",
                                     SKY_ASSET_DIR, "--data-dir",  data.path().string(),
                                     "--replay",    file.string(), "--dump-state"};
    args.insert(args.end(), more.begin(), more.end());
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(runApp(args), 0);
    const std::string out = ::testing::internal::GetCapturedStdout();
    return nlohmann::json::parse(out.substr(out.rfind('\n', out.size() - 2) + 1));  // last line
  };
  const nlohmann::json state = replayedState(text, {});
  EXPECT_EQ(state["maxSaveAd"], 1) << "the video was watched to its end once";
  EXPECT_EQ(state["currentScore"], v.json["played"]["score"]);
  // With no video to watch the same taps lose the stage: the continue made the win.
  const nlohmann::json without = replayedState(text, {"--ads-mode", "never-ready"});
  EXPECT_EQ(without["maxSaveAd"], 0);
  EXPECT_NE(without["currentScore"], state["currentScore"]);
}

TEST_F(ReplayVerifyTest, OtherVersionsAndNonReplaysAreRefusedWithAMessage) {
  struct Case {
    const char* what;
    std::string text;
    int code;
    const char* message;  // on stderr; empty: a verdict on stdout
  };
  const Case cases[] = {
      {"a later version", "skyblade-replay 4\nseed 1\nscene Stage1\n", 2,
       "replay format version 4 is not one this build plays (it plays versions 1 to 3)"},
      {"a weapon in a version 2 file", "skyblade-replay 2\nseed 1\nweapon 2\n", 2,
       "check.replay:3: expected a frame number, found 'weapon'"},
      {"version 0", "skyblade-replay 0\nseed 1\n", 2, "replay format version 0"},
      {"not a replay", "hello\n", 2, "not a skyblade replay"},
      {"half the claims", "skyblade-replay 2\nseed 1\nscene Stage1\nclaim score 3\n", 2,
       "the claims need all of score, coins and outcome"},
      {"version 1 claims nothing", "skyblade-replay 1\nseed 1\nscene Stage1\n", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Verdict v = verify(c.text);
    EXPECT_EQ(v.code, c.code);
    if (*c.message) {
      EXPECT_NE(v.err.find(c.message), std::string::npos) << v.err;
      EXPECT_TRUE(v.json.is_null());
    } else {
      EXPECT_FALSE(v.json["verified"].get<bool>());
      EXPECT_TRUE(v.json["claimed"].is_null());
    }
  }
  // A folder or a FIFO under the name is no replay, and reading it never blocks.
  fs::create_directory(dir_ / "folder.replay");
  ASSERT_EQ(mkfifo((dir_ / "fifo.replay").c_str(), 0600), 0);
  for (const char* name : {"folder.replay", "fifo.replay", "missing.replay"}) {
    SCOPED_TRACE(name);
    const Verdict v = verifyFile(dir_ / name);
    EXPECT_EQ(v.code, 2);
    EXPECT_NE(v.err.find(name), std::string::npos) << v.err;
  }
}

TEST(ReplayVersionTest, LaterFieldsRoundTripAndBadOnesAreNamed) {
  Recording r;
  r.seed = 9;
  r.scene = "Stage41";
  r.ads = "never-ready";
  r.frames = 1234;
  r.claims = ReplayClaims{320, -5, "lost"};
  r.hints = ReplayHints{true, {"tap", "bigBat"}};
  r.weapon = 4;
  r.events.push_back({10, PointerEvent::Kind::Press, {0.25f, 0.5f}});
  std::string error;
  auto back = parseRecording(formatRecording(r), error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->version, 3);
  EXPECT_EQ(back->weapon, 4);
  EXPECT_EQ(back->ads, r.ads);
  EXPECT_EQ(back->frames, r.frames);
  EXPECT_EQ(back->claims, r.claims);
  EXPECT_EQ(back->hints, r.hints);
  EXPECT_EQ(back->events.size(), 1u);
  // Files from before the hints were recorded play with them off.
  auto old = parseRecording("skyblade-replay 2\nseed 1\nscene Stage3\n", error);
  ASSERT_TRUE(old) << error;
  EXPECT_FALSE(old->hints.on);

  const std::pair<const char*, const char*> bad[] = {
      {"skyblade-replay 2\nframes x\n", "line 2: bad frames"},
      {"skyblade-replay 2\nclaim outcome maybe\n", "line 2: bad claim: outcome is"},
      {"skyblade-replay 2\nclaim score 1.5\n", "line 2: bad claim: expected a whole number"},
      {"skyblade-replay 2\nclaim luck 3\n", "line 2: unknown claim 'luck'"},
      {"skyblade-replay 2\nads\n", "line 2: bad ads"},
      {"skyblade-replay 3\nweapon -1\n", "line 2: bad weapon"},
      {"skyblade-replay 3\nweapon 2 3\n", "line 2: bad weapon"},
      {"skyblade-replay 1\nframes 3\n", "line 2: expected a frame number"},
      {"skyblade-replay 2\nhints on\n", "line 2: expected a frame number"},
      {"skyblade-replay 3\nhints maybe\n", "line 2: bad hints"},
      {"skyblade-replay 3\nhints off tap\n", "line 2: bad hints"},
      {"skyblade-replay 3\nhints on tap jump\n", "line 2: bad hints: no hint is named 'jump'"},
  };
  for (auto [text, expected] : bad) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parseRecording(text, error));
    EXPECT_NE(error.find(expected), std::string::npos) << error;
  }
}

TEST(ReplayVersionTest, VerifyPlaysOnAFreshProfileOfItsOwn) {
  std::string error;
  for (const char* other : {"--record", "--replay", "--data-dir"}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(parseOptions({"--verify-replay", "a.replay", other, "b"}, error));
    EXPECT_NE(error.find("--verify-replay"), std::string::npos);
  }
}

}  // namespace
}  // namespace sky
