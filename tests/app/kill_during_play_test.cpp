// A kill at any write of the store during play loses no stored coin and never breaks the store:
// the real game, headless with the autoplayer, in a child process that kills itself at a chosen
// write step. CI runs a few kills; scripts/crash_test.sh runs many (SKYBLADE_PLAY_KILLS).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>

#include "app/app.h"
#include "platform/data/prefs.h"
#include "platform/data/storage_faults.h"
#include "platform/testing/killed_child.h"
#include "platform/testing/temp_dir.h"
#include "profile/pref_keys.h"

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

TEST(KillDuringPlayTest, AKillAtAnyWriteNeverLowersTheStoredCoinsOrBreaksTheStore) {
  const char* env = std::getenv("SKYBLADE_PLAY_KILLS");
  const int rounds = env ? std::atoi(env) : 4;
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

}  // namespace
}  // namespace sky
