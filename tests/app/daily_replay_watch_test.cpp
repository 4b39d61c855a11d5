// Watching and exporting the daily's kept replay from the menu, on the real game: Watch plays the
// replay in the stage to its recorded end (what it ends with is what it claims, whatever the
// player taps meanwhile) and comes back to the menu with the player's store byte for byte as it
// was; Export writes the file that --verify-replay accepts; a replay that is not one, of another
// version, too large or of no daily stage is refused with a few words and changes nothing.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/replay.h"
#include "app/replay_watcher.h"
#include "daily_replay_fixture.h"
#include "env_var.h"
#include "menu/daily_replay_entries.h"
#include "profile/player_data.h"
#include "profile/pref_keys.h"
#include "stage/replay_services.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DailyReplayWatch : public DailyReplay {
 protected:
  // The player's store and owned weapons as they are on disk, the store's log folded in; a
  // digest, so that a difference is short to show.
  std::size_t storeOnDisk() {
    prefs().checkpoint();
    std::string all;
    const std::string store = prefs().file().filename().string();
    for (const std::string& name :
         {store, store + "-wal", std::string(kPlayerDataFileName).substr(1)})
      all += name + "\n" + bytesOf(dir.path() / name) + "\n";
    return std::hash<std::string>{}(all);
  }
  // A day's best kept with its replay, played from the menu, then the menu opened again.
  Recording keptReplay(const char* skill, std::uint64_t seed, int weapon = 0) {
    freshProfile(std::string("watch-") + skill);
    useAds(AdsMode::AlwaysReady);
    if (weapon) {
      sharedVariables().playerItems[static_cast<std::size_t>(weapon)] = true;
      EXPECT_TRUE(sharedVariables().Save());
      prefs().setInt(pref_keys::kWeaponSelected, weapon);
    }
    EXPECT_TRUE(playTheDailyFromTheMenu(skill, seed));
    std::string error;
    const auto text = dailyReplayText("2027-01-02", error);
    EXPECT_TRUE(text) << error;
    auto replay = parseRecording(text.value_or(""), error);
    EXPECT_TRUE(replay && replay->claims) << error;
    launch("FirstScene", seed);
    driver.run(30);
    return replay.value_or(Recording{});
  }
  ReplayWatcher& watcher() { return *engine.system<ReplayWatcher>(); }
};

TEST_F(DailyReplayWatch, WatchPlaysTheKeptReplayToItsEndAndLeavesTheStoreAsItWas) {
  struct Case {
    const char* what;
    const char* skill;
    std::uint64_t seed;
    int weapon;
    bool playerTaps;  // the player taps all over the stage while it plays
  };
  for (const Case& c :
       {Case{"a perfect player's, watched quietly", "perfect", 5, 0, false},
        Case{"a casual player's with a bought weapon, tapped on", "casual", 8, 3, true}}) {
    SCOPED_TRACE(c.what);
    const Recording replay = keptReplay(c.skill, c.seed, c.weapon);
    ASSERT_TRUE(shown("DailyWatchButton")) << "a kept replay offers Watch";
    const std::size_t before = storeOnDisk();
    const int coinsBefore = sharedVariables().coinScore;

    tapOn("DailyWatchButton");
    ASSERT_TRUE(runUntil([&] { return engine.activeSceneName() == replay.scene; }, 3));
    EXPECT_TRUE(watcher().watching());
    EXPECT_EQ(sharedVariables().weaponSelected, c.weapon) << "the replay's weapon is thrown";
    std::uint64_t taps = 0;
    const bool ended = runUntil(
        [&] {
          if (c.playerTaps && engine.frameCount() % 37 == 0)
            driver.tap({engine.screenWidth() * 0.3f * static_cast<float>(1 + taps++ % 3),
                        engine.screenHeight() * 0.5f});
          return watcher().lastEnd().has_value();
        },
        static_cast<double>(*replay.frames) / 60 + 2);
    ASSERT_TRUE(ended);
    EXPECT_EQ(*watcher().lastEnd(), *replay.claims)
        << "played " << watcher().lastEnd()->score << " " << watcher().lastEnd()->outcome
        << ", claimed " << replay.claims->score << " " << replay.claims->outcome;
    if (c.playerTaps) {
      EXPECT_GT(taps, 5u);
    }

    ASSERT_TRUE(runUntil([&] { return engine.activeSceneName() == "FirstScene"; },
                         ReplayWatcher::kLingerFrames / 60.0 + 2));
    driver.run(30);
    EXPECT_FALSE(watcher().watching());
    EXPECT_FALSE(engine.input().replayOnly());
    EXPECT_EQ(sharedVariables().coinScore, coinsBefore) << "the menu shows the player's coins";
    EXPECT_EQ(storeOnDisk(), before) << "the player's store is untouched";
    EXPECT_EQ(prefs().file().filename(), std::string("watch-") + c.skill + ".sqlite3");
  }
}

