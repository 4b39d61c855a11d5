#include "platform/data/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/data/storage_faults.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/temp_dir.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using testing::LogCapture;
using testing::TempDir;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// The same behaviour is expected of the file store and the in-memory one.
class PrefsValuesTest : public ::testing::TestWithParam<bool> {
 protected:
  std::unique_ptr<Prefs> make() {
    return GetParam() ? Prefs::open(dir_ / "prefs.sqlite3") : Prefs::inMemory();
  }
  TempDir dir_;
};

TEST_P(PrefsValuesTest, AbsentKeysGiveTheDefault) {
  auto p = make();
  EXPECT_EQ(p->getInt("coinScore", 7), 7);
  EXPECT_EQ(p->getString("oldDateTime", "dflt"), "dflt");
  EXPECT_FALSE(p->hasKey("coinScore"));
}

TEST_P(PrefsValuesTest, ValuesRoundTripAndOverwrite) {
  auto p = make();
  p->setInt("coinScore", 500);
  p->setInt("coinScore", -3);
  p->setInt("min", INT_MIN);
  p->setInt("max", INT_MAX);
  p->setString("oldDateTime", "-8586363844854775808");
  p->setString("empty", "");
  p->setString("nul", std::string_view("a\0b", 3));
  EXPECT_EQ(p->getInt("coinScore", 0), -3);
  EXPECT_EQ(p->getInt("min", 0), INT_MIN);
  EXPECT_EQ(p->getInt("max", 0), INT_MAX);
  EXPECT_EQ(p->getString("oldDateTime", ""), "-8586363844854775808");
  EXPECT_EQ(p->getString("empty", "dflt"), "");
  EXPECT_EQ(p->getString("nul", ""), std::string("a\0b", 3));
  EXPECT_TRUE(p->hasKey("empty"));
}

TEST_P(PrefsValuesTest, AValueOfTheOtherTypeReadsAsTheDefault) {
  auto p = make();
  p->setString("digits", "123");  // must not be converted to an int
  p->setInt("number", 5);
  EXPECT_EQ(p->getInt("digits", -1), -1);
  EXPECT_EQ(p->getString("number", "dflt"), "dflt");
  // A key changes type when set with the other type.
  p->setInt("digits", 9);
  EXPECT_EQ(p->getInt("digits", -1), 9);
}

TEST_P(PrefsValuesTest, KeysAreDataNotSql) {
  auto p = make();
  const std::string nasty = "x'); DROP TABLE prefs; --";
  p->setInt(nasty, 1);
  p->setInt("other", 2);
  EXPECT_EQ(p->getInt(nasty, 0), 1);
  EXPECT_EQ(p->getInt("other", 0), 2);
  EXPECT_FALSE(p->hasKey("x"));
}

