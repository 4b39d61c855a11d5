#pragma once
// A small menu scene for the menu's tests, and the test base that gives it a clean process:
// empty preferences, a temp data folder, a fixed clock, a fresh stand-in ad service.
//
// Layout (screen 1080 x 1920, canvas scale 1, origin bottom left): the weapon list covers the
// middle band (y 560 .. 1360); panel i sits i * 1080 units to the right, so only the target panel
// is on screen; its buy tag (the panel's own rectangle) is 400 x 200 at the screen centre.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "level/level_event_delivery.h"
#include "level_fixture.h"
#include "menu/main_script.h"
#include "platform/core/clock.h"
#include "platform/core/components/audio.h"
#include "platform/core/engine.h"
#include "platform/core/headless.h"
#include "platform/data/data_dir.h"
#include "platform/data/prefs.h"
#include "platform/services/ads_standin.h"
#include "platform/testing/temp_dir.h"
#include "platform/ui/ui_system.h"
#include "profile/shared_variables.h"
#include "stage/game_manager.h"

namespace sky::testing {

// The onClick call carries no index: every panel sends the same ItemButton. The Lock child stands
// for "not owned" and is what owned() looks at. Panel 2, for example, sits at offset 2160.
inline Json menuPanel(int i) {
  return {
      {"id", "Panel" + std::to_string(i)},
      {"components",
       {{{"type", "UIRect"}, {"offset", {1080 * i, 0}}, {"size", {400, 200}}},
        {{"type", "UIButton"}, {"onClick", {{{"target", "Menu"}, {"op", "ItemButton"}}}}}}},
      {"children", {{{"id", "Lock" + std::to_string(i)}, {"components", {{{"type", "UIRect"}}}}}}}};
}

// The offset counts from the centre of the parent, so on the full canvas {0, -300} is screen point
// (540, 660). The image is added just for the sound and vibrate toggles, the two buttons with
// sprite pairs in the Menu's fields.
inline Json menuButton(const std::string& id, const std::string& op, Json offset,
                       bool withImage = false) {
  Json comps = {{{"type", "UIRect"}, {"offset", offset}, {"size", {160, 160}}},
                {{"type", "UIButton"}, {"onClick", {{{"target", "Menu"}, {"op", op}}}}}};
  if (withImage) comps.push_back({{"type", "UIImage"}});
  return {{"id", id}, {"components", comps}};
}

inline Json uiText(const std::string& id, Json offset, bool animator) {
  Json comps = {{{"type", "UIRect"}, {"offset", offset}}, {{"type", "UIText"}}};
  if (animator) comps.push_back({{"type", "Animator"}});
  return {{"id", id}, {"components", comps}};
}

// Tests find objects by name; every fixture object is named after its id.
inline void nameAfterIds(Json& entry) {
  // A name already given wins. The id stays in place because the scene's references are written
  // with it.
  if (entry.contains("id") && !entry.contains("name")) entry["name"] = entry["id"];
  if (entry.contains("children"))
    for (Json& c : entry["children"]) nameAfterIds(c);
}

/// The fixture scene; its flames are shown, as if a rage had been brought back from a stage.
inline std::string menuFixtureScene() {
  Json panels = Json::array();
  for (int i = 0; i < static_cast<int>(weaponCatalogue().size()); ++i)
    panels.push_back(menuPanel(i));
  Json animator = {{"type", "Animator"}};
  Json canvasChildren = {
      {{"id", "CoinsGroup"},
       {"components", {{{"type", "UIRect"}}, animator}},
       {"children", {uiText("CoinsText", {400, 900}, false)}}},
      uiText("StageText", {0, 700}, true),
      uiText("BestText", {0, 600}, true),
      {{"id", "Title"}, {"components", {{{"type", "UIRect"}}, animator}}},
      {{"id", "Weapons"},
       {"components",
        {{{"type", "UIRect"}, {"size", {1080, 800}}},
         animator,
         {{"type", "ScrollSnap"},
          {"content", "Content"},
          {"panelSpacing", 1080},
          {"onPanelChanged", {{{"target", "Menu"}, {"op", "BlockPlayButton"}}}}}}},
       {"children",
        {{{"id", "Content"}, {"components", {{{"type", "UIRect"}}}}, {"children", panels}}}}},
      {{"id", "Play"},
       {"components",
        {{{"type", "UIRect"}, {"offset", {0, -700}}, {"size", {360, 160}}},
         animator,
         {{"type", "UIButton"}, {"onClick", {{{"target", "Menu"}, {"op", "PlayButton"}}}}}}}},
      {{"id", "SettingsHolder"},
       {"components", {{{"type", "UIRect"}}, animator}},
       {"children",
        {{{"id", "SettingsButton"},
          {"components",
           {{{"type", "UIRect"}, {"offset", {-440, 860}}, {"size", {120, 120}}},
            animator,
            {{"type", "UIButton"}, {"onClick", {{{"target", "Menu"}, {"op", "Settings"}}}}}}}}}}},
      {{"id", "SettingPanel"},
       {"active", false},
       {"components", {{{"type", "UIRect"}}}},
       {"children",
        {menuButton("SoundToggle", "Sound", {-200, 0}, true),
         menuButton("VibrateToggle", "Vibrate", {200, 0}, true),
         menuButton("SettingsClose", "ExitSettings", {0, -300})}}},
      {{"id", "BuyPanel"},
       {"active", false},
       {"components", {{{"type", "UIRect"}}}},
       {"children",
        {{{"id", "Window"}, {"components", {{{"type", "UIRect"}}}}},
         menuButton("Buy", "BuyButton", {0, -500}),
         menuButton("BuyClose", "ExitBuyPanel", {300, -500}),
         uiText("Price", {0, -400}, false),
         {{"id", "BuyMessage"},
          {"active", false},
          {"components", {{{"type", "UIRect"}}, {{"type", "UIText"}}}}},
         {{"id", "ExtraCoins"},
          {"active", false},
          {"components", {{{"type", "UIRect"}}}},
          {"children", {menuButton("Video", "ExtraCoinsByAdVideo", {-300, -500})}}}}}},
      {{"id", "PriceReduce"},
       {"active", false},
       {"components", {{{"type", "UIRect"}}, {{"type", "UIText"}}}}},
  };
  Json objects = {{{"id", "Profile"}, {"components", {{{"type", "SharedVariables"}}}}},
                  {{"id", "Holder"},
                   {"tag", "resolution"},
                   {"scale", {1, 2, 3}},
                   {"children", {{{"id", "MenuBg"}, {"active", false}}, {{"id", "StageBg"}}}}},
                  {{"id", "Backdrop"}, {"tag", "background"}, {"components", {animator}}},
                  {{"id", "Fire"},
                   {"tag", "fire"},
                   {"components", {animator}},
                   {"children", {{{"id", "Flames"}, {"components", {{{"type", "AudioSource"}}}}}}}},
                  {{"id", "Music"}, {"components", {{{"type", "AudioSource"}, {"volume", 0.8}}}}},
                  {{"id", "Canvas"},
                   {"components", {{{"type", "Canvas"}}, {{"type", "UIRect"}}}},
                   {"children", canvasChildren}},
                  {{"id", "Menu"},
                   {"components",
                    {{{"type", "MainScript"},
                      {"coinScoreText", "CoinsText"},
                      {"highestStageText", "StageText"},
                      {"bestScore", "BestText"},
                      {"weaponsAnim", "Weapons"},
                      {"weaponsScroll", "Weapons"},
                      {"weaponsScrollContent", "Content"},
                      {"titleAnim", "Title"},
                      {"buttonAnim", "Play"},
                      {"soundButton", "SoundToggle"},
                      {"vibrateButton", "VibrateToggle"},
                      {"settingsButton", "SettingsButton"},
                      {"settingPanel", "SettingPanel"},
                      {"soundSprites", {"ui_sound_on", "ui_sound_off"}},
                      {"vibrateSprites", {"ui_vibrate_on", "ui_vibrate_off"}},
                      {"backgroundAudioSource", "Music"},
                      {"price", "Price"},
                      {"BuyPanel", "BuyPanel"},
                      {"extraCoins", "ExtraCoins"},
                      {"priceReduceObject", "PriceReduce"},
                      {"buyMessage", "BuyMessage"}}}}}};
  for (Json& o : objects) nameAfterIds(o);
  return Json{{"objects", objects}}.dump();
}

/// A clean process for every test, and the fixture menu one call away.
class MenuTestBase : public ::testing::Test {
 protected:
  // One simulated second is 60 frames.
  static constexpr double kDt = 1.0 / 60.0;

