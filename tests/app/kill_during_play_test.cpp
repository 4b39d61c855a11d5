// A kill at any write of the store during play loses no stored coin and never breaks the store,
// and the next start continues the run where its stage began: the real game, headless with the
// autoplayer, in a child process that kills itself at a chosen write step. CI runs a few kills;
// scripts/crash_test.sh runs many (SKYBLADE_PLAY_KILLS).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>

#include "app/app.h"
#include "game_fixture.h"
#include "level_fixture.h"
#include "platform/data/prefs.h"
#include "platform/data/storage_faults.h"
#include "platform/testing/killed_child.h"
#include "platform/testing/temp_dir.h"
#include "profile/pref_keys.h"
#include "profile/saved_run.h"

namespace sky {
namespace {

// Plays Stage1 in a child, killed just before write `step` of the session (0: never). Returns the
// writes of a session that ran to its end; nullopt when it was killed.
std::optional<std::uint64_t> playInChild(const std::filesystem::path& dir, std::uint64_t step) {
  const auto run = testing::runKilledAtStep(
      step, [] { return 0; },
      [&] {
        return runApp({"--headless", "--quiet", "--assets", SKY_ASSET_DIR, "--scene", "Stage1",
                       "--autoplay", "--seed", "1", "--frames", "1500", "--data-dir",
                       dir.string()});
      });
  if (!run) return std::nullopt;
  EXPECT_TRUE(run->ok) << run->status;
  return run->steps;
}

int killRounds() {
  const char* env = std::getenv("SKYBLADE_PLAY_KILLS");
  return env ? std::atoi(env) : 4;
}

TEST(KillDuringPlayTest, AKillAtAnyWriteNeverLowersTheStoredCoinsOrBreaksTheStore) {
  const int rounds = killRounds();
  testing::TempDir dir;
  const auto steps = playInChild(dir.path(), 0);
  ASSERT_TRUE(steps.has_value());
  ASSERT_GT(*steps, 10u) << "a played stage stores its coins as they come";
  int coins = Prefs::open(dir / "prefs.sqlite3")->getInt(pref_keys::kCoinScore, -1);
  ASSERT_GT(coins, 0);
  std::mt19937 rng(11);
  std::uniform_int_distribution<std::uint64_t> pick(1, *steps);
  int kills = 0;
  for (int round = 0; round < rounds; ++round) {
    const std::uint64_t step = pick(rng);
    SCOPED_TRACE("round " + std::to_string(round) + ", killed before write " +
                 std::to_string(step));
    kills += playInChild(dir.path(), step).has_value() ? 0 : 1;
    auto store = Prefs::open(dir / "prefs.sqlite3");
    EXPECT_EQ(store->integrityCheck(), "ok");
    const int now = store->getInt(pref_keys::kCoinScore, -1);
    EXPECT_GE(now, coins);
    coins = now;
  }
  EXPECT_GE(kills, rounds / 2);
  std::printf("[ kills    ] %d kills during play, the stored coins went %s\n", kills,
              ::testing::Test::HasFailure() ? "wrong" : "only up");
}

class KillDuringPlayResume : public testing::GameFixture {
 protected:
  // The menu of the next start on the killed game's folder, in this process.
  void startOn(const std::filesystem::path& folder) {
    setPersistentDataPath(folder);
    setPrefs(Prefs::open(folder / "prefs.sqlite3"));
    useProfile();
    useLevel();
    launch("FirstScene");
  }
};

TEST_F(KillDuringPlayResume, TheNextStartContinuesTheKilledStageWithItsScoreAndCoins) {
  const int rounds = killRounds();
  std::uint64_t steps = 0;
  {
    testing::TempDir whole;
    const auto taken = playInChild(whole.path(), 0);
    ASSERT_TRUE(taken.has_value());
    steps = *taken;
  }
  std::mt19937 rng(23);
  std::uniform_int_distribution<std::uint64_t> pick(1, steps);
  int resumed = 0;
  for (int round = 0; round < rounds; ++round) {
    const std::uint64_t step = pick(rng);
    SCOPED_TRACE("round " + std::to_string(round) + ", killed before write " +
                 std::to_string(step));
    testing::TempDir folder;
    playInChild(folder.path(), step);
    std::optional<SavedRun> run;
    int coins = 0;
    {
      auto store = Prefs::open(folder / "prefs.sqlite3");
      run = readSavedRun(*store);
      coins = store->getInt(pref_keys::kCoinScore, 0);
    }
    useAds(AdsMode::NeverReady);
    startOn(folder.path());
    if (!run) {
      EXPECT_FALSE(shown("ContinueButton")) << "killed before its stage began: nothing to continue";
      continue;
    }
    ++resumed;
    const std::string stage = "Stage" + std::to_string(run->stage);
    EXPECT_EQ(text("ContinueLabel"), "CONTINUE Stage " + std::to_string(run->stage));
    tapOn("ContinueButton");
    ASSERT_TRUE(runUntil([&] { return engine.activeSceneName() == stage && controller(); }, 3));
    driver.run(1);
    EXPECT_EQ(levelState().currentScore(), run->score);
    EXPECT_EQ(levelState().batCoins(), run->coins);
    EXPECT_EQ(levelState().gotChance(), run->continueUsed);
    EXPECT_EQ(levelState().correctHits(), run->correctHits);
    EXPECT_EQ(sharedVariables().coinScore, coins);

    // Lost after the resume: the interrupted attempt's coins go back as well.
    GameManager* g = controller();
    ASSERT_TRUE(runUntil([&] { return !g->stopKnifeHit && g->maxBats > 0; }, 10));
    setLevelField(&LevelFields::currentKnifeCount, 0);
    ASSERT_TRUE(runUntil([&] { return shown("RestartButton"); }, 20));
    driver.runSeconds(2);
    EXPECT_EQ(prefs().getInt(pref_keys::kCoinScore, -1), std::max(0, coins - run->coins));
    EXPECT_FALSE(readSavedRun(prefs()).has_value());
  }
  EXPECT_GE(resumed, rounds / 2);
  std::printf("[ kills    ] %d kills during play, %d runs continued %s\n", rounds, resumed,
              ::testing::Test::HasFailure() ? "WRONGLY" : "with their score and coins");
}

}  // namespace
}  // namespace sky