INSTANTIATE_TEST_SUITE_P(FileAndMemory, PrefsValuesTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

TEST(PrefsFileTest, ReopenedStoreHasTheValuesAndLogsNothing) {
  TempDir dir;
  const auto file = dir / "sub" / "prefs.sqlite3";  // the folder is created too
  {
    auto p = Prefs::open(file);
    p->setInt("bestStage", 12);
    p->setString("oldDateTime", "637008192000000000");
  }
  LogCapture log;
  auto p = Prefs::open(file);
  EXPECT_EQ(p->getInt("bestStage", 1), 12);
  EXPECT_EQ(p->getString("oldDateTime", ""), "637008192000000000");
  EXPECT_TRUE(log.lines().empty()) << log.dump();
}

TEST(PrefsFileTest, CheckpointEmptiesTheLogAndKeepsTheValues) {
  TempDir dir;
  const auto file = dir / "prefs.sqlite3";
  auto p = Prefs::open(file);
  for (int i = 0; i < 20; ++i) p->setInt("coinScore", i);
  fs::path wal = file;
  wal += "-wal";
  ASSERT_GT(fs::file_size(wal), 0u);
  p->checkpoint();
  EXPECT_EQ(fs::file_size(wal), 0u);
  EXPECT_EQ(p->getInt("coinScore", -1), 19);
  p.reset();
  EXPECT_EQ(Prefs::open(file)->getInt("coinScore", -1), 19);
}

// Making a store asks the disk for no sync (there is nothing in it to keep yet), and neither does
// opening one; its changes are then synced when the log is folded in, as always.
TEST(PrefsFileTest, OpeningOrMakingAStoreSyncsNothingAndItsChangesAreSyncedLater) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> before;
  };
  const Case cases[] = {
      {"no file", [](const fs::path&) {}},
      {"an empty file", [](const fs::path& f) { writeFile(f, ""); }},
      {"a store with a value", [](const fs::path& f) { Prefs::open(f)->setInt("bestStage", 3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const auto file = dir / "prefs.sqlite3";
    c.before(file);
    // The count is the process's: a store of an earlier test folding its log in would add to it.
    prefs().waitForBackgroundCheckpoints();
    const std::uint64_t syncs = storageSyncs();
    auto p = Prefs::open(file);
    EXPECT_EQ(storageSyncs(), syncs);
    ASSERT_TRUE(p->setInt("coinScore", 7));
    p->checkpoint();
    EXPECT_GT(storageSyncs(), syncs);  // not left without syncs
    p.reset();
    auto again = Prefs::open(file);
    EXPECT_EQ(again->getInt("coinScore", 0), 7);
    EXPECT_EQ(again->integrityCheck(), "ok");
  }
}

// No set folds the log in itself: a worker does, once the log is long, and the log then starts
// over instead of growing without end.
TEST(PrefsFileTest, ALongLogIsFoldedInByAWorkerAndStartsOver) {
  TempDir dir;
  const auto file = dir / "prefs.sqlite3";
  auto p = Prefs::open(file);
  fs::path wal = file;
  wal += "-wal";
  const std::string big(3000, 'x');  // about a page of log per set
  std::uintmax_t largest = 0;
  for (int i = 0; i < 4 * Prefs::kBackgroundCheckpointPages; ++i) {
    p->setString("key" + std::to_string(i % 50), big + std::to_string(i));
    p->waitForBackgroundCheckpoints();  // the worker's pass is done before the next set
    largest = std::max(largest, fs::file_size(wal));
  }
  EXPECT_GE(p->waitForBackgroundCheckpoints(), 2);
  // Left alone, the log would hold every one of those sets (over 1000 pages).
  EXPECT_LT(largest, static_cast<std::uintmax_t>(2 * Prefs::kBackgroundCheckpointPages) * 4200u);
  p.reset();
  auto again = Prefs::open(file);
  const int last = 4 * Prefs::kBackgroundCheckpointPages - 1;
  EXPECT_EQ(again->getString("key" + std::to_string(last % 50), ""), big + std::to_string(last));
}

struct DamageCase {
  const char* name;
  std::function<void(const fs::path&)> damage;  // spoils the store at this path
};

TEST(PrefsFileTest, DamagedStoreIsMovedAsideAndAFreshOneStarts) {
  const DamageCase cases[] = {
      {"garbage",
       [](const fs::path& f) {
         writeFile(f, std::string(5000, 'x'));
         fs::path wal = f;
         wal += "-wal";
         writeFile(wal, "not a log either");
       }},
      {"header overwritten",
       [](const fs::path& f) {
         std::string bytes = readFile(f);
         bytes.replace(0, 16, "0123456789abcdef");
         writeFile(f, bytes);
       }},
      {"pages overwritten",
       [](const fs::path& f) {
         std::string bytes = readFile(f);
         for (std::size_t i = 100; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
         writeFile(f, bytes);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto file = dir / "prefs.sqlite3";
    {
      auto p = Prefs::open(file);
      for (int i = 0; i < 50; ++i) p->setInt("key" + std::to_string(i), i);
    }
    c.damage(file);
    const std::string damaged = readFile(file);

    std::unique_ptr<Prefs> p;
    {
      LogCapture log;
      p = Prefs::open(file);
      ASSERT_EQ(log.lines().size(), 1u) << log.dump();
      EXPECT_EQ(log.count(LogLevel::Error, {file.string(), "moved it to"}), 1) << log.dump();
    }
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      const auto name = entry.path().filename().string();
      if (name.find(".damaged-") != std::string::npos && name.find("-wal") == std::string::npos &&
          name.find("-shm") == std::string::npos) {
        aside.push_back(entry.path());
      }
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(aside[0]), damaged);
    if (std::string(c.name) == "garbage") {
      fs::path wal = aside[0];
      wal += "-wal";
      EXPECT_EQ(readFile(wal), "not a log either");
    }

    // The fresh store starts on defaults, works, and opens cleanly next time.
    EXPECT_FALSE(p->hasKey("key1"));
    p->setInt("coinScore", 42);
    p.reset();
    LogCapture log;
    EXPECT_EQ(Prefs::open(file)->getInt("coinScore", 0), 42);
    EXPECT_TRUE(log.lines().empty()) << log.dump();
  }
}

// Reads exactly n bytes unless the writer is gone; returns false at end of file.
bool readAll(int fd, void* out, std::size_t n) {
  auto* p = static_cast<char*>(out);
  while (n > 0) {
    const ssize_t got = read(fd, p, n);
    if (got <= 0) return false;
    p += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

TEST(PrefsFileTest, EveryReturnedSetSurvivesAKill) {
  TempDir dir;
  const auto file = dir / "prefs.sqlite3";
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    auto p = Prefs::open(file);
    for (int i = 0;; ++i) {  // runs until killed
      if (i % 2 == 0) {
        p->setInt("int" + std::to_string(i), i * 7);
      } else {
        p->setString("str" + std::to_string(i), "v" + std::to_string(i));
      }
      if (write(fds[1], &i, sizeof i) != sizeof i) _exit(1);
    }
  }
  close(fds[1]);
  std::vector<int> reported;
  int i = 0;
  while (reported.size() < 3000 && readAll(fds[0], &i, sizeof i)) reported.push_back(i);
  kill(child, SIGKILL);
  while (readAll(fds[0], &i, sizeof i)) reported.push_back(i);  // sets that returned meanwhile
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended early";
  ASSERT_GE(reported.size(), 3000u);

  LogCapture log;
  auto p = Prefs::open(file);
  EXPECT_TRUE(log.lines().empty()) << log.dump();
  int missing = 0;
  for (int n : reported) {
    const bool ok = n % 2 == 0
                        ? p->getInt("int" + std::to_string(n), -1) == n * 7
                        : p->getString("str" + std::to_string(n), "") == "v" + std::to_string(n);
    missing += ok ? 0 : 1;
  }
  EXPECT_EQ(missing, 0) << "of " << reported.size() << " reported sets";
}

TEST(PrefsGlobalTest, ProcessStoreCanBeReplaced) {
  auto fresh = Prefs::inMemory();
  fresh->setInt("coinScore", 9);
  setPrefs(std::move(fresh));
  EXPECT_EQ(prefs().getInt("coinScore", 0), 9);
  setPrefs(nullptr);  // back to an empty in-memory store
  EXPECT_EQ(prefs().getInt("coinScore", 0), 0);
  EXPECT_TRUE(prefs().file().empty());
}

}  // namespace
}  // namespace sky
