// Real permission changes, made by an ordinary user (see runUnprivileged): a read-only episode
// must leave nothing behind that keeps the store unwritable once the player fixes the rights.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/data/prefs.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/unprivileged.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

std::string sideFileModes(const fs::path& file) {
  std::string out;
  for (const char* side : {"-wal", "-shm"}) {
    struct stat st {};
    fs::path p = file;
    p += side;
    out += std::string(side) + "=";
    char mode[8] = "none";
    if (::stat(p.c_str(), &st) == 0) std::snprintf(mode, sizeof mode, "%o", st.st_mode & 0777);
    out += mode;
    out += " ";
  }
  return out;
}

TEST(PrefsPermissionsTest, TheFirstStartAfterARecoveredReadOnlyStoreWritesWhatItEarns) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite3";
  const std::string failed = testing::runUnprivileged(dir.path(), [&]() -> std::string {
    {
      auto p = Prefs::open(file);
      if (!p->setInt("coinScore", 100)) return "the first store cannot be written";
    }
    if (::chmod(file.c_str(), 0444) != 0) return "chmod 0444 failed";
    {
      auto p = Prefs::open(file);  // the read-only episode: a run that earns coins it cannot keep
      if (p->getInt("coinScore", 0) != 100) return "the read-only store was not read";
      if (p->setInt("coinScore", 150)) return "a read-only store took a write";
    }
    if (::chmod(file.c_str(), 0644) != 0) return "chmod 0644 failed";
    {
      auto p = Prefs::open(file);  // the player fixed the rights: this run's coins are kept
      if (!p->setInt("coinScore", 244))
        return "the first start after the fix could not write (side files " + sideFileModes(file) +
               ")";
    }
    const int stored = Prefs::open(file)->getInt("coinScore", 0);
    if (stored != 244) return "the store holds " + std::to_string(stored) + " coins, not 244";
    return "";
  });
  EXPECT_EQ(failed, "");
}

// The rights fixed while the game still runs: its next change writes everything kept meanwhile.
TEST(PrefsPermissionsTest, RightsFixedDuringARunAreUsedByItsNextChange) {
  TempDir dir;
  const fs::path file = dir / "prefs.sqlite3";
  const std::string failed = testing::runUnprivileged(dir.path(), [&]() -> std::string {
    if (!Prefs::open(file)->setInt("coinScore", 100)) return "the first store cannot be written";
    if (::chmod(file.c_str(), 0444) != 0) return "chmod 0444 failed";
    auto p = Prefs::open(file);
    if (p->setInt("coinScore", 150)) return "a read-only store took a write";
    if (::chmod(file.c_str(), 0644) != 0) return "chmod 0644 failed";
    if (!p->setInt("bestStage", 3))
      return "the change after the fix could not write (side files " + sideFileModes(file) + ")";
    p.reset();
    auto again = Prefs::open(file);
    if (again->getInt("coinScore", 0) != 150 || again->getInt("bestStage", 0) != 3)
      return "the store lost what was kept while it was read-only";
    return "";
  });
  EXPECT_EQ(failed, "");
}

}  // namespace
}  // namespace sky