  void SetUp() override {
    savedDataDir_ = persistentDataPath();
    setPersistentDataPath(dataDir_.path());
    clock_ = new FixedClock(ticksFromCivil(2024, 5, 1, 12), 0);
    setClock(std::unique_ptr<Clock>(clock_));
    AdsSettings settings;
    settings.overlay = false;
    settings.readyDelay = 0;
    settings.videoSeconds = 1.0;
    auto service = std::make_unique<StandInAds>(settings);
    ads_ = service.get();
    setAds(std::move(service));
    ads_->initialize("test", true);
    engine.addSystem(std::make_unique<UISystem>());
    engine.addSystem(std::make_unique<AdsTicker>());
    engine.addSystem(std::make_unique<LevelEventDelivery>());
    useProfile();
    useLevel();
  }

  // Runs before the members are destroyed, so the global path has left the temp folder by the time
  // dataDir_ goes.
  void TearDown() override { setPersistentDataPath(savedDataDir_); }

  /// Loads the fixture menu and runs its first frame (the start steps).
  MainScript& openMenu() {
    engine.loadSceneFromJson("FirstScene", menuFixtureScene());
    driver.run(1);
    MainScript* m = engine.findObjectOfType<MainScript>();
    // Throws instead of using an ASSERT macro, which cannot return from a function that has a
    // result; GoogleTest reports the exception as a failure.
    if (!m) throw std::runtime_error("no menu in the fixture");
    return *m;
  }

