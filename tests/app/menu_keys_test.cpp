// The real menu and a real stage played from keys through the real UI system: the arrows choose
// the weapon and Return plays, the settings panel is reached and closed by keys, and in a stage
// the arrows aim the marker and Space throws from it.
#include "game_fixture.h"
#include "level_fixture.h"
#include "platform/core/components/ui.h"

namespace sky {
namespace {

using Key = Input::Key;

class MenuKeys : public testing::GameFixture {
 protected:
  /// Presses and lets go of a key: one frame down, the next frame up.
  void key(Key k) {
    engine.input().keyDown(k);
    driver.run(1);
    engine.input().keyUp(k);
    driver.run(1);
  }
  UIButton* focused() {
    for (auto& o : engine.objects())
      if (auto* b = o->get<UIButton>(); b && b->focused && o->activeInHierarchy()) return b;
    return nullptr;
  }
  std::string focusedName() {
    UIButton* b = focused();
    return b ? b->gameObject().name : "";
  }
};

TEST_F(MenuKeys, TheArrowsChooseTheWeaponAndReturnPlays) {
  launch("FirstScene");
  driver.run(30);
  auto& weapons = *named("Weapons")->get<ScrollSnap>();
  key(Key::Right);
  key(Key::Right);
  EXPECT_EQ(weapons.targetPanel(), 2);
  key(Key::Left);
  EXPECT_EQ(weapons.targetPanel(), 1);
  EXPECT_EQ(focusedName(), "PlayButton") << "the focus starts on PLAY and is shown";
  key(Key::Left);  // back on the first weapon, the one owned
  driver.runSeconds(0.5);
  key(Key::Confirm);
  ASSERT_TRUE(runUntil([&] { return engine.activeSceneName() == "Stage1"; }, 3));
}

TEST_F(MenuKeys, TheSettingsPanelIsReachedByKeysAndBackClosesIt) {
  launch("FirstScene");
  driver.run(30);
  // Up and down reach the settings button; its panel then keeps the keys to itself.
  for (int i = 0; i < 8 && focusedName() != "SettingsButton"; ++i) key(Key::Down);
  ASSERT_EQ(focusedName(), "SettingsButton");
  key(Key::Confirm);
  driver.runSeconds(0.5);
  ASSERT_TRUE(shown("SettingsPanel"));
  std::vector<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    key(Key::Down);
    seen.push_back(focusedName());
  }
  for (const std::string& name : seen)
    EXPECT_TRUE(name == "SoundButton" || name == "VibrateButton" || name == "LanguageButton" ||
                name == "ReduceMotionEntry" || name == "HowToPlayButton" || name == "SettingsClose")
        << name << " is not in the settings panel";
  const int sound = sharedVariables().soundEnable;
  while (focusedName() != "SoundButton") key(Key::Down);
  key(Key::Confirm);
  EXPECT_NE(sharedVariables().soundEnable, sound) << "Confirm pressed the sound button";
  key(Key::Back);
  driver.runSeconds(0.5);
  EXPECT_FALSE(shown("SettingsPanel"));
  EXPECT_FALSE(engine.input().takePauseRequest()) << "Back closed the panel, it did not pause";
}

TEST_F(MenuKeys, InAStageTheArrowsAimTheMarkerAndSpaceThrowsFromIt) {
  testing::MapBuilder m;
  m.knifeCount = 3;
  for (int p = 0; p < 4; ++p) m.target(p, "Bat", {{200, 500}, {400, 500}}, "linear", 1);
  launchMap("Stage2", m.map());
  GameManager* g = controller();
  ASSERT_TRUE(runUntil([&] { return !g->stopKnifeHit; }, 5));
  GameObject* marker = named("AimMarker");
  ASSERT_NE(marker, nullptr);
  EXPECT_FALSE(marker->get<UIImage>()->enabled()) << "hidden until a key is used";

  engine.input().keyDown(Key::Right);
  driver.runSeconds(0.25);
  engine.input().keyUp(Key::Right);
  driver.run(1);
  EXPECT_TRUE(marker->get<UIImage>()->enabled());
  const float markerX = marker->position().x;
  EXPECT_GT(markerX, 540 + 200) << "a quarter second of Right moved it well right of the middle";

  key(Key::Confirm);
  EXPECT_EQ(levelState().currentKnifeCount(), 2);
  ASSERT_NE(g->knifeHolder.get(), nullptr);
  const Vec3 expected = engine.camera().screenToWorld({markerX, -5.5f, 10}, engine.screenWidth(),
                                                      engine.screenHeight());
  EXPECT_NEAR(g->knifeHolder->position().x, expected.x, 1e-3)
      << "the knife starts under the marker";
  EXPECT_FALSE(engine.input().pointerHeld()) << "the key's tap is over";

  // Held far left, it stops inside the play area.
  engine.input().keyDown(Key::Left);
  driver.runSeconds(2);
  engine.input().keyUp(Key::Left);
  driver.run(1);
  EXPECT_GT(marker->position().x, 0);
  EXPECT_LT(marker->position().x, 540 - 400);
}

}  // namespace
}  // namespace sky
