// Bad input to the executable is refused before the run: a second game on one data folder, a
// recording that cannot be written, a replay that does not parse.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/data/data_dir.h"
#include "platform/testing/temp_dir.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Starts the program with input it must refuse and checks that nothing was played: the exit code,
// the message on standard error, an empty standard output and no new files. runCaptured makes one
// run and returns its code and both streams. The first test holds the data folder in a forked
// process and uses two pipes to fix the order: lock taken, run refused, process gone, same run
// accepted. The second goes through a table of bad recordings and replays.
struct RunResult {
  int code;
  std::string out, err;
};

// The callers pass --dump-state, so a run that did start would print its state; that makes an
// empty out the sign that none did.
RunResult runCaptured(std::vector<std::string> args) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int code = runApp(args);
  RunResult r{code, ::testing::internal::GetCapturedStdout(),
              ::testing::internal::GetCapturedStderr()};
  return r;
}

TEST(SingleInstanceTest, ASecondGameOnTheSameDataFolderRefusesToStart) {
  TempDir dir;
  // The first game: another process holding the folder until the test lets it go.
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    close(ready[0]);
    // The child must drop its own copy of the writing end, or its read below would never see the
    // end of the pipe.
    close(release[1]);
    std::string error;
    auto lock = DataDirLock::acquire(dir.path(), error);
    const char ok = lock ? 1 : 0;
    if (write(ready[1], &ok, 1) != 1) _exit(2);
    char c;
    // No byte is ever sent: the read blocks until the parent closes its end, or dies, and then
    // returns 0.
    while (read(release[0], &c, 1) > 0) {
    }
    // _exit ends the child without running the test framework's cleanup a second time; the lock
    // goes with the process.
    _exit(0);
  }
  // With this copy closed, a child that dies early makes the read below return 0 instead of
  // blocking for good.
  close(ready[1]);
  close(release[0]);
  char held = 0;
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  ASSERT_EQ(held, 1);

  const std::vector<std::string> args = {
      "--headless", "--frames", "1", "--dump-state", "--quiet", "--data-dir", dir.path().string()};
  const RunResult second = runCaptured(args);
  EXPECT_EQ(second.code, 1);
  EXPECT_NE(second.err.find("in use by another running skyblade"), std::string::npos) << second.err;
  EXPECT_NE(second.err.find(dir.path().string()), std::string::npos) << second.err;
  EXPECT_EQ(second.out, "");
  EXPECT_FALSE(fs::exists(dir / "prefs.sqlite3")) << "the second game touched the store";

  close(release[1]);  // the first game ends
  int status = 0;
  // Waits until the child is really gone; otherwise the next run could still find the folder
  // locked.
  ASSERT_EQ(waitpid(first, &status, 0), first);
  const RunResult after = runCaptured(args);
  EXPECT_EQ(after.code, 0) << after.err;
}

TEST(BadOptionsTest, AnUnwritableRecordingOrABadReplayFailsBeforeTheRun) {
  TempDir dir;
  const auto replayFile = [&](const std::string& name, const std::string& body) {
    const fs::path p = dir / name;
    std::ofstream(p) << "skyblade-replay 1\nseed 3\nscene Stage1\n" << body;
    return p.string();
  };
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string expected;
  };
  fs::create_directories(dir / "a-folder");
  const std::vector<Case> cases = {
      {"record into a missing folder",
       {"--record", (dir / "missing" / "run.replay").string()},
       "cannot write the recording to " + (dir / "missing" / "run.replay").string()},
      {"record onto a folder",
       {"--record", (dir / "a-folder").string()},
       "cannot write the recording to"},
      {"frame with letters",
       {"--replay", replayFile("letters.replay", "12abc press 0.5 0.5\n")},
       (dir / "letters.replay").string() + ":4: expected a frame number"},
      {"negative frame",
       {"--replay", replayFile("negative.replay", "10 press 0.5 0.5\n-1 release 0.5 0.5\n")},
       (dir / "negative.replay").string() + ":5: expected a frame number"},
      {"trailing words",
       {"--replay", replayFile("trailing.replay", "10 press 0.5 0.5 twice\n")},
       (dir / "trailing.replay").string() + ":4: unexpected 'twice'"},
      {"seed with letters",
       {"--replay", (dir / "seed.replay").string()},
       (dir / "seed.replay").string() + ":2: bad seed"},
      {"coordinate not a number",
       {"--replay", replayFile("nan.replay", "10 press nan 0.5\n")},
       (dir / "nan.replay").string() + ":4: expected: frame kind x y"},
      {"scene with two names",
       {"--replay", (dir / "scene.replay").string()},
       (dir / "scene.replay").string() + ":2: bad scene"},
  };
  std::ofstream(dir / "seed.replay") << "skyblade-replay 1\nseed 12x\n";
  std::ofstream(dir / "scene.replay") << "skyblade-replay 1\nscene Stage1 Stage2\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"--headless",           "--frames", "5",
                                     "--dump-state",         "--quiet",  "--data-dir",
                                     (dir / "data").string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = runCaptured(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << "the run started";
  }
  // A refused recording must not create the folder it lacked.
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

}  // namespace
}  // namespace sky
