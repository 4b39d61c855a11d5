// The executable as a shell, a desktop and a packager see it: --version and --help on stdout with
// the licence, every error on stderr with a non-zero status, and no window without a display.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/testing/temp_dir.h"

namespace sky {
namespace {

using testing::TempDir;

struct ProcessRun {
  int status = -1;
  std::string out, err;
};

std::string slurp(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The real binary; `env` is given to env(1) first (-u NAME drops a variable), stdout and stderr
// are kept apart.
ProcessRun run(const TempDir& dir, const std::string& env, const std::string& args) {
  const std::string command = "env " + env + " SDL_AUDIODRIVER=dummy XDG_CACHE_HOME='" +
                              dir.path().string() + "/cache' '" + SKY_BINARY + "' " + args + " >'" +
                              (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
  ProcessRun r;
  const int raw = std::system(command.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = slurp(dir / "out");
  r.err = slurp(dir / "err");
  return r;
}

TEST(CommandLineTest, VersionAndHelpNameTheLicenceOnStdout) {
  TempDir dir;
  const ProcessRun version = run(dir, "", "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.err, "");
  EXPECT_EQ(version.out.rfind("skyblade " SKY_VERSION "\n", 0), 0u) << version.out;
  EXPECT_NE(version.out.find("GPL-3.0-or-later"), std::string::npos) << version.out;
  const ProcessRun help = run(dir, "", "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  for (const char* line : {"Usage: skyblade", "--version", "--headless", "GPL-3.0-or-later"})
    EXPECT_NE(help.out.find(line), std::string::npos) << line;
}

// Without a display a player gets a reason and a failure, not a game that runs unseen; asked
// for, a headless run needs none.
TEST(CommandLineTest, ErrorsGoToStderrWithAFailingStatus) {
  TempDir dir;
  const std::string data = " --data-dir '" + (dir / "data").string() + "'";
  const std::string noDisplay = "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";
  struct Case {
    const char* what;
    std::string env, args;
    int status;
    const char* err;  ///< in stderr; nullptr: stderr is empty
  };
  const Case cases[] = {
      {"no display", noDisplay, "--frames 2" + data, 1, "no display"},
      {"no display, --quiet", noDisplay, "--frames 2 --quiet" + data, 1, "--headless"},
      {"no display, headless", noDisplay, "--headless --frames 2 --quiet" + data, 0, nullptr},
      {"a video driver that is not there", "SDL_VIDEODRIVER=no-such-driver",
       "--frames 2 --quiet" + data, 1, "no display"},
      {"an unknown option", "", "--bogus", 2, "unknown option '--bogus'"},
      {"a missing value", "", "--frames", 2, "needs a value"},
      {"an asset folder that is not there", "",
       "--headless --quiet --assets '" + (dir / "nowhere").string() + "'" + data, 2, "nowhere"},
      {"a scene that is not there", "", "--headless --quiet --scene NoSuchScene" + data, 1,
       "NoSuchScene"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProcessRun r = run(dir, c.env, c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, "");
    if (c.err)
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    else
      EXPECT_EQ(r.err, "");
  }
}

}  // namespace
}  // namespace sky
