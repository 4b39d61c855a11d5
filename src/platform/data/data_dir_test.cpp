/*
 * Tests how the data folder is chosen from the option and the environment, and how the default
 * folder is made and replaced. Both tests change state shared by the whole process, environment
 * variables in one and the stored path in the other, so each puts back what it found.
 */
#include "platform/data/data_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "platform/testing/temp_dir.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// Sets (or clears, with nullopt) environment variables for one scope.
class ScopedEnv {
 public:
  void set(const char* name, std::optional<std::string> value) {
    // The old value is saved only the first time a name is set; saving again would record the
    // test's own value and restore that.
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    for (const auto& [name, value] : saved_) {
      // A variable that was unset before is removed again, since an empty value is not the same as
      // none.
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(DataDirTest, FirstSourceFoundWinsAndIsCreated) {
  testing::TempDir tmp;
  const std::string option = (tmp / "option").string();
  const std::string fromEnv = (tmp / "env").string();
  const std::string xdg = (tmp / "xdg").string();
  const std::string home = (tmp / "home").string();
  struct Case {
    const char* name;
    std::optional<std::string> option, skybladeEnv, xdgHome;
    fs::path expected;
  };
  // Each row's expected folder comes from its first usable source, while later sources stay set to
  // show that they lose.
  const Case cases[] = {
      {"option first", option, fromEnv, xdg, option},
      {"then SKYBLADE_DATA_DIR", std::nullopt, fromEnv, xdg, fromEnv},
      {"empty option is no option", std::string(), fromEnv, xdg, fromEnv},
      {"then XDG_DATA_HOME", std::nullopt, std::nullopt, xdg, fs::path(xdg) / "skyblade"},
      {"relative XDG_DATA_HOME is ignored", std::nullopt, std::nullopt, "rel/dir",
       fs::path(home) / ".local/share/skyblade"},
      {"then HOME", std::nullopt, std::nullopt, std::nullopt,
       fs::path(home) / ".local/share/skyblade"},
  };
  for (const auto& c : cases) {
    // Made afresh for each row, so one row's variables are restored before the next begins.
    ScopedEnv env;
    env.set("SKYBLADE_DATA_DIR", c.skybladeEnv);
    env.set("XDG_DATA_HOME", c.xdgHome);
    env.set("HOME", home);
    const fs::path dir = resolveDataDir(c.option);
    EXPECT_EQ(dir, c.expected) << c.name;
    EXPECT_TRUE(fs::is_directory(dir)) << c.name;
  }
}

TEST(DataDirTest, DefaultFolderIsUnderTempAndCanBeReplaced) {
  // This must be a copy: the function returns a reference to the stored path, which the setter
  // below overwrites.
  const fs::path before = persistentDataPath();
  const auto temp = fs::temp_directory_path().string();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(before.string().rfind(temp, 0), 0u) << before;
  EXPECT_TRUE(fs::is_directory(before));
  testing::TempDir tmp;
  setPersistentDataPath(tmp.path());
  EXPECT_EQ(persistentDataPath(), tmp.path());
  setPersistentDataPath(before);
}

}  // namespace
}  // namespace sky
