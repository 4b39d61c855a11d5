// The real executable loads the sound, font and image libraries only for runs that use them, and
// a run whose library cannot be loaded logs one line and goes on.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/temp_dir.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

constexpr const char* kMixer = "libSDL2_mixer-2.0.so.0";
constexpr const char* kTtf = "libSDL2_ttf-2.0.so.0";
constexpr const char* kImage = "libSDL2_image-2.0.so.0";

struct GameRun {
  int status = -1;
  std::string output;  ///< stdout and stderr together
};

// `env` goes in front of the command; SDL's dummy drivers stand in for a display and a sound card.
GameRun runGame(const std::string& env, const std::string& args) {
  const std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + env + " '" +
                              std::string(SKY_BINARY) + "' " + args + " 2>&1";
  GameRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  run.status = pclose(pipe);
  return run;
}

// The libraries the dynamic loader mapped, from its LD_DEBUG=files trace.
std::set<std::string> librariesIn(const std::string& trace) {
  std::set<std::string> found;
  const std::regex file(R"(file=([^ \[]+) \[)");
  for (auto it = std::sregex_iterator(trace.begin(), trace.end(), file);
       it != std::sregex_iterator(); ++it)
    found.insert(fs::path((*it)[1].str()).filename().string());
  return found;
}

std::vector<std::string> linesWith(const std::string& text, const std::string& what) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.find(what) != std::string::npos) lines.push_back(line);
  return lines;
}

TEST(LoadedLibrariesTest, ARunLoadsOnlyTheLibrariesItUses) {
  TempDir dir;
  const std::string data = "--data-dir '" + dir.path().string() + "' --quiet ";
  struct Case {
    const char* what;
    std::string args;
    std::set<std::string> loaded, notLoaded;
  };
  const Case cases[] = {
      {"headless", data + "--headless --frames 1", {}, {kMixer, kTtf, kImage}},
      {"headless stage",
       data + "--headless --scene Stage1 --autoplay --seed 1 --frames 120",
       {},
       {kMixer, kTtf, kImage}},
      {"screenshot",
       data + "--screenshot '" + (dir / "shot.png").string() + "'",
       {kTtf, kImage},
       {kMixer}},
      {"windowed", data + "--frames 3", {kMixer, kTtf}, {kImage}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameRun run = runGame("LD_DEBUG=files", c.args);
    ASSERT_EQ(run.status, 0) << run.output;
    std::set<std::string> libs = librariesIn(run.output);
    ASSERT_TRUE(libs.contains("libSDL2-2.0.so.0")) << "no loader trace:\n" << run.output;
    for (const std::string& l : c.loaded) EXPECT_TRUE(libs.contains(l)) << l;
    for (const std::string& l : c.notLoaded) EXPECT_FALSE(libs.contains(l)) << l;
  }
}

TEST(LoadedLibrariesTest, ALibraryThatCannotBeLoadedIsOneLogLineAndTheGameGoesOn) {
  TempDir dir;
  const std::string data = "--data-dir '" + dir.path().string() + "' ";
  const fs::path shot = dir / "shot.png";
  struct Case {
    const char* library;
    std::string args;
    int status;
    const char* line;  ///< what the one line naming the library says
    bool shotWritten;
  };
  const Case cases[] = {
      {kMixer, data + "--frames 30", 0, "no sound", false},
      {kTtf, data + "--screenshot '" + shot.string() + "'", 0, "no texts", true},
      {kTtf, data + "--frames 30", 0, "no texts", false},
      {kImage, data + "--screenshot '" + shot.string() + "'", 1 << 8, "could not write", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.library) + " " + c.args);
    // A file by the library's name that is no library, found first on the library path.
    TempDir libs;
    std::ofstream(libs / c.library) << "not a shared library\n";
    fs::remove(shot);
    GameRun run = runGame("LD_LIBRARY_PATH='" + libs.path().string() + "'", c.args);
    EXPECT_EQ(run.status, c.status) << run.output;
    std::vector<std::string> said = linesWith(run.output, c.library);
    ASSERT_EQ(said.size(), 1u) << run.output;
    EXPECT_NE(said[0].find(c.line), std::string::npos) << said[0];
    EXPECT_EQ(fs::exists(shot), c.shotWritten) << run.output;
  }
}

}  // namespace
}  // namespace sky