TEST_F(DailyReplayWatch, LeavingTheStageEarlyGivesThePlayersStoreBack) {
  const Recording replay = keptReplay("perfect", 5);
  const std::size_t before = storeOnDisk();
  tapOn("DailyWatchButton");
  ASSERT_TRUE(runUntil([&] { return engine.activeSceneName() == replay.scene; }, 3));
  driver.run(90);
  EXPECT_EQ(prefs().file(), fs::path()) << "the stage plays on a store of its own";
  engine.loadSceneAsync("FirstScene");  // as the stage's own menu button does
  ASSERT_TRUE(runUntil([&] { return engine.activeSceneName() == "FirstScene"; }, 3));
  driver.run(30);
  EXPECT_FALSE(watcher().watching());
  EXPECT_FALSE(watcher().lastEnd()) << "it never reached its end";
  EXPECT_EQ(storeOnDisk(), before);
  // The player's taps count again.
  tapOn("DailyButton");
  EXPECT_TRUE(runUntil([&] { return engine.activeSceneName() == replay.scene; }, 3));
  EXPECT_FALSE(watcher().watching());
}

TEST_F(DailyReplayWatch, ExportWritesTheKeptReplayWhereItSaysAndItVerifies) {
  const Recording replay = keptReplay("casual", 8);
  testing::EnvVar documents("XDG_DOCUMENTS_DIR", (dir.path() / "docs").string());
  tapOn("DailyShareButton");
  const fs::path file = dir.path() / "docs" / "skyblade-daily-2027-01-02.replay";
  EXPECT_EQ(text("DailyShareLabel"), "Export");
  EXPECT_EQ(text("DailyNote"), "Replay exported");
  EXPECT_EQ(text("DailyDetail"), file.string());
  std::string error;
  EXPECT_EQ(bytesOf(file), dailyReplayText("2027-01-02", error).value_or("?"));
  const Verdict v = verifyFile(file);
  EXPECT_EQ(v.code, 0) << v.json.dump();
  EXPECT_EQ(v.json["played"]["score"], replay.claims->score);
  EXPECT_EQ(v.json["daily"], "2027-01-02");
}

TEST_F(DailyReplayWatch, NoKeptReplayOffersNoEntries) {
  freshProfile("none");
  launch("FirstScene");
  driver.run(30);
  EXPECT_TRUE(shown("DailyButton"));
  EXPECT_FALSE(shown("DailyWatchButton"));
  EXPECT_FALSE(shown("DailyShareButton"));
}

TEST_F(DailyReplayWatch, WhatIsNoDailyReplayIsRefusedAndChangesNothing) {
  const Recording good = keptReplay("perfect", 5);
  const std::string goodText = formatRecording(good);
  Recording stage = good;
  stage.scene = "Stage3";
  std::string other = goodText;
  other.replace(0, other.find('\n'), "skyblade-replay 9");
  std::string cut = goodText.substr(0, goodText.size() / 2) + "x";
  struct Case {
    const char* what;
    std::string text;
    const char* why;
  };
  const Case cases[] = {
      {"nothing", "", "Not a Skyblade replay"},
      {"a profile file", "{\"version\": 1}\n", "Not a Skyblade replay"},
      {"another version", other, "A replay of another version"},
      {"cut in the middle of a line", cut, "Not a Skyblade replay"},
      {"a stage's replay", formatRecording(stage), "Not a replay of a daily stage"},
      {"too large", goodText + std::string(kMaxDailyReplayBytes, '\n'), "Too large to be a replay"},
  };
  const std::size_t before = storeOnDisk();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    EXPECT_FALSE(replayServices().watch(c.text, c.what, why));
    EXPECT_EQ(why, c.why);
    driver.run(10);
    EXPECT_EQ(engine.activeSceneName(), "FirstScene");
    EXPECT_FALSE(watcher().watching());
    EXPECT_FALSE(engine.input().replayOnly());
  }
  EXPECT_EQ(storeOnDisk(), before);

  // A damaged kept replay, through the menu's Watch: the player is told on screen.
  prefs().setString(dailyReplayKey("2027-01-02"), cut);
  launch("FirstScene");
  driver.run(30);
  tapOn("DailyWatchButton");
  driver.run(10);
  EXPECT_EQ(engine.activeSceneName(), "FirstScene");
  EXPECT_EQ(text("DailyNote"), "Replay not watched");
  EXPECT_EQ(text("DailyDetail"), "Not a Skyblade replay");
  EXPECT_EQ(dailyBest("2027-01-02"), good.claims->score) << "the best stays";
}

}  // namespace
}  // namespace sky
