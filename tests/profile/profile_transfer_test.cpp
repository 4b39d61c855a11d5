// Export and import of the whole profile: a round trip keeps everything, and every bad file is
// refused with the store, the profile file and the game's fields left exactly as they were.
#include "profile/profile_transfer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "level_fixture.h"
#include "platform/data/data_dir.h"
#include "platform/data/prefs.h"
#include "platform/testing/temp_dir.h"
#include "profile/hints.h"
#include "profile/player_data.h"
#include "profile/pref_keys.h"
#include "profile/shared_variables.h"
#include "profile/weapon_catalogue.h"

namespace sky {
namespace {

std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void writeAll(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

class ProfileTransfer : public ::testing::Test {
 protected:
  void SetUp() override { use(home / "a"); }
  // A data folder of its own with a fresh store, as a second device would have.
  void use(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    setPersistentDataPath(folder);
    setPrefs(Prefs::open(folder / "prefs.sqlite3"));
    useProfile();
  }
  // A played profile: coins, records, settings, two weapons bought, a run at Stage 4.
  void play() {
    namespace k = pref_keys;
    prefs().apply({{std::string(k::kCoinScore), std::int64_t{1234}},
                   {std::string(k::kBestStage), std::int64_t{5}},
                   {std::string(k::kBestScore), std::int64_t{880}},
                   {std::string(k::kSoundEnable), std::int64_t{0}},
                   {std::string(k::kWeaponSelected), std::int64_t{3}},
                   {std::string(k::kMaxSaveAd), std::int64_t{2}},
                   {std::string(k::kOldDateTime), std::string("637008192000000000")}});
    sharedVariables().playerItems[3] = sharedVariables().playerItems[7] = true;
    ASSERT_TRUE(sharedVariables().Save());
    prefs().apply(savedRunChanges(SavedRun{4, 610, true, 3, false, 9}));
    markHintShown("tap");
    markHintShown("pigeon");
  }
  ProfileSnapshot now() { return captureProfile(sharedVariables().playerItems); }
  std::string profileBytes() {
    return readAll(persistentDataPath().string() + std::string(kPlayerDataFileName));
  }
  std::string exported() {
    std::string message;
    EXPECT_TRUE(exportProfile(home / "out.json", message)) << message;
    return readAll(home / "out.json");
  }

  testing::TempDir home;
};

TEST_F(ProfileTransfer, AProfileMovesToAnotherDeviceWhole) {
  play();
  const ProfileSnapshot before = now();
  const std::string bytes = profileBytes();
  const std::string file = exported();
  EXPECT_EQ(profileBytes(), bytes) << "exporting leaves the profile file's bytes alone";

  use(home / "b");
  std::string message;
  ASSERT_TRUE(importProfile(home / "out.json", message)) << message;
  EXPECT_EQ(now(), before);
  EXPECT_EQ(profileBytes(), bytes) << "the same owned weapons give the same profile file";
  EXPECT_EQ(sharedVariables().coinScore, 1234);
  EXPECT_EQ(sharedVariables().weaponSelected, 3);
  ASSERT_TRUE(readSavedRun(prefs()).has_value());
  EXPECT_EQ(*readSavedRun(prefs()), (SavedRun{4, 610, true, 3, false, 9}));
  EXPECT_EQ(hintsShown(), (std::vector<std::string>{"tap", "pigeon"})) << "not taught again";

  // The next start reads the same profile from the store and the file.
  useProfile();
  sharedVariables().Load();
  EXPECT_EQ(now(), before);
}

TEST_F(ProfileTransfer, TheReplacedProfileIsKeptAndCanBeRestored) {
  play();
  const ProfileSnapshot played = now();
  exported();
  use(home / "b");
  prefs().setInt(pref_keys::kCoinScore, 77);
  const ProfileSnapshot own = now();
  std::string message;
  ASSERT_TRUE(importProfile(home / "out.json", message)) << message;
  EXPECT_EQ(now(), played);
  ASSERT_TRUE(importProfile(profileBackupFile(), message)) << message;
  EXPECT_EQ(now(), own);
  EXPECT_EQ(sharedVariables().coinScore, 77);
}

TEST_F(ProfileTransfer, AnImportCutShortAfterTheStoreWritesItsWeaponsAtTheNextStart) {
  // The first, the second and the last weapon, however many the catalogue has.
  const std::size_t n = weaponCount();
  std::vector<bool> items(n, false);
  items[0] = items[1] = items[n - 1] = true;
  std::string flags(n, '0');
  flags[0] = flags[1] = flags[n - 1] = '1';
  prefs().setString("importItems", flags);
  sharedVariables().Load();
  EXPECT_EQ(sharedVariables().playerItems, items);
  EXPECT_FALSE(prefs().hasKey("importItems"));
  useProfile();
  sharedVariables().Load();
  EXPECT_TRUE(sharedVariables().playerItems[n - 1]) << "the weapons reached the profile file";
}

// A good file with one part replaced, sealed with a matching checksum: only the contents judge.
std::string edited(const std::string& good, const std::function<void(nlohmann::json&)>& edit) {
  nlohmann::json doc = nlohmann::json::parse(good);
  edit(doc);
  return *sealProfileText(doc.dump());
}

// A file exported before hints were kept still imports; its profile has seen none of them.
TEST_F(ProfileTransfer, AFileFromBeforeTheHintsImportsWithNoHintShown) {
  play();
  const std::string file = exported();
  const std::string old =
      edited(file, [](nlohmann::json& d) { d["preferences"].erase("hintsShown"); });
  ASSERT_EQ(old.find("hintsShown"), std::string::npos);
  writeAll(home / "old.json", old);
  use(home / "b");
  markHintShown("rage");
  std::string message;
  ASSERT_TRUE(importProfile(home / "old.json", message)) << message;
  EXPECT_EQ(sharedVariables().coinScore, 1234);
  EXPECT_TRUE(hintsShown().empty()) << "the profile is replaced whole";
  EXPECT_FALSE(now().hintsShown.has_value());
}

TEST_F(ProfileTransfer, EveryBadFileIsRefusedAndNothingChanges) {
  play();
  const std::string good = exported();
  using J = nlohmann::json;
  struct Case {
    const char* what;
    std::string text;
    const char* said;  // part of the message
  };
  std::string flipped = good;
  flipped[flipped.find("1234")] = '9';
  const std::vector<Case> cases = {
      {"a changed byte", flipped, "checksum"},
      {"cut short", good.substr(0, good.size() / 2), "not JSON"},
      {"empty", "", "not JSON"},
      {"not a profile", R"({"coins": 5})", "not a Skyblade profile"},
      {"a later version", edited(good, [](J& d) { d["version"] = 2; }), "version 2"},
      {"no checksum",
       [&] {
         J d = J::parse(good);
         d.erase("checksum");
         return d.dump();
       }(),
       "checksum: is missing"},
      {"huge coins", edited(good, [](J& d) { d["preferences"]["coinScore"] = 1LL << 40; }),
       "preferences.coinScore"},
      {"huge unsigned coins",
       edited(good, [](J& d) { d["preferences"]["coinScore"] = 18446744073709551615ull; }),
       "preferences.coinScore"},
      {"negative coins", edited(good, [](J& d) { d["preferences"]["coinScore"] = -5; }),
       "preferences.coinScore"},
      {"coins as text", edited(good, [](J& d) { d["preferences"]["coinScore"] = "12"; }),
       "not a whole number"},
      {"coins as a fraction", edited(good, [](J& d) { d["preferences"]["coinScore"] = 1.5; }),
       "not a whole number"},
      {"coins as a flag", edited(good, [](J& d) { d["preferences"]["coinScore"] = true; }),
       "not a whole number"},
      {"an unknown weapon chosen",
       edited(good, [](J& d) { d["preferences"]["weaponSelected"] = weaponCount(); }),
       "preferences.weaponSelected"},
      {"an unknown preference", edited(good, [](J& d) { d["preferences"]["cheat"] = 1; }),
       "preferences.cheat"},
      {"hints as text", edited(good, [](J& d) { d["preferences"]["hintsShown"] = "tap"; }),
       "preferences.hintsShown"},
      {"a hint that is not one",
       edited(good,
              [](J& d) {
                d["preferences"]["hintsShown"] = J::array({"tap", "jump"});
              }),
       "preferences.hintsShown"},
      {"a date that is no number",
       edited(good, [](J& d) { d["preferences"]["oldDateTime"] = "soon"; }), "oldDateTime"},
      {"a weapon too many", edited(good, [](J& d) { d["playerItems"].push_back(true); }),
       "playerItems"},
      {"a weapon flag as a number", edited(good, [](J& d) { d["playerItems"][3] = 1; }),
       "playerItems[3]"},
      {"the first weapon not owned", edited(good, [](J& d) { d["playerItems"][0] = false; }),
       "playerItems[0]"},
      {"a run at stage 0", edited(good, [](J& d) { d["savedRun"]["stage"] = 0; }),
       "savedRun.stage"},
      {"a run with huge coins", edited(good, [](J& d) { d["savedRun"]["coins"] = 1LL << 33; }),
       "savedRun.coins"},
      {"a run without its score", edited(good, [](J& d) { d["savedRun"].erase("score"); }),
       "savedRun.score"},
      {"a run with more", edited(good, [](J& d) { d["savedRun"]["lives"] = 3; }), "savedRun.lives"},
      {"a run as a list", edited(good, [](J& d) { d["savedRun"] = J::array(); }), "savedRun"},
      {"more at the top", edited(good, [](J& d) { d["extra"] = 1; }), "extra"},
      {"a huge file", std::string(kMostProfileFileBytes + 10, ' '), "more than the"},
      {"deep nesting", std::string(30000, '[') + std::string(30000, ']'), "not a Skyblade"},
  };
  const ProfileSnapshot before = now();
  const std::string bytes = profileBytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeAll(home / "bad.json", c.text);
    std::string message;
    EXPECT_FALSE(importProfile(home / "bad.json", message));
    EXPECT_NE(message.find(c.said), std::string::npos) << message;
    EXPECT_EQ(message.rfind("nothing changed", 0), 0u) << message;
    EXPECT_EQ(now(), before);
    EXPECT_EQ(sharedVariables().coinScore, 0) << "the game's fields are untouched too";
    EXPECT_EQ(profileBytes(), bytes);
    EXPECT_FALSE(std::filesystem::exists(profileBackupFile())) << "no backup of a refused one";
  }
}

TEST_F(ProfileTransfer, FilesThatAreNotPlainFilesAreRefusedWithoutBlocking) {
  play();
  const ProfileSnapshot before = now();
  ASSERT_EQ(mkfifo((home / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directories(home / "folder");
  for (const char* name : {"fifo", "folder", "missing"}) {
    SCOPED_TRACE(name);
    std::string message;
    EXPECT_FALSE(importProfile(home / name, message));
    EXPECT_EQ(message.rfind("nothing changed", 0), 0u) << message;
    EXPECT_EQ(now(), before);
  }
}

// The environment variables of one case, put back after it.
class Environment {
 public:
  void set(const char* name, const std::optional<std::string>& value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~Environment() {
    for (const auto& [name, value] : saved_) set(name.c_str(), value);
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(DocumentsFolder, TheVariableThenTheDesktopsUserFoldersThenDocuments) {
  testing::TempDir home;
  struct Case {
    const char* what;
    std::optional<std::string> variable;
    std::optional<std::string> userDirs;  // the file's text
    std::string want;                     // below home
  };
  const std::string h = home.path().string();
  for (const Case& c : {
           Case{"the variable", h + "/Papers", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
                "/Papers"},
           Case{"user-dirs.dirs", std::nullopt,
                "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
                "/Dokumente"},
           Case{"user-dirs.dirs with a full path", std::nullopt,
                "XDG_DOCUMENTS_DIR=\"" + h + "/Docs\"\n", "/Docs"},
           Case{"documents set to home: the default", std::nullopt,
                "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", "/Documents"},
           Case{"a relative variable is skipped", "Papers", std::nullopt, "/Documents"},
           Case{"no file", std::nullopt, std::nullopt, "/Documents"},
       }) {
    SCOPED_TRACE(c.what);
    Environment env;
    env.set("HOME", h);
    env.set("XDG_CONFIG_HOME", std::nullopt);
    env.set("XDG_DOCUMENTS_DIR", c.variable);
    std::filesystem::create_directories(home / ".config");
    std::filesystem::remove(home / ".config" / "user-dirs.dirs");
    if (c.userDirs) writeAll(home / ".config" / "user-dirs.dirs", *c.userDirs);
    EXPECT_EQ(documentsFolder(), std::filesystem::path(h + c.want));
  }
}

}  // namespace
}  // namespace sky
