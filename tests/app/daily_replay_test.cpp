// The replay kept with the day's best daily score, on the real game: an attempt opened from the
// menu's DAILY entry is recorded as it is played, kept with its score in one write of the store,
// exported, and verifies headless on a fresh profile (--verify-replay) with the score the menu
// keeps. A damaged kept replay is refused with the store's field named, the scores kept.
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/autoplay.h"
#include "app/daily_attempt_recorder.h"
#include "app/daily_replay_export.h"
#include "app/replay.h"
#include "daily_replay_fixture.h"
#include "level/level_state.h"
#include "platform/core/clock.h"
#include "platform/data/assets.h"
#include "platform/data/data_dir.h"
#include "profile/pref_keys.h"
#include "stage/daily_records.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

TEST_F(DailyReplay, TheBestAttemptFromTheMenuIsKeptAndVerifiesWithItsScore) {
  struct Case {
    const char* what;
    const char* skill;
    std::uint64_t seed;
    int weapon;  // owned and selected before the menu opens
    bool hints;  // a newcomer's: a hint may hold a wave, so the replay must show it too
  };
  for (const Case& c : {Case{"a perfect player, the first weapon", "perfect", 5, 0, false},
                        Case{"a casual player, a bought weapon", "casual", 8, 3, false},
                        Case{"a newcomer with the hints on", "novice", 3, 0, true}}) {
    SCOPED_TRACE(c.what);
    freshProfile(std::string("menu") + c.skill);
    useAds(AdsMode::AlwaysReady);
    if (c.weapon) {
      sharedVariables().playerItems.assign(sharedVariables().playerItems.size(), false);
      sharedVariables().playerItems[0] = sharedVariables().playerItems[c.weapon] = true;
      ASSERT_TRUE(sharedVariables().Save());
      prefs().setInt(pref_keys::kWeaponSelected, c.weapon);
    }
    ASSERT_TRUE(playTheDailyFromTheMenu(c.skill, c.seed, c.hints));
    const int best = *dailyBest("2027-01-02");

    const fs::path file = dir.path() / (std::string(c.skill) + ".replay");
    std::string message;
    ASSERT_TRUE(exportDailyReplay("2027-01-02", file.string(), message)) << message;
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    const auto replay = parseRecording(text.str(), error);
    ASSERT_TRUE(replay) << error;
    EXPECT_EQ(replay->scene, "Daily2027-01-02");
    EXPECT_EQ(replay->weapon.value_or(0), c.weapon);
    EXPECT_EQ(replay->hints.on, c.hints);
    ASSERT_TRUE(replay->claims);
    EXPECT_EQ(replay->claims->score, best);
    EXPECT_FALSE(replay->events.empty());
    EXPECT_LE(replay->events.back().frame, *replay->frames);

    const Verdict v = verifyFile(file);
    EXPECT_EQ(v.code, 0) << v.json.dump();
    EXPECT_TRUE(v.json["verified"].get<bool>()) << v.json.dump();
    EXPECT_EQ(v.json["played"]["score"], best);
    EXPECT_EQ(v.json["daily"], "2027-01-02");
    if (!c.weapon) continue;

    // The weapon is part of what is replayed: without it the run is another one.
    Recording unarmed = *replay;
    unarmed.weapon.reset();
    const fs::path other = dir.path() / "unarmed.replay";
    std::ofstream(other, std::ios::trunc) << formatRecording(unarmed);
    EXPECT_NE(verifyFile(other).json["played"], v.json["played"]);
    // Watching it leaves the selection of the profile it is watched on as it was.
    const fs::path watcher = dir.path() / "watcher";
    fs::create_directories(watcher);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(runApp({"--quiet", "--headless", "--assets", SKY_ASSET_DIR, "--data-dir",
                      watcher.string(), "--replay", file.string()}),
              0);
    ::testing::internal::GetCapturedStdout();
    setPersistentDataPath(dir.path());
    EXPECT_FALSE(Prefs::open(watcher / "prefs.sqlite3")->hasKey(pref_keys::kWeaponSelected));
  }
}

