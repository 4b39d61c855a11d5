/*
 * Saves and loads weapon flags against real files in a temporary folder, then compares the items
 * in memory, the bytes on disk and the log lines. Unusable or odd-length files are written
 * straight to disk, past the save code, before a load runs. Expected bytes come from the same
 * encoder that saving uses, so the tests pin which flags land in which file rather than the byte
 * layout. Table-driven tests open a new log capture per case, so their counts start afresh.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testing/log_capture.h"
#include "platform/testing/temp_dir.h"
#include "profile/player_data.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Each index must be below `count`, since the write is unchecked. The default of 10 is the length
// a load fits its result to.
std::vector<bool> owned(std::initializer_list<std::size_t> indices, std::size_t count = 10) {
  std::vector<bool> items(count, false);
  for (auto i : indices) items[i] = true;
  return items;
}

// A file that cannot be opened reads as no bytes.
Bytes readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream closes on return, so a load that follows sees the whole content.
void writeFile(const fs::path& p, const Bytes& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

Bytes encoded(const std::vector<bool>& items) {
  return encodePlayerData(items, kPlayerDataLibraryName);
}

class PlayerItemsFileTest : public ::testing::Test {
 protected:
  fs::path file() const { return dir_ / "playerInfo.dat"; }
  // Must stay the name of file() plus the suffix that saving appends for its backup.
  fs::path backup() const { return dir_ / "playerInfo.dat.bak"; }
  testing::TempDir dir_;
  testing::LogCapture log_;
};

// Weapon 5 is there to show that the early return leaves the caller's flags alone instead of
// resetting them.
TEST_F(PlayerItemsFileTest, AbsentFileLeavesItemsAndLogsNothing) {
  auto items = owned({0, 5});
  loadPlayerItems(file(), items);
  EXPECT_EQ(items, owned({0, 5}));
  EXPECT_TRUE(log_.lines().empty()) << log_.dump();
}

TEST_F(PlayerItemsFileTest, SavesReplaceTheFileWholeAndKeepThePreviousAsBackup) {
  ASSERT_TRUE(savePlayerItems(file(), owned({0, 3})));
  EXPECT_EQ(readFile(file()), encoded(owned({0, 3})));
  EXPECT_FALSE(fs::exists(backup()));  // nothing to keep yet
  ASSERT_TRUE(savePlayerItems(file(), owned({0, 3, 7})));
  EXPECT_EQ(readFile(file()), encoded(owned({0, 3, 7})));  // same length, latest flags only
  EXPECT_EQ(readFile(backup()), encoded(owned({0, 3})));

  std::vector<bool> items = owned({0});
  loadPlayerItems(file(), items);
  EXPECT_EQ(items, owned({0, 3, 7}));
  // Covers both temporary names, the one for the new file and the one for the backup.
  for (const auto& e : fs::directory_iterator(dir_.path())) {
    EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
  }
  EXPECT_TRUE(log_.lines().empty()) << log_.dump();
}

TEST_F(PlayerItemsFileTest, DamagedFileDoesNotPushOutTheGoodBackup) {
  ASSERT_TRUE(savePlayerItems(file(), owned({0, 1})));
  ASSERT_TRUE(savePlayerItems(file(), owned({0, 1, 2})));  // backup: {0, 1}
  // Three bytes do not decode, so the next save skips the backup step and {0, 1} stays.
  writeFile(file(), {1, 2, 3});
  ASSERT_TRUE(savePlayerItems(file(), owned({0, 1, 2, 4})));
  EXPECT_EQ(readFile(backup()), encoded(owned({0, 1})));
  EXPECT_EQ(readFile(file()), encoded(owned({0, 1, 2, 4})));
}

struct UnusableCase {
  const char* name;
  // Built when a case runs, so setting up this table encodes nothing during static initialization.
  std::function<Bytes()> bytes;
  const char* problem;  // part of the logged reason
};

const UnusableCase kUnusable[] = {
    {"truncated",
     [] {
       Bytes b = encoded(owned({0, 2}));
       b.resize(50);
       return b;
     },
     "truncated"},
    {"other class",
     [] {
       Bytes b = encoded(owned({0, 2}));
       // Both names have ten characters, so overwriting one with the other shifts no later byte
       // and only the class name is wrong.
       const std::string_view from = "PlayerData";
       std::copy(std::string_view("PlayerInfo").begin(), std::string_view("PlayerInfo").end(),
                 std::search(b.begin(), b.end(), from.begin(), from.end()));
       return b;
     },
     "class name is 'PlayerInfo'"},
    {"garbage", [] { return Bytes(300, 0xab); }, "record type is 171"},
    {"empty", [] { return Bytes{}; }, "file ends"},
};

TEST_F(PlayerItemsFileTest, UnusableFileFallsBackToTheBackup) {
  for (const auto& c : kUnusable) {
    SCOPED_TRACE(c.name);
    writeFile(backup(), encoded(owned({0, 4})));
    writeFile(file(), c.bytes());
    testing::LogCapture log;
    // Starts without weapon 4, so finding it afterwards proves the flags came from the backup.
    auto items = owned({0});
    loadPlayerItems(file(), items);
    EXPECT_EQ(items, owned({0, 4}));
    // The problem and the outcome share one line, and a backup of the expected length adds no
    // second one.
    ASSERT_EQ(log.lines().size(), 1u) << log.dump();
    EXPECT_EQ(log.count(LogLevel::Error, {file().string(), c.problem, "restored from the backup"}),
              1)
        << log.dump();
  }
}

TEST_F(PlayerItemsFileTest, UnusableFileWithoutUsableBackupKeepsTheItems) {
  for (const bool damagedBackup : {false, true}) {
    for (const auto& c : kUnusable) {
      SCOPED_TRACE(std::string(c.name) + (damagedBackup ? ", damaged backup" : ", no backup"));
      // Removing an absent file is no error, so the first pass needs no check.
      fs::remove(backup());
      if (damagedBackup) writeFile(backup(), {0, 1});
      writeFile(file(), c.bytes());
      testing::LogCapture log;
      auto items = owned({0, 6, 9});
      loadPlayerItems(file(), items);
      EXPECT_EQ(items, owned({0, 6, 9}));
      ASSERT_EQ(log.lines().size(), 1u) << log.dump();
      EXPECT_EQ(log.count(LogLevel::Error, {file().string(), c.problem, "left as they are"}), 1)
          << log.dump();
    }
  }
}

// A stored array replaces the flags in memory, it is not merged: weapon 8 is owned before each
// load and gone after it. With 5 stored flags, 5 to 9 are filled in as not owned and flag 0 is
// forced on, giving {0, 3}; with 12, flag 11 is cut off.
TEST_F(PlayerItemsFileTest, ArrayOfAnotherLengthIsFittedToTheCatalogue) {
  struct Case {
    const char* name;
    std::vector<bool> stored;
    std::vector<bool> expected;
    const char* note;
  };
  const Case cases[] = {
      // Weapon 0 stays owned even if the stored flag says otherwise.
      {"shorter", owned({3}, 5), owned({0, 3}), "holds 5 weapon flags"},
      {"empty", owned({}, 0), owned({0}), "holds 0 weapon flags"},
      {"longer", owned({0, 9, 11}, 12), owned({0, 9}), "holds 12 weapon flags"},
  };
  writeFile(backup(), encoded(owned({0, 1, 2})));  // the readable file wins over an older backup
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(file(), encoded(c.stored));
    testing::LogCapture log;
    auto items = owned({0, 8});
    loadPlayerItems(file(), items);
    EXPECT_EQ(items, c.expected);
    EXPECT_EQ(log.count(LogLevel::Error, {file().string(), c.note}), 1) << log.dump();
  }
}

TEST_F(PlayerItemsFileTest, FailedSaveReportsAndLeavesNoTrace) {
  // A folder that does not exist.
  const fs::path nowhere = dir_ / "missing" / "playerInfo.dat";
  // Fails at the first step, writing the temporary file, before any backup or rename.
  EXPECT_FALSE(savePlayerItems(nowhere, owned({0, 1})));
  EXPECT_EQ(log_.count(LogLevel::Error, {nowhere.string(), "not saved"}), 1) << log_.dump();

  // A folder standing where the file should be: the rename fails, nothing is left behind.
  fs::create_directory(file());
  EXPECT_FALSE(savePlayerItems(file(), owned({0, 1})));
  // The earlier failure is still in this log, but its path runs through "missing" and does not
  // contain this one, so the count is 1.
  EXPECT_EQ(log_.count(LogLevel::Error, {file().string(), "not saved"}), 1) << log_.dump();
  EXPECT_FALSE(fs::exists(dir_ / "playerInfo.dat.tmp"));
  EXPECT_TRUE(fs::is_directory(file()));
}

}  // namespace
}  // namespace sky
