// Touches on the real menu through the real UI system: buttons fire on release, when the finger
// stayed near the press and is still over the button; a press that turns into a drag belongs to
// the weapon list. In a stage the throw still happens at the press.
#include "game_fixture.h"
#include "level_fixture.h"
#include "platform/core/components/ui.h"

namespace sky {
namespace {

using Kind = PointerEvent::Kind;

class MenuTouch : public testing::GameFixture {
 protected:
  Vec2 centreOf(const std::string& name) {
    GameObject* o = named(name);
    EXPECT_NE(o, nullptr) << name;
    auto* r = o ? o->get<UIRect>() : nullptr;
    return r ? Vec2{r->screenX + r->screenW / 2, r->screenY + r->screenH / 2} : Vec2{};
  }
  /// A press at `from`, the finger moved by `by` over `frames` frames, then the release there.
  void gesture(Vec2 from, Vec2 by, int frames) {
    const std::uint64_t f = engine.frameCount() + 1;
    driver.schedule({f, Kind::Press, from});
    for (int i = 1; i <= frames; ++i) {
      const float k = static_cast<float>(i) / static_cast<float>(frames);
      driver.schedule(
          {f + static_cast<std::uint64_t>(i), Kind::Move, {from.x + by.x * k, from.y + by.y * k}});
    }
    driver.schedule({f + static_cast<std::uint64_t>(frames) + 1, Kind::Release, from + by});
    driver.run(frames + 2);
  }
  ScrollSnap& weapons() { return *named("Weapons")->get<ScrollSnap>(); }
  /// The menu at rest on the panel of weapon 1, not owned: its price tag opens the shop.
  void onLockedWeapon() {
    launch("FirstScene");
    driver.run(30);
    gesture({800, 900}, {-500, 0}, 8);  // a swipe across the list's middle
    driver.runSeconds(1);
    ASSERT_EQ(weapons().targetPanel(), 1);
    ASSERT_TRUE(shown("Weapon1"));
  }
};

TEST_F(MenuTouch, ThePriceTagOpensTheShopOnlyForATap) {
  struct Case {
    const char* what;
    Vec2 by;
    int frames;
    bool opens;
    int panel;  // where the list comes to rest
  };
  for (Case c : {Case{"a tap", {0, 0}, 1, true, 1},
                 Case{"a press that wanders a little", {12, -8}, 4, true, 1},
                 Case{"a swipe to the next weapon", {-500, 0}, 8, false, 2},
                 Case{"a slow drag that comes back", {-200, 0}, 30, false, 1}}) {
    SCOPED_TRACE(c.what);
    onLockedWeapon();
    gesture(centreOf("Weapon1"), c.by, c.frames);
    driver.runSeconds(1);  // the shop opens 0.2 s after the tap
    EXPECT_EQ(shown("BuyPanel"), c.opens);
    EXPECT_EQ(weapons().targetPanel(), c.panel);
    EXPECT_FALSE(weapons().dragging) << "the list is free again";
  }
}

TEST_F(MenuTouch, PlayStartsTheRunAtTheReleaseAndNotWhenTheFingerSlidesOff) {
  launch("FirstScene");
  driver.run(30);
  gesture(centreOf("PlayButton"), {0, 300}, 6);
  driver.runSeconds(1);
  EXPECT_EQ(engine.activeSceneName(), "FirstScene") << "slid off: nothing pressed";

  const Vec2 play = centreOf("PlayButton");
  driver.schedule({engine.frameCount() + 1, Kind::Press, play});
  driver.runSeconds(1);
  EXPECT_EQ(engine.activeSceneName(), "FirstScene") << "held: not yet";
  driver.schedule({engine.frameCount() + 1, Kind::Release, play});
  ASSERT_TRUE(runUntil([&] { return engine.activeSceneName() == "Stage1"; }, 2));
}

TEST_F(MenuTouch, InAStageTheKnifeFliesAtThePress) {
  testing::MapBuilder m;
  m.knifeCount = 3;
  for (int p = 0; p < 4; ++p) m.target(p, "Bat", {{200, 500}, {400, 500}}, "linear", 1);
  launchMap("Stage2", m.map());
  GameManager* g = controller();
  ASSERT_TRUE(runUntil([&] { return !g->stopKnifeHit; }, 5));
  driver.schedule({engine.frameCount() + 1, Kind::Press, {540, 300}});
  driver.run(1);
  EXPECT_EQ(levelState().currentKnifeCount(), 2) << "thrown in the frame of the press";
  ASSERT_NE(g->knifeHolder.get(), nullptr);
}

}  // namespace
}  // namespace sky
