// Where the settings file is looked for, what --dump-state says is in force, and the settings
// panel's reduce-motion entry writing the file the next start reads: real runs of the program
// on real folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "app/settings.h"
#include "env_var.h"
#include "game_fixture.h"
#include "platform/core/log.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using testing::EnvVar;
using testing::TempDir;

void writeFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

struct Dumped {
  nlohmann::json state;
  std::vector<std::string> infos, errors;
};

Dumped runAndDump(const fs::path& dataDir) {
  Dumped d;
  LogSink previous = setLogSink([&](LogLevel level, const std::string& line) {
    (level == LogLevel::Error ? d.errors : d.infos).push_back(line);
  });
  ::testing::internal::CaptureStdout();
  const int code =
      runApp({"--headless", "--frames", "2", "--quiet", "--dump-state", "--data-dir", dataDir});
  const std::string out = ::testing::internal::GetCapturedStdout();
  setLogSink(std::move(previous));
  EXPECT_EQ(code, 0) << out;
  d.state = nlohmann::json::parse(out, nullptr, false);
  return d;
}

bool mentions(const std::vector<std::string>& lines, const std::string& what) {
  for (const std::string& l : lines)
    if (l.find(what) != std::string::npos) return true;
  return false;
}

TEST(SettingsPlaceTest, TheFileIsFoundWhereDesktopsKeepSettings) {
  TempDir dir;
  const fs::path data = dir / "data", home = dir / "home", xdg = dir / "xdg";
  const fs::path inXdg = xdg / "skyblade/settings.json";
  const fs::path inHome = home / ".config/skyblade/settings.json";
  const fs::path old = data / "settings.json";
  struct Case {
    const char* what;
    std::optional<std::string> xdgValue;
    std::vector<std::pair<fs::path, const char*>> files;  ///< file, its adsMode
    std::optional<fs::path> read;                         ///< the file in force
    const char* adsMode;
    bool saysOldPlace;
  };
  const Case cases[] = {
      {"$XDG_CONFIG_HOME", xdg.string(), {{inXdg, "failing"}}, inXdg, "failing", false},
      {"~/.config without $XDG_CONFIG_HOME",
       std::nullopt,
       {{inHome, "skipping"}},
       inHome,
       "skipping",
       false},
      {"a relative $XDG_CONFIG_HOME is skipped",
       "relative/dir",
       {{inHome, "skipping"}},
       inHome,
       "skipping",
       false},
      {"the old place alone", xdg.string(), {{old, "never-ready"}}, old, "never-ready", true},
      {"the new place before the old",
       xdg.string(),
       {{inXdg, "failing"}, {old, "never-ready"}},
       inXdg,
       "failing",
       false},
      {"no file at all", xdg.string(), {}, std::nullopt, "always-ready", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(data);
    fs::remove_all(home);
    fs::remove_all(xdg);
    for (const auto& [file, mode] : c.files)
      writeFile(file, nlohmann::json{{"adsMode", mode}, {"reduceMotion", true}}.dump());
    EnvVar setXdg("XDG_CONFIG_HOME", c.xdgValue);
    EnvVar setHome("HOME", home.string());
    const Dumped d = runAndDump(data);
    ASSERT_TRUE(d.state.contains("settings")) << d.state.dump();
    const nlohmann::json& s = d.state["settings"];
    EXPECT_EQ(s["adsMode"], c.adsMode) << s.dump();
    EXPECT_EQ(s["reduceMotion"], c.read.has_value()) << s.dump();
    EXPECT_EQ(s["file"], c.read ? nlohmann::json(c.read->string()) : nlohmann::json()) << s.dump();
    // The old place is named once, with where the file belongs now.
    EXPECT_EQ(mentions(d.infos, "old place " + old.string()), c.saysOldPlace);
    if (c.saysOldPlace) {
      EXPECT_TRUE(mentions(d.infos, inXdg.string()));
    }
    EXPECT_EQ(d.errors, std::vector<std::string>{});
  }
}

// Something under the settings file's name that is not a file (a FIFO would block a plain
// read for ever) is named in one error; the game starts with the defaults.
TEST(SettingsPlaceTest, AFifoInsteadOfTheFileIsNamedAndSkipped) {
  TempDir dir;
  const fs::path file = dir / "xdg/skyblade/settings.json";
  fs::create_directories(file.parent_path());
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  EnvVar setXdg("XDG_CONFIG_HOME", (dir / "xdg").string());
  const Dumped d = runAndDump(dir / "data");
  EXPECT_EQ(d.state["settings"]["adsMode"], "always-ready") << d.state.dump();
  ASSERT_EQ(d.errors.size(), 1u);
  EXPECT_NE(d.errors[0].find(file.string()), std::string::npos) << d.errors[0];
  EXPECT_NE(d.errors[0].find("not a regular file"), std::string::npos) << d.errors[0];
}

// The entry on the real menu, tapped through the real UI system: the shake stops, the check
// mark shows, and the file keeps the fields written by hand. The next start reads it.
class ReduceMotionEntry : public testing::GameFixture {};

TEST_F(ReduceMotionEntry, ATapStopsTheShakeAndTheNextStartKeepsIt) {
  TempDir config;
  EnvVar setXdg("XDG_CONFIG_HOME", config.path().string());
  const fs::path file = config / "skyblade/settings.json";
  // A file from the old place, with a field written by hand: the new file takes it over.
  writeFile(dir / "settings.json", R"({"adsMode": "never-ready"})");
  useSettings(loadSettings(dir.path()));
  applySettings(engine, settingsInForce());
  launch("FirstScene");
  driver.run(30);
  tapOn("SettingsButton");
  driver.runSeconds(1);
  ASSERT_TRUE(shown("ReduceMotionEntry"));
  EXPECT_FALSE(shown("ReduceMotionCheck"));
  EXPECT_TRUE(engine.camera().shake.enabled);

  tapOn("ReduceMotionEntry");
  EXPECT_TRUE(shown("ReduceMotionCheck"));
  EXPECT_FALSE(engine.camera().shake.enabled);
  auto written = nlohmann::json::parse(std::ifstream(file), nullptr, false);
  EXPECT_EQ(written, (nlohmann::json{{"adsMode", "never-ready"}, {"reduceMotion", true}}));

  const Dumped next = runAndDump(dir / "next-data");
  EXPECT_EQ(next.state["settings"]["reduceMotion"], true) << next.state.dump();
  EXPECT_EQ(next.state["settings"]["file"], file.string());
  EXPECT_EQ(next.state["settings"]["adsMode"], "never-ready");

  // And back: a second tap turns the shake on again, in the file too.
  useSettings(loadSettings(dir.path()));
  tapOn("ReduceMotionEntry");
  EXPECT_FALSE(shown("ReduceMotionCheck"));
  EXPECT_TRUE(engine.camera().shake.enabled);
  written = nlohmann::json::parse(std::ifstream(file), nullptr, false);
  EXPECT_EQ(written["reduceMotion"], false);
}

// A settings file that does not parse is left as it is: the choice holds for this run only.
TEST_F(ReduceMotionEntry, ABadFileIsNotOverwritten) {
  TempDir config;
  EnvVar setXdg("XDG_CONFIG_HOME", config.path().string());
  const fs::path file = config / "skyblade/settings.json";
  writeFile(file, "{\"adsMode\": ");
  std::vector<std::string> errors;
  LogSink previous = setLogSink([&](LogLevel level, const std::string& line) {
    if (level == LogLevel::Error) errors.push_back(line);
  });
  useSettings(loadSettings(dir.path()));
  launch("FirstScene");
  driver.run(30);
  tapOn("SettingsButton");
  driver.runSeconds(1);
  tapOn("ReduceMotionEntry");
  setLogSink(std::move(previous));
  EXPECT_FALSE(engine.camera().shake.enabled);
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "{\"adsMode\": ");
  ASSERT_EQ(errors.size(), 2u);  // the bad file when read, then the choice not stored
  EXPECT_NE(errors[1].find("not stored"), std::string::npos) << errors[1];
  EXPECT_NE(errors[1].find(file.string()), std::string::npos) << errors[1];
}

}  // namespace
}  // namespace sky
