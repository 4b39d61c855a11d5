// What sits under a player's file names is not trusted: the real game, in a process capped at
// 2 GB of address space, meets FIFOs, devices and a huge sparse file where its settings, store
// and replay should be. It never waits on them and never reads them whole: it says which file is
// wrong and plays on its defaults, or (the preferences store) leaves the store alone and stops.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/testing/temp_dir.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

struct GameRun {
  int code = -1;
  std::string output;
};

// The game binary under a 2 GB address-space cap (not under a sanitizer, which reserves far
// more), and under a time limit so that a game that waits fails the test instead of hanging it.
GameRun runGame(const std::string& args) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  const std::string cap;
#else
  const std::string cap = "prlimit --as=2147483648 ";
#endif
  const std::string command = "SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy timeout 60 " + cap +
                              SKY_BINARY " --headless --frames 3 " + args + " 2>&1";
  GameRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) run.output.append(buf, n);
  const int status = pclose(pipe);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

enum class Make { Fifo, DevZero, Sparse20GB };

void make(const fs::path& file, Make what) {
  switch (what) {
    case Make::Fifo:
      ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
      break;
    case Make::DevZero:
      fs::create_symlink("/dev/zero", file);
      break;
    case Make::Sparse20GB:
      std::ofstream(file).close();
      ASSERT_EQ(truncate(file.c_str(), 20ll << 30), 0);
      break;
  }
}

TEST(SpecialFilesTest, ABadSettingsFileIsNamedAndTheGamePlaysOnDefaults) {
  struct Case {
    Make what;
    const char* says;
  };
  const Case cases[] = {
      {Make::Fifo, "is a FIFO, not a regular file; settings ignored"},
      {Make::DevZero, "is a character device, not a regular file; settings ignored"},
      {Make::Sparse20GB, "is 20.0 GiB, more than the 64 KiB it may hold; settings ignored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    TempDir dir;
    make(dir / "settings.json", c.what);
    const GameRun run = runGame("--data-dir " + dir.path().string());
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find((dir / "settings.json").string() + " " + c.says), std::string::npos)
        << run.output;
  }
}

TEST(SpecialFilesTest, AStoreThatIsNoFileStopsTheStartAndIsLeftAlone) {
  for (const char* name : {"prefs.sqlite3", "prefs.sqlite3-wal", "prefs.sqlite3-shm"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    make(dir / name, Make::Fifo);
    const GameRun run = runGame("--data-dir " + dir.path().string());
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_NE(run.output.find((dir / name).string() +
                              " is a FIFO, not a regular file; the preferences store is left as "
                              "it is"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(fs::is_fifo(dir / name));
    for (const auto& e : fs::directory_iterator(dir.path()))
      EXPECT_TRUE(e.path().filename() == name || e.path().filename().string()[0] == '.')
          << "the refused start made " << e.path();
  }
  TempDir dir;
  make(dir / "prefs.sqlite3", Make::Sparse20GB);
  const GameRun run = runGame("--data-dir " + dir.path().string());
  EXPECT_EQ(run.code, 1) << run.output;
  EXPECT_NE(run.output.find("is 20.0 GiB, more than the 64.0 MiB it may hold"), std::string::npos)
      << run.output;
  EXPECT_EQ(fs::file_size(dir / "prefs.sqlite3"), 20ull << 30);
}

TEST(SpecialFilesTest, AReplayThatIsNoFileIsRefusedBeforeTheRun) {
  for (const Make what : {Make::Fifo, Make::DevZero, Make::Sparse20GB}) {
    TempDir dir;
    make(dir / "run.replay", what);
    const GameRun run = runGame("--data-dir " + (dir / "data").string() + " --replay " +
                                (dir / "run.replay").string());
    EXPECT_EQ(run.code, 2) << run.output;
    EXPECT_NE(run.output.find("cannot read replay: " + (dir / "run.replay").string()),
              std::string::npos)
        << run.output;
  }
}

}  // namespace
}  // namespace sky
