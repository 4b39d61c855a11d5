// What sits under a player's file name is not trusted: FIFOs and devices are refused without
// waiting, huge files without reading them, and the message names the file.
#include "platform/data/user_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/testing/temp_dir.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

void writeText(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

TEST(UserFileTest, OnlyARegularFileWithinTheBoundIsRead) {
  TempDir dir;
  writeText(dir / "ok.json", "{\"a\":1}");
  writeText(dir / "empty.json", "");
  writeText(dir / "big.json", std::string(65, 'x'));
  ASSERT_EQ(mkfifo((dir / "fifo.json").c_str(), 0644), 0);
  fs::create_directory(dir / "folder.json");
  fs::create_symlink("/dev/zero", dir / "zero.json");
  fs::create_symlink(dir / "ok.json", dir / "link.json");
  {
    // Sparse: 20 GB claimed, nothing written.
    std::ofstream(dir / "huge.json").close();
    ASSERT_EQ(truncate((dir / "huge.json").c_str(), 20ll << 30), 0);
  }
  struct Case {
    const char* name;
    UserFileTrouble trouble;
    const char* text;  // what is read, or a part of the problem
  };
  const Case cases[] = {
      {"ok.json", UserFileTrouble::None, "{\"a\":1}"},
      {"empty.json", UserFileTrouble::None, ""},
      {"link.json", UserFileTrouble::None, "{\"a\":1}"},
      {"missing.json", UserFileTrouble::Missing, "does not exist"},
      {"fifo.json", UserFileTrouble::NotRegular, "is a FIFO, not a regular file"},
      {"zero.json", UserFileTrouble::NotRegular, "is a character device, not a regular file"},
      {"folder.json", UserFileTrouble::NotRegular, "is a folder, not a regular file"},
      {"big.json", UserFileTrouble::TooLarge, "is 65 bytes, more than the 64 bytes it may hold"},
      {"huge.json", UserFileTrouble::TooLarge, "is 20.0 GiB, more than the 64 bytes it may hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string problem;
    UserFileTrouble trouble = UserFileTrouble::None;
    const auto text = readUserFile(dir / c.name, 64, problem, &trouble);
    EXPECT_EQ(trouble, c.trouble);
    EXPECT_EQ(userFileProblem(dir / c.name, 64).empty(),
              c.trouble == UserFileTrouble::None || c.trouble == UserFileTrouble::Missing);
    if (c.trouble == UserFileTrouble::None) {
      ASSERT_TRUE(text);
      EXPECT_EQ(*text, c.text);
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_FALSE(text);
      EXPECT_EQ(problem, (dir / c.name).string() + " " + c.text);
    }
  }
}

TEST(UserFileTest, PiecewiseReadsStopAtTheEnd) {
  TempDir dir;
  writeText(dir / "entry.bin", "abcdef");
  UserFile f = UserFile::open(dir / "entry.bin", 6);
  ASSERT_TRUE(f.ok()) << f.problem();
  EXPECT_EQ(f.size(), 6u);
  char part[4] = {};
  ASSERT_TRUE(f.read(part, 4));
  EXPECT_EQ(std::string(part, 4), "abcd");
  EXPECT_FALSE(f.read(part, 4)) << "only two bytes were left";
  UserFile moved = std::move(f);
  EXPECT_EQ(f.fd(), -1);
  EXPECT_GE(moved.fd(), 0);
}

}  // namespace
}  // namespace sky
