// Storage faults never cost the stored profile: the store is kept, read, and written again as
// soon as the disk lets it.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "platform/data/prefs.h"
#include "platform/data/storage_faults.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/temp_dir.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using testing::LogCapture;
using testing::TempDir;

// Declared first in a test, so it is destroyed last, even after a skip or a failed assertion. The
// fault settings outlive a test, so one left on would hit the tests after it.
struct FaultsOff {
  ~FaultsOff() { storageFaults() = {}; }
};

// Matches the mark anywhere in the name, so a -wal or -shm file moved along with the store counts
// too.
bool anyMovedAside(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".damaged-") != std::string::npos) return true;
  return false;
}

// A store holding a small profile, closed cleanly.
void makeStore(const fs::path& file) {
  auto p = Prefs::open(file);
  p->setInt("coinScore", 1234);
  p->setInt("bestStage", 7);
  p->setString("oldDateTime", "637008192000000000");
}

struct FaultCase {
  const char* name;
  // An errno value handed to failWith, where 0 means no fault.
  int err;
  bool atLaunch;  // the fault is there when the store opens, or comes during play
};

class PrefsFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(PrefsFaultTest, TheStoreIsKeptReadAndWrittenThroughOnceTheDiskAllows) {
  const FaultCase& c = GetParam();
  FaultsOff off;
  TempDir dir;
  const auto file = dir / "prefs.sqlite3";
  makeStore(file);

  LogCapture log;
  std::unique_ptr<Prefs> p;
  // At launch, the open itself meets the fault. Otherwise the open succeeds and the fault only
  // begins below, before the first set.
  if (c.atLaunch) storageFaults().failWith = c.err;
  p = Prefs::open(file);
  storageFaults().failWith = c.err;
  EXPECT_FALSE(anyMovedAside(dir.path()));
  EXPECT_EQ(p->getInt("coinScore", 0), 1234);
  EXPECT_EQ(p->getInt("bestStage", 1), 7);

  // Earnings while the disk refuses: kept in memory, read back, reported once.
  for (int coins = 1235; coins <= 1240; ++coins) EXPECT_FALSE(p->setInt("coinScore", coins));
  // The seventh refused set in a row, after six for coinScore (1235 to 1240). All seven belong to
  // one episode, hence the single error expected below.
  EXPECT_FALSE(p->setString("oldDateTime", "1"));
  EXPECT_FALSE(p->allWritten());
  // The file still holds 1234, so this value can only come from the changes kept in memory, where
  // the newest value per key wins.
  EXPECT_EQ(p->getInt("coinScore", 0), 1240);
  EXPECT_EQ(p->getString("oldDateTime", ""), "1");
  EXPECT_EQ(log.count(LogLevel::Error, {file.string(), "cannot be written"}), 1) << log.dump();

  // The disk is back: the next change writes everything kept meanwhile.
  storageFaults().failWith = 0;
  // Setting an unrelated key is enough: coinScore 1240 and oldDateTime "1" go to the file together
  // with bestScore 99.
  EXPECT_TRUE(p->setInt("bestScore", 99));
  EXPECT_TRUE(p->allWritten());
  EXPECT_EQ(log.count(LogLevel::Info, {file.string(), "written again"}), 1) << log.dump();
  // Closed first, so that the values checked next come from the file and not from this store's
  // memory.
  p.reset();

  auto again = Prefs::open(file);
  EXPECT_EQ(again->getInt("coinScore", 0), 1240);
  EXPECT_EQ(again->getInt("bestStage", 1), 7);
  EXPECT_EQ(again->getInt("bestScore", 0), 99);
  EXPECT_EQ(again->getString("oldDateTime", ""), "1");
  EXPECT_EQ(again->integrityCheck(), "ok");
}

