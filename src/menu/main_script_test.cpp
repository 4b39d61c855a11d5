// The menu's start step, ending a rage brought back from a stage, settings, and play.
#include "menu/main_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "level_fixture.h"
#include "menu/menu_test_fixture.h"
#include "platform/data/assets.h"
#include "profile/pref_keys.h"
#include "stage/stage_map.h"

namespace sky {
namespace {

using testing::MenuTestBase;

class MenuStartTest : public MenuTestBase {};

TEST_F(MenuStartTest, FirstLaunchShowsAFreshProfile) {
  openMenu();
  EXPECT_EQ(text("CoinsText"), "0");
  EXPECT_EQ(text("StageText"), "Stage 1");
  EXPECT_EQ(text("BestText"), "BestScore:0");
  EXPECT_TRUE(owned(0));
  for (int i = 1; i < static_cast<int>(weaponCatalogue().size()); ++i)
    EXPECT_FALSE(owned(i)) << "panel " << i;
  EXPECT_EQ(list().targetPanel(), 0);
  EXPECT_EQ(obj("SoundToggle").get<UIImage>()->sprite.name, "ui_sound_on");
  EXPECT_EQ(obj("VibrateToggle").get<UIImage>()->sprite.name, "ui_vibrate_on");
  EXPECT_FALSE(audioPaused());
  EXPECT_EQ(anim("Play").triggerCount("Start"), 1);
  EXPECT_TRUE(button("Play").interactable);
  EXPECT_FALSE(obj("SettingPanel").activeSelf());
  EXPECT_FALSE(obj("BuyPanel").activeSelf());
}

// The preferences are written before openMenu because the menu loads them once, in start. Stage 7
// is a stage the game has, so it is shown unchanged.
TEST_F(MenuStartTest, ShowsTheStoredProfile) {
  prefs().setInt(pref_keys::kCoinScore, 4321);
  prefs().setInt(pref_keys::kBestStage, 7);
  prefs().setInt(pref_keys::kBestScore, 980);
  prefs().setInt(pref_keys::kSoundEnable, 0);
  prefs().setInt(pref_keys::kVibrateEnable, 0);
  openMenu();
  EXPECT_EQ(text("CoinsText"), "4321");
  EXPECT_EQ(text("StageText"), "Stage 7");
  EXPECT_EQ(text("BestText"), "BestScore:980");
  EXPECT_EQ(obj("SoundToggle").get<UIImage>()->sprite.name, "ui_sound_off");
  EXPECT_EQ(obj("VibrateToggle").get<UIImage>()->sprite.name, "ui_vibrate_off");
  EXPECT_TRUE(audioPaused());
}

// The menu names only stages that exist: past the authored ones they are generated, up to the
// last the game lays out.
TEST_F(MenuStartTest, TheBestStageShownIsAStageTheGameHas) {
  const int last = lastStageNumber();
  ASSERT_GE(last, 20);
  struct Case {
    int stored, shown;
  };
  for (Case c : {Case{last - 1, last - 1}, {last, last}, {last + 1, last + 1}, {1000000, last}}) {
    SCOPED_TRACE(c.stored);
    prefs().setInt(pref_keys::kBestStage, c.stored);
    openMenu();
    EXPECT_EQ(text("StageText"), "Stage " + std::to_string(c.shown));
  }
}

TEST_F(MenuStartTest, OwnedPanelsComeFromTheProfileFileAndTheListRestsOnTheChosenWeapon) {
  sharedVariables().playerItems = {true, false, true,  false, false,
                                   true, false, false, false, true};
  sharedVariables().Save();
  useProfile();  // a new launch: only the file knows
  prefs().setInt(pref_keys::kWeaponSelected, 5);
  openMenu();
  for (int i = 0; i < static_cast<int>(weaponCatalogue().size()); ++i)
    EXPECT_EQ(owned(i), i == 0 || i == 2 || i == 5 || i == 9) << "panel " << i;
  EXPECT_EQ(list().targetPanel(), 5);
  EXPECT_TRUE(button("Play").interactable);  // the list told the menu it moved to an owned weapon
}

// 1000 / 2000 gives 0.5 for x. The 2 and 3 are the holder's authored y and z, which would be lost
// if load built a new scale and did not edit the one it read.
TEST_F(MenuStartTest, BackgroundHolderTakesTheScreenAspectAsItsWidthScale) {
  engine.setScreenSize(1000, 2000);
  openMenu();
  const Vec3 s = obj("Holder").localScale();
  EXPECT_FLOAT_EQ(s.x, 0.5f);
  EXPECT_FLOAT_EQ(s.y, 2.0f);
  EXPECT_FLOAT_EQ(s.z, 3.0f);
}

// Coming back from a stage: a streak of 3 or 4 had flames on screen, which the menu puts out.
struct RageCase {
  // The streak a stage leaves behind, and whether the menu should treat it as a rage to end.
  int correctHits;
  bool endsRage;
  // The test framework finds this by argument type and prints it in failure messages in place of
  // the struct's raw bytes.
  friend void PrintTo(const RageCase& c, std::ostream* os) { *os << "streak " << c.correctHits; }
};
class MenuRageTest : public MenuTestBase, public ::testing::WithParamInterface<RageCase> {};

TEST_P(MenuRageTest, EndsTheRageOnlyForAStreakOfThreeOrFour) {
  setLevelField(&LevelFields::correctHits, GetParam().correctHits);
  openMenu();
  EXPECT_EQ(levelState().correctHits(), 0);
  const int ends = GetParam().endsRage ? 1 : 0;
  EXPECT_EQ(anim("Backdrop").triggerCount("end"), ends);
  EXPECT_EQ(anim("Fire").triggerCount("end"), ends);
  if (!GetParam().endsRage) {
    EXPECT_TRUE(obj("MenuBg").activeSelf());
    EXPECT_FALSE(obj("StageBg").activeSelf());
    EXPECT_TRUE(obj("Flames").activeSelf());  // untouched: nothing was burning
    return;
  }
  // The stage background stays behind the fading flames for 0.3 s.
  driver.runSeconds(0.25);
  EXPECT_FALSE(obj("MenuBg").activeSelf());
  EXPECT_TRUE(obj("StageBg").activeSelf());
  EXPECT_TRUE(obj("Flames").activeSelf());
  EXPECT_TRUE(anim("Backdrop").pendingTriggers().count("end"));
  driver.runSeconds(0.1);
  EXPECT_TRUE(obj("MenuBg").activeSelf());
  EXPECT_FALSE(obj("StageBg").activeSelf());
  EXPECT_FALSE(obj("Flames").activeSelf());
  EXPECT_FALSE(anim("Backdrop").pendingTriggers().count("end"));
  EXPECT_FALSE(anim("Fire").pendingTriggers().count("end"));
}

// 2 and 5 are the neighbours of the range on either side; a plain "3 or more" test would pass the
// others and fail on 5.
INSTANTIATE_TEST_SUITE_P(Streaks, MenuRageTest,
                         ::testing::Values(RageCase{0, false}, RageCase{2, false},
                                           RageCase{3, true}, RageCase{4, true},
                                           RageCase{5, false}));

class MenuSettingsTest : public MenuTestBase {};

TEST_F(MenuSettingsTest, SettingsPanelOpensAndCloses) {
  openMenu();
  tap("SettingsButton");
  EXPECT_TRUE(obj("SettingPanel").activeSelf());
  tap("SettingsClose");
  EXPECT_FALSE(obj("SettingPanel").activeSelf());
}

TEST_F(MenuSettingsTest, SoundToggleStoresEachPressAndPausesAllAudio) {
  openMenu();
  tap("SettingsButton");
  tap("SoundToggle");
  EXPECT_EQ(sharedVariables().soundEnable, 0);
  EXPECT_EQ(prefs().getInt(pref_keys::kSoundEnable, -1), 0);
  EXPECT_EQ(obj("SoundToggle").get<UIImage>()->sprite.name, "ui_sound_off");
  EXPECT_TRUE(audioPaused());
  tap("SoundToggle");
  EXPECT_EQ(sharedVariables().soundEnable, 1);
  EXPECT_EQ(prefs().getInt(pref_keys::kSoundEnable, -1), 1);
  EXPECT_EQ(obj("SoundToggle").get<UIImage>()->sprite.name, "ui_sound_on");
  EXPECT_FALSE(audioPaused());
}

TEST_F(MenuSettingsTest, VibrationToggleStoresEachPressAndLeavesAudioAlone) {
  openMenu();
  tap("SettingsButton");
  tap("VibrateToggle");
  EXPECT_EQ(sharedVariables().vibrateEnable, 0);
  EXPECT_EQ(prefs().getInt(pref_keys::kVibrateEnable, -1), 0);
  EXPECT_EQ(obj("VibrateToggle").get<UIImage>()->sprite.name, "ui_vibrate_off");
  EXPECT_FALSE(audioPaused());
  tap("VibrateToggle");
  EXPECT_EQ(sharedVariables().vibrateEnable, 1);
  EXPECT_EQ(prefs().getInt(pref_keys::kVibrateEnable, -1), 1);
  EXPECT_EQ(obj("VibrateToggle").get<UIImage>()->sprite.name, "ui_vibrate_on");
}

TEST_F(MenuSettingsTest, AStoredValueOtherThanOneReadsAsOffAndAPressTurnsItOn) {
  prefs().setInt(pref_keys::kSoundEnable, 7);
  openMenu();
  EXPECT_TRUE(audioPaused());
  obj("Menu").get<MainScript>()->Sound();
  EXPECT_EQ(sharedVariables().soundEnable, 1);
  EXPECT_FALSE(audioPaused());
}

// Play needs a "Stage1" to go to: a one-object scene in a scratch asset folder.
class MenuPlayTest : public MenuTestBase {
 protected:
  void SetUp() override {
    MenuTestBase::SetUp();
    // Kept before the folder is switched, both to copy from it below and to put it back in
    // TearDown.
    savedAssets_ = assetDir();
    std::filesystem::create_directories(assets_.path() / "scenes");
    std::ofstream(assets_.path() / "scenes" / "Stage1.json")
        << R"({"objects": [{"id": "StageMarker", "name": "StageMarker"}]})";
    std::filesystem::create_directories(assets_.path() / "catalogues");
    // The menu's load step reads the weapon catalogue and fails without it, so the scratch folder
    // needs a copy beside the stage.
    std::filesystem::copy_file(savedAssets_ / "catalogues" / "weapons.json",
                               assets_.path() / "catalogues" / "weapons.json");
    setAssetDir(assets_.path());
  }
  void TearDown() override {
    // The asset folder is a global setting; leaving it on the scratch folder would make later
    // tests look for their assets there.
    setAssetDir(savedAssets_);
    MenuTestBase::TearDown();
  }
  // Asks the engine for the active scene, so it turns true only when the load has completed, not
  // when it was requested.
  bool inStage() const { return engine.activeSceneName() == "Stage1"; }

