// The settings panel's Export, Import and Restore on the real menu: a file in the documents
// folder carries the profile, an import reopens the menu on the new profile, a bad file is
// refused where the player sees it and changes nothing.
#include "menu/profile_menu.h"

#include <cstdlib>
#include <fstream>

#include "game_fixture.h"
#include "profile/pref_keys.h"
#include "profile/profile_transfer.h"
#include "profile/saved_run.h"

namespace sky {
namespace {

class ProfileMenuGame : public testing::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    const char* old = std::getenv("XDG_DOCUMENTS_DIR");
    if (old) oldDocuments_ = old;
    setenv("XDG_DOCUMENTS_DIR", (dir / "Documents").c_str(), 1);
  }
  void TearDown() override {
    if (oldDocuments_)
      setenv("XDG_DOCUMENTS_DIR", oldDocuments_->c_str(), 1);
    else
      unsetenv("XDG_DOCUMENTS_DIR");
    GameFixture::TearDown();
  }
  void openSettings() {
    if (!shown("ExportButton")) tapOn("SettingsButton");
    driver.runSeconds(0.5);
  }
  // The menu again after an import, settled.
  void reopened() {
    ASSERT_TRUE(runUntil(
        [&] {
          return text("ProfileStatus") != "Take your profile to another device" &&
                 shown("ExportButton") && engine.sceneLoadCount() > loads_;
        },
        3));
    driver.runSeconds(0.5);
  }
  void markLoads() { loads_ = engine.sceneLoadCount(); }

  std::filesystem::path exported() { return dir / "Documents" / kProfileExportName; }

 private:
  std::optional<std::string> oldDocuments_;
  std::uint64_t loads_ = 0;
};

TEST_F(ProfileMenuGame, ExportImportAndRestoreFromTheSettingsPanel) {
  freshProfile("played");
  prefs().setInt(pref_keys::kCoinScore, 321);
  prefs().apply(savedRunChanges(SavedRun{2, 150, false, 0, false, 4}));
  launch("FirstScene");
  openSettings();
  tapOn("ExportButton");
  EXPECT_EQ(text("ProfileStatus"), "Profile exported");
  EXPECT_EQ(text("ProfileDetail"), exported().string());
  ASSERT_TRUE(std::filesystem::exists(exported()));

  // Another device: a fresh profile, then the file.
  freshProfile("other");
  prefs().setInt(pref_keys::kCoinScore, 9);
  launch("FirstScene");
  EXPECT_EQ(text("CoinsText"), "9");
  EXPECT_FALSE(shown("ContinueButton"));
  openSettings();
  markLoads();
  tapOn("ImportButton");
  reopened();
  EXPECT_EQ(text("ProfileStatus"), "Profile imported");
  EXPECT_EQ(text("CoinsText"), "321");
  EXPECT_EQ(text("ContinueLabel"), "CONTINUE Stage 2");

  // A damaged file: refused on the panel, nothing changes.
  {
    const char* cut = R"({"format": "skyblade-profile", "versi)";
    std::ofstream(exported(), std::ios::trunc) << cut;
  }
  tapOn("ImportButton");
  EXPECT_EQ(text("ProfileStatus"), "Not imported: nothing changed");
  EXPECT_NE(text("ProfileDetail").find("not JSON"), std::string::npos) << text("ProfileDetail");
  EXPECT_EQ(prefs().getInt(pref_keys::kCoinScore, -1), 321);

  // Restore: back to this device's own profile.
  markLoads();
  tapOn("RestoreButton");
  reopened();
  EXPECT_EQ(text("ProfileStatus"), "Profile restored");
  EXPECT_EQ(text("CoinsText"), "9");
  EXPECT_FALSE(shown("ContinueButton"));
}

TEST_F(ProfileMenuGame, ImportWithoutAFileSaysWhereToPutOne) {
  freshProfile("none");
  launch("FirstScene");
  openSettings();
  tapOn("ImportButton");
  EXPECT_EQ(text("ProfileStatus"), "No profile to import");
  EXPECT_EQ(text("ProfileDetail"), "put one at " + exported().string());
  tapOn("RestoreButton");
  EXPECT_EQ(text("ProfileStatus"), "Nothing to restore");
}

}  // namespace
}  // namespace sky