// The last argument makes the case name part of the test name, so names must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Faults, PrefsFaultTest,
                         ::testing::Values(FaultCase{"FullDiskAtLaunch", ENOSPC, true},
                                           FaultCase{"FullDiskDuringPlay", ENOSPC, false},
                                           FaultCase{"IoErrorAtLaunch", EIO, true},
                                           FaultCase{"IoErrorDuringPlay", EIO, false},
                                           FaultCase{"ReadOnlyAtLaunch", EROFS, true},
                                           FaultCase{"NoPermissionAtLaunch", EACCES, true}),
                         [](const auto& info) { return info.param.name; });

TEST(PrefsFaultTest, AStoreThatCannotBeCreatedKeepsChangesUntilItCan) {
  FaultsOff off;
  TempDir dir;
  const auto file = dir / "prefs.sqlite3";
  // Set before the first open, so there is no file yet to read or to fall back on.
  storageFaults().failWith = EROFS;
  LogCapture log;
  auto p = Prefs::open(file);
  EXPECT_FALSE(p->setInt("coinScore", 40));
  EXPECT_EQ(p->getInt("coinScore", 0), 40);
  storageFaults().failWith = 0;
  // This set has to create the store as well as write to it. 41 replaces the 40 kept for the same
  // key.
  EXPECT_TRUE(p->setInt("coinScore", 41));
  p.reset();
  EXPECT_EQ(Prefs::open(file)->getInt("coinScore", 0), 41);
  EXPECT_EQ(log.count(LogLevel::Error, {"cannot be written"}), 1) << log.dump();
}

// A new store becomes a WAL store without ever writing a rollback journal: it opens, and keeps
// what is set, on a disk where a journal could not be written.
TEST(PrefsFaultTest, ANewStoreNeedsNoRollbackJournal) {
  FaultsOff off;
  TempDir dir;
  const auto file = dir / "prefs.sqlite3";
  storageFaults().failWith = EIO;
  // Limits the fault to the rollback journal, which SQLite names by adding -journal to the file
  // name. The -wal file does not match, so sets still go through.
  storageFaults().pathPart = "-journal";
  LogCapture log;
  auto p = Prefs::open(file);
  EXPECT_TRUE(p->setInt("coinScore", 12));
  EXPECT_TRUE(p->allWritten());
  p.reset();
  storageFaults() = {};
  EXPECT_EQ(Prefs::open(file)->getInt("coinScore", 0), 12);
  EXPECT_TRUE(log.lines().empty()) << log.dump();
}