  testing::TempDir assets_;
  std::filesystem::path savedAssets_;
};

TEST_F(MenuPlayTest, PlayStoresTheTargetWeaponAndLeavesForStage1After0_4s) {
  sharedVariables().playerItems[3] = true;
  sharedVariables().Save();
  openMenu();
  list().goToPanel(3);
  driver.run(1);
  tap("Play");
  EXPECT_EQ(sharedVariables().weaponSelected, 3);
  EXPECT_EQ(prefs().getInt(pref_keys::kWeaponSelected, -1), 3);
  EXPECT_FLOAT_EQ(obj("Music").get<AudioSource>()->volume, 0.0f);
  EXPECT_EQ(anim("Weapons").triggerCount("Start"), 1);
  EXPECT_EQ(anim("Title").triggerCount("Start"), 1);
  EXPECT_EQ(anim("Play").triggerCount("End"), 1);
  EXPECT_EQ(anim("StageText").triggerCount("hide"), 1);
  EXPECT_EQ(anim("BestText").triggerCount("hide"), 1);
  EXPECT_EQ(anim("CoinsGroup").triggerCount("hide"), 1);
  EXPECT_EQ(anim("SettingsButton").triggerCount("End"), 1);
  EXPECT_EQ(anim("SettingsHolder").triggerCount("End"), 1);
  driver.runSeconds(0.3);
  EXPECT_FALSE(inStage());
  driver.runSeconds(0.15);
  EXPECT_TRUE(inStage());
  EXPECT_EQ(engine.findObjectOfType<MainScript>(), nullptr);
  EXPECT_NO_THROW(obj("StageMarker"));
}

TEST_F(MenuPlayTest, ASecondPressBeforeTheSceneChangeDoesNothing) {
  sharedVariables().playerItems[2] = true;
  sharedVariables().Save();
  openMenu();
  tap("Play");  // on weapon 0
  driver.runSeconds(0.2);
  // Still on screen: the list moves to an owned weapon and play is pressed again.
  list().goToPanel(2);
  driver.run(1);
  tap("Play");
  EXPECT_EQ(button("Play").pressCount, 2);
  EXPECT_EQ(sharedVariables().weaponSelected, 0);
  EXPECT_EQ(prefs().getInt(pref_keys::kWeaponSelected, -1), 0);
  EXPECT_EQ(anim("Play").triggerCount("End"), 1);
  EXPECT_EQ(anim("Weapons").triggerCount("Start"), 1);
  // The scene changes on the first press's schedule.
  driver.runSeconds(0.2);
  EXPECT_TRUE(inStage());
}

TEST_F(MenuPlayTest, BlockPlayButtonFollowsTheOwnershipOfTheTargetPanel) {
  sharedVariables().playerItems[4] = true;
  sharedVariables().Save();
  openMenu();
  const struct {
    int panel;
    bool usable;
  } steps[] = {{1, false}, {4, true}, {9, false}, {0, true}};
  for (const auto& s : steps) {
    list().goToPanel(s.panel);
    EXPECT_EQ(button("Play").interactable, s.usable) << "panel " << s.panel;
  }
  // Not usable: a tap on play does nothing.
  list().goToPanel(1);
  driver.run(1);
  tap("Play");
  EXPECT_FALSE(obj("Menu").get<MainScript>()->leaving());
  driver.runSeconds(0.5);
  EXPECT_FALSE(inStage());
}

// The other tests move the list by call; here a real drag of one panel each way must reach
// BlockPlayButton as well.
TEST_F(MenuPlayTest, DraggingTheListRunsBlockPlayButton) {
  openMenu();
  dragList(-700);
  EXPECT_EQ(list().targetPanel(), 1);
  EXPECT_FALSE(button("Play").interactable);
  dragList(700);
  EXPECT_EQ(list().targetPanel(), 0);
  EXPECT_TRUE(button("Play").interactable);
}

}  // namespace
}  // namespace sky