TEST_F(DailyReplay, ARecordedReplayIsKeptOnlyWithANewBestAndGoesWithItsDay) {
  freshProfile("records");
  auto replayOf = [](int score) {
    return [score] {
      return "skyblade-replay 3\nseed 1\nscene Daily\nclaim " + std::to_string(score);
    };
  };
  std::string error;
  ASSERT_TRUE(recordDailyScore("2027-01-02", 300, replayOf(300)));
  EXPECT_FALSE(recordDailyScore("2027-01-02", 200, replayOf(200)));
  EXPECT_EQ(*dailyReplayText("2027-01-02", error), replayOf(300)()) << "a lower score keeps it";
  ASSERT_TRUE(recordDailyScore("2027-01-02", 400, {}));
  EXPECT_FALSE(dailyReplayText("2027-01-02", error)) << "a new best without one leaves none";
  EXPECT_NE(error.find("no replay"), std::string::npos) << error;

  ASSERT_TRUE(recordDailyScore("2027-01-02", 500,
                               [] { return std::string(kMaxDailyReplayBytes + 1, '1'); }));
  EXPECT_EQ(dailyBest("2027-01-02"), 500) << "a replay past the bound: the score is kept";
  EXPECT_FALSE(dailyReplayText("2027-01-02", error));

  ASSERT_TRUE(recordDailyScore("2027-01-02", 600, replayOf(600)));
  ASSERT_TRUE(recordDailyScore("2027-01-31", 10, replayOf(10)));
  EXPECT_TRUE(dailyReplayText("2027-01-02", error)) << "29 days back: kept";
  ASSERT_TRUE(recordDailyScore("2027-02-01", 10, replayOf(10)));
  EXPECT_FALSE(dailyBest("2027-01-02"));
  EXPECT_FALSE(prefs().hasKey("dailyReplay.2027-01-02")) << "30 days back: forgotten with it";
  EXPECT_TRUE(dailyReplayText("2027-01-31", error));
  EXPECT_EQ(dailyReplayKey("../prefs"), "") << "no key from anything but a date";
}

TEST_F(DailyReplay, ADamagedKeptReplayIsRefusedAndTheScoresStay) {
  freshProfile("damaged");
  const std::string good =
      "skyblade-replay 3\nseed 4\nscene Daily2027-01-02\nframes 10\n"
      "claim score 50\nclaim coins 2\nclaim outcome lost\n";
  struct Case {
    const char* what;
    std::optional<std::string> stored;  // nullopt: a number in the field
    const char* message;
  };
  const Case cases[] = {
      {"cut short", std::string("skyblade-replay 3\nseed 4\nscene Daily2027-01-02\n12 pre"),
       "damaged and is not exported: "},
      {"not a replay", std::string("{\"2027-01-02\": 50}"), "not a skyblade replay"},
      {"another day's",
       std::string("skyblade-replay 3\nseed 4\nscene Daily2027-01-03\n"
                   "claim score 1\nclaim coins 0\nclaim outcome lost\n"),
       "is not a replay of the daily stage of 2027-01-02"},
      {"a number", std::nullopt, "is not a replay's text"},
      {"a good one", good, ""},
  };
  ASSERT_TRUE(recordDailyScore("2027-01-02", 50, [&] { return good; }));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.stored)
      prefs().setString("dailyReplay.2027-01-02", *c.stored);
    else
      prefs().setInt("dailyReplay.2027-01-02", 7);
    const fs::path file = dir.path() / "out.replay";
    fs::remove(file);
    std::string message;
    const bool ok = exportDailyReplay("2027-01-02", file.string(), message);
    EXPECT_EQ(ok, *c.message == 0) << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    if (!ok) {
      EXPECT_NE(message.find("dailyReplay.2027-01-02"), std::string::npos) << message;
      EXPECT_FALSE(fs::exists(file));
    }
    EXPECT_EQ(dailyBest("2027-01-02"), 50);
  }
}

}  // namespace
}  // namespace sky