// Real read-only files and folders. Root ignores permission bits, so as root the store is made
// read-only by a read-only bind mount instead.
class ReadOnly {
 public:
  explicit ReadOnly(const fs::path& target) : target_(target) {
    if (geteuid() == 0) {
      // Linux ignores the read-only flag on the call that makes a bind mount, so a second call
      // remounts it with MS_RDONLY. The target is mounted onto itself and keeps its path.
      mounted_ =
          mount(target.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
          mount(nullptr, target.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
      ok_ = mounted_;
    } else {
      struct stat st {};
      ok_ = stat(target.c_str(), &st) == 0;
      // Keeps the permission bits and drops the file type, giving the mode that the destructor
      // puts back.
      mode_ = st.st_mode & 07777;
      // A folder keeps its execute bits (0555), without which the files in it could not be reached
      // at all.
      ok_ = ok_ && chmod(target.c_str(), S_ISDIR(st.st_mode) ? 0555 : 0444) == 0;
    }
  }
  ~ReadOnly() {
    if (mounted_) {
      umount2(target_.c_str(), MNT_DETACH);
    } else if (ok_) {
      chmod(target_.c_str(), mode_);
    }
  }
  bool ok() const { return ok_; }

 private:
  fs::path target_;
  bool mounted_ = false;
  bool ok_ = false;
  mode_t mode_ = 0;
};

TEST(PrefsReadOnlyTest, AReadOnlyStoreOrFolderIsReadNotReplaced) {
  for (const bool wholeFolder : {false, true}) {
    SCOPED_TRACE(wholeFolder ? "read-only folder" : "read-only store in a writable folder");
    TempDir dir;
    const auto file = dir / "prefs.sqlite3";
    makeStore(file);
    const auto sizeBefore = fs::file_size(file);
    std::vector<fs::path> before;
    for (const auto& e : fs::directory_iterator(dir.path())) before.push_back(e.path());
    LogCapture log;
    {
      // Declared before p, so p closes while the target is still read-only and the kept 1300 never
      // reaches the file. That is why 1234 is expected after the block.
      ReadOnly ro(wholeFolder ? dir.path() : file);
      if (!ro.ok()) GTEST_SKIP() << "cannot make " << file << " read-only here";
      auto p = Prefs::open(file);
      EXPECT_EQ(p->getInt("coinScore", 0), 1234);
      EXPECT_EQ(p->getString("oldDateTime", ""), "637008192000000000");
      EXPECT_FALSE(p->setInt("coinScore", 1300));
      EXPECT_EQ(p->getInt("coinScore", 0), 1300);
    }
    EXPECT_EQ(log.count(LogLevel::Error, {file.string(), "cannot be written"}), 1) << log.dump();
    EXPECT_FALSE(anyMovedAside(dir.path()));
    EXPECT_EQ(fs::file_size(file), sizeBefore);
    EXPECT_EQ(Prefs::open(file)->getInt("coinScore", 0), 1234);
  }
}

// A real full file system: a small tmpfs, which only root may mount.
class TinyDisk {
 public:
  TinyDisk() {
    if (geteuid() != 0) return;
    mounted_ = mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, "size=512k") == 0;
  }
  ~TinyDisk() {
    // Runs before dir_ is destroyed, so the folder is no longer a mount point when its own cleanup
    // comes.
    if (mounted_) umount2(dir_.path().c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  fs::path operator/(const char* name) const { return dir_ / name; }
  /// Fills every free byte with one file.
  void fill() {
    std::ofstream out(dir_ / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
    out.close();
    // The block loop ends at the first failed write, which can leave less than a block free.
    // Writing single bytes uses up that rest.
    std::ofstream tail(dir_ / "filler-tail", std::ios::binary);
    while (tail.put('x')) {
    }
  }
  void release() {
    fs::remove(dir_ / "filler");
    fs::remove(dir_ / "filler-tail");
  }

 private:
  TempDir dir_;
  bool mounted_ = false;
};

TEST(PrefsFullDiskTest, AfterAFullDiskTheProfileIsWhatItWasPlusWhatWasEarned) {
  TinyDisk disk;
  if (!disk.mounted()) GTEST_SKIP() << "a full-disk test needs root to mount a small tmpfs";
  const auto file = disk / "prefs.sqlite3";
  makeStore(file);
  disk.fill();

  LogCapture log;
  auto p = Prefs::open(file);  // a launch on the full disk
  EXPECT_EQ(p->getInt("coinScore", 0), 1234);
  EXPECT_EQ(p->getInt("bestStage", 1), 7);
  int coins = 1234;
  // Results are not checked: on a real disk a set may still find room. Only the value read back is
  // certain, 1234 + 30 = 1264.
  for (int i = 0; i < 30; ++i) p->setInt("coinScore", ++coins);
  p->setInt("bestStage", 8);
  EXPECT_EQ(p->getInt("coinScore", 0), 1264);
  for (const auto& e : fs::directory_iterator(file.parent_path()))
    EXPECT_EQ(e.path().filename().string().find(".damaged-"), std::string::npos) << e.path();

  disk.release();
  // Brings coinScore to 1265 and must also carry over bestStage 8 if that was still only in
  // memory.
  EXPECT_TRUE(p->setInt("coinScore", ++coins));
  p.reset();
  auto again = Prefs::open(file);
  EXPECT_EQ(again->getInt("coinScore", 0), 1265);
  EXPECT_EQ(again->getInt("bestStage", 1), 8);
  EXPECT_EQ(again->getString("oldDateTime", ""), "637008192000000000");
  EXPECT_EQ(again->integrityCheck(), "ok");
  // At most one, not exactly one, since no set is required to fail here.
  EXPECT_LE(log.count(LogLevel::Error, {"cannot be written"}), 1) << log.dump();
}

}  // namespace
}  // namespace sky
