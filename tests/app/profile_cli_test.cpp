// --export-profile, --import-profile and --restore-profile through the program itself: their exit
// statuses, and an import killed before any of its writes leaves the old profile or the new one,
// whole, once the next start has run.
#include <gtest/gtest.h>

#include <fstream>

#include "app/app.h"
#include "level_fixture.h"
#include "platform/data/data_dir.h"
#include "platform/data/prefs.h"
#include "platform/testing/killed_child.h"
#include "platform/testing/temp_dir.h"
#include "profile/player_data.h"
#include "profile/pref_keys.h"
#include "profile/profile_transfer.h"
#include "profile/saved_run.h"
#include "profile/shared_variables.h"
#include "profile/weapon_catalogue.h"

namespace sky {
namespace {

int run(std::vector<std::string> args) {
  args.insert(args.begin(), "--quiet");
  return runApp(args);
}

// A profile of its own in `dir`: `coins` coins, weapon `weapon` owned, a run at `stage`.
void makeProfile(const std::filesystem::path& dir, int coins, int weapon, int stage) {
  auto store = Prefs::open(dir / "prefs.sqlite3");
  store->setInt(pref_keys::kCoinScore, coins);
  store->apply(savedRunChanges(SavedRun{stage, stage * 100, false, 0, false, 1}));
  std::vector<bool> items(weaponCount(), false);
  items[0] = items[static_cast<std::size_t>(weapon)] = true;
  ASSERT_TRUE(savePlayerItems(dir / "playerInfo.dat", items));
}

// The profile of `dir` as the next start of the game reads it.
ProfileSnapshot startOn(const std::filesystem::path& dir) {
  setPersistentDataPath(dir);
  setPrefs(Prefs::open(dir / "prefs.sqlite3"));
  useProfile();
  sharedVariables().Load();
  ProfileSnapshot s = captureProfile(sharedVariables().playerItems);
  s.oldDateTime.reset();
  return s;
}

TEST(ProfileCommandLine, ExitStatusesSayWhatHappened) {
  testing::TempDir home;
  makeProfile(home / "a", 40, 3, 2);
  const std::string file = (home / "p.json").string();
  { std::ofstream(home / "bad.json") << "{}"; }
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
  };
  const std::string a = (home / "a").string(), b = (home / "b").string();
  for (const Case& c : {
           Case{"restore with no import before", {"--data-dir", b, "--restore-profile"}, 2},
           Case{"export", {"--data-dir", a, "--export-profile", file}, 0},
           Case{"a bad file",
                {"--data-dir", b, "--import-profile", (home / "bad.json").string()},
                2},
           Case{"a missing file",
                {"--data-dir", b, "--import-profile", (home / "none").string()},
                2},
           Case{"import", {"--data-dir", b, "--import-profile", file}, 0},
           Case{"restore", {"--data-dir", b, "--restore-profile"}, 0},
           Case{"two at once", {"--export-profile", file, "--restore-profile"}, 2},
           Case{"no file named", {"--import-profile"}, 2},
       }) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run(c.args), c.status);
  }
}

TEST(ProfileCommandLine, AnImportKilledBeforeAnyWriteLeavesOneWholeProfile) {
  testing::TempDir home;
  makeProfile(home / "from", 900, 5, 7);
  ASSERT_EQ(
      run({"--data-dir", (home / "from").string(), "--export-profile", (home / "p.json").string()}),
      0);
  const ProfileSnapshot imported = startOn(home / "from");
  auto importInChild = [&](const std::filesystem::path& dir, std::uint64_t step) {
    return testing::runKilledAtStep(
        step, [&] { return 0; },
        [&] {
          return run({"--data-dir", dir.string(), "--import-profile", (home / "p.json").string()});
        });
  };
  makeProfile(home / "whole", 12, 2, 3);
  const ProfileSnapshot own = startOn(home / "whole");
  const auto whole = importInChild(home / "whole", 0);
  ASSERT_TRUE(whole.has_value() && whole->ok);
  ASSERT_EQ(startOn(home / "whole"), imported);
  int oldOnes = 0, newOnes = 0;
  for (std::uint64_t step = 1; step <= whole->steps; ++step) {
    SCOPED_TRACE("killed before write " + std::to_string(step));
    const auto dir = home / ("kill-" + std::to_string(step));
    makeProfile(dir, 12, 2, 3);
    EXPECT_FALSE(importInChild(dir, step).has_value()) << "the import got past its writes";
    const ProfileSnapshot after = startOn(dir);
    EXPECT_TRUE(after == own || after == imported);
    (after == own ? oldOnes : newOnes) += 1;
  }
  EXPECT_GT(oldOnes, 0);
  EXPECT_GT(newOnes, 0);
  std::printf("[ kills    ] %d kills during an import: %d found the old profile, %d the new one\n",
              oldOnes + newOnes, oldOnes, newOnes);
}

}  // namespace
}  // namespace sky