  // The first match wins, so names must be unique among live objects. Objects being destroyed are
  // skipped, so that after a scene is loaded again the new object is found and not the old one.
  // Inactive objects are found too, which lets tests check that a panel is hidden.
  GameObject& obj(const std::string& name) const {
    for (auto& o : engine.objects())
      if (o->name == name && !o->destroying()) return *o;
    throw std::runtime_error("no object " + name);
  }
  // This and the next three helpers dereference the component unchecked: the named object must
  // carry it. text() returns a reference into the component, so copy the string if it must outlive
  // the object.
  UIButton& button(const std::string& name) const { return *obj(name).get<UIButton>(); }
  const std::string& text(const std::string& name) const { return obj(name).get<UIText>()->text; }
  Animator& anim(const std::string& name) const { return *obj(name).get<Animator>(); }
  ScrollSnap& list() const { return *obj("Weapons").get<ScrollSnap>(); }
  // Needs both signs, the lock hidden and the buy button disabled. A panel with only one of them
  // counts as not owned.
  bool owned(int panel) const {
    const std::string n = std::to_string(panel);
    return !obj("Lock" + n).activeSelf() && !button("Panel" + n).enabled();
  }

  /// Taps the centre of a UI element as it was laid out in the last frame.
  void tap(const std::string& name) {
    // screenX and screenY are the lower left corner, so half the size is added. For Panel0 on
    // screen that is 340 + 200 = 540 and 860 + 100 = 960.
    const UIRect& r = *obj(name).get<UIRect>();
    driver.tap({r.screenX + r.screenW * 0.5f, r.screenY + r.screenH * 0.5f});
    // Frames are run here so that the caller can check the outcome straight away.
    driver.run(2);
  }
  /// A horizontal drag across the upper part of the weapon list, clear of the buy tags.
  void dragList(float dx) {
    // The buy tag ends at y 1060 and the list at 1360, so 1260 is inside the list and above the
    // tag.
    const float x = 540, y = 1260;
    const std::uint64_t f = engine.frameCount();
    driver.schedule({f + 1, PointerEvent::Kind::Press, {x, y}});
    // With dx = -600 the moves go 480, 420, ... down to -60, one per frame from f + 2 to f + 11.
    // The release follows at the same point as the last move.
    for (int i = 1; i <= 10; ++i)
      driver.schedule({f + 1 + static_cast<std::uint64_t>(i),
                       PointerEvent::Kind::Move,
                       {x + dx * static_cast<float>(i) / 10.0f, y}});
    driver.schedule({f + 12, PointerEvent::Kind::Release, {x + dx, y}});
    // Twelve frames reach the release; the thirteenth runs after it.
    driver.run(13);
  }

  // Members are destroyed in reverse order: the driver, which refers to the engine, goes before
  // it, and the temp folder goes last.
  TempDir dataDir_;
  std::filesystem::path savedDataDir_;
  FixedClock* clock_ = nullptr;
  StandInAds* ads_ = nullptr;
  Engine engine;
  HeadlessDriver driver{engine, kDt};
};

}  // namespace sky::testing
