// UI layout (rectangles and world positions), button presses from taps, and scroll-snap drags.
#include "platform/ui/ui_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/headless.h"
#include "platform/data/registry.h"

namespace sky {
namespace {

class UITarget : public Behaviour {
 public:
  int taps = 0, changes = 0, refusals = 0;
  void Tap() { ++taps; }
  void Changed() { ++changes; }
  void Refused() { ++refusals; }
  static void describe(Schema<UITarget>& s) {
    s.op("Tap", &UITarget::Tap).op("Changed", &UITarget::Changed).op("Refused", &UITarget::Refused);
  }
};

// One engine with a UI system, a 540 x 960 canvas at scale 1 and a behaviour buttons can call.
struct UIScene {
  UIScene() {
    Registry::instance().add<UITarget>("UITarget");
    engine.setScreenSize(540, 960);
    engine.addSystem(std::make_unique<UISystem>());
    canvas = &engine.createObject("canvas");
    auto& c = canvas->add<Canvas>();
    c.referenceWidth = 540;
    c.referenceHeight = 960;
    target = &engine.createObject("target").add<UITarget>();
  }

  GameObject& element(GameObject* parent, Vec2 offset, Vec2 size) {
    auto& o = engine.createObject("element", parent ? parent : canvas);
    auto& r = o.add<UIRect>();
    r.offset = offset;
    r.size = size;
    return o;
  }
  UIButton& button(Vec2 offset, Vec2 size, GameObject* parent = nullptr) {
    auto& b = element(parent, offset, size).add<UIButton>();
    b.onClick.push_back({ObjectRef(&target->gameObject()), "Tap"});
    return b;
  }
  void pointer(PointerEvent::Kind kind, float x, float y, int framesFromNow = 1) {
    driver.schedule(
        {engine.frameCount() + static_cast<std::uint64_t>(framesFromNow), kind, {x, y}});
  }
  /// A horizontal drag of `dx` pixels over `frames` frames at height y, then a release.
  void drag(float x, float y, float dx, int frames) {
    pointer(PointerEvent::Kind::Press, x, y, 1);
    for (int i = 1; i <= frames; ++i)
      pointer(PointerEvent::Kind::Move, x + dx * static_cast<float>(i) / static_cast<float>(frames),
              y, 1 + i);
    pointer(PointerEvent::Kind::Release, x + dx, y, frames + 2);
    driver.run(frames + 2);
  }

  Engine engine;
  HeadlessDriver driver{engine};
  GameObject* canvas = nullptr;
  UITarget* target = nullptr;
};

class UISystemTest : public ::testing::Test, public UIScene {};

struct LayoutCase {
  const char* what;
  Vec2 anchor, pivot, offset, size;
  float x, y, w, h;  // expected screen rectangle
};

TEST_F(UISystemTest, RectsFollowAnchorPivotOffsetAndCanvasScale) {
  // A 1080 x 1920 reference on a 540 x 960 screen: half a pixel per canvas unit.
  canvas->get<Canvas>()->referenceWidth = 1080;
  canvas->get<Canvas>()->referenceHeight = 1920;
  const LayoutCase cases[] = {
      {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, 220, 455, 100, 50},
      {"bottom left", {0, 0}, {0, 0}, {20, 40}, {200, 100}, 10, 20, 100, 50},
      {"top right", {1, 1}, {1, 1}, {-20, -40}, {200, 100}, 430, 890, 100, 50},
      {"top edge, hanging", {0.5f, 1}, {0.5f, 1}, {0, 0}, {1080, 200}, 0, 860, 540, 100},
  };
  for (const auto& c : cases) {
    auto& o = element(nullptr, c.offset, c.size);
    auto& r = *o.get<UIRect>();
    r.anchor = c.anchor;
    r.pivot = c.pivot;
    engine.step(1.0 / 60);
    EXPECT_FLOAT_EQ(canvas->get<Canvas>()->scale, 0.5f);
    EXPECT_FLOAT_EQ(r.screenX, c.x) << c.what;
    EXPECT_FLOAT_EQ(r.screenY, c.y) << c.what;
    EXPECT_FLOAT_EQ(r.screenW, c.w) << c.what;
    EXPECT_FLOAT_EQ(r.screenH, c.h) << c.what;
    EXPECT_NEAR(o.position().x, c.x + c.w / 2, 1e-3) << c.what;
    EXPECT_NEAR(o.position().y, c.y + c.h / 2, 1e-3) << c.what;
  }
}

TEST_F(UISystemTest, ChildrenLayOutInTheirParentAndFollowItsScale) {
  auto& parent = element(nullptr, {100, 0}, {200, 200});  // x 270..470, y 380..580
  auto& child = element(&parent, {10, 0}, {50, 50});
  auto& cr = *child.get<UIRect>();
  cr.anchor = {0, 0};
  cr.pivot = {0, 0};
  engine.step(1.0 / 60);
  EXPECT_FLOAT_EQ(cr.screenX, 280);
  EXPECT_FLOAT_EQ(cr.screenY, 380);

  parent.setLocalScale({2, 2, 1});  // about its centre (370, 480): now x 170..570, y 280..680
  engine.step(1.0 / 60);
  EXPECT_FLOAT_EQ(cr.screenX, 190);
  EXPECT_FLOAT_EQ(cr.screenY, 280);
  EXPECT_FLOAT_EQ(cr.screenW, 100);
  EXPECT_NEAR(child.position().x, 240, 1e-3);  // still the element's centre in screen pixels
  EXPECT_NEAR(child.position().y, 330, 1e-3);

  // A screen that is wider than the reference keeps the canvas scale of its height.
  engine.setScreenSize(1000, 960);
  engine.step(1.0 / 60);
  EXPECT_FLOAT_EQ(canvas->get<Canvas>()->scale, 1.0f);
  EXPECT_NEAR(parent.position().x, 600, 1e-3);
}

struct TapCase {
  const char* what;
  std::function<void(UIScene&, UIButton&)> setup;
  Vec2 tap;
  int taps;
};

TEST(UISystemTaps, ATapPressesTheTopmostInteractableButtonUnderIt) {
  const TapCase cases[] = {
      {"on the button", [](UIScene&, UIButton&) {}, {270, 480}, 1},
      {"beside it", [](UIScene&, UIButton&) {}, {400, 480}, 0},
      {"not interactable", [](UIScene&, UIButton& b) { b.interactable = false; }, {270, 480}, 0},
      {"component disabled", [](UIScene&, UIButton& b) { b.setEnabled(false); }, {270, 480}, 0},
      {"object inactive",
       [](UIScene&, UIButton& b) { b.gameObject().setActive(false); },
       {270, 480},
       0},
      {"canvas inactive", [](UIScene& t, UIButton&) { t.canvas->setActive(false); }, {270, 480}, 0},
      {"covered by a later button",
       [](UIScene& t, UIButton&) {
         t.element(nullptr, {0, 0}, {300, 300}).add<UIButton>();
       },
       {270, 480},
       0},
      {"covered by a non-interactable one",
       [](UIScene& t, UIButton&) {
         t.element(nullptr, {0, 0}, {300, 300}).add<UIButton>().interactable = false;
       },
       {270, 480},
       0},
      {"under a button of a lower canvas",
       [](UIScene& t, UIButton&) {
         t.canvas->get<Canvas>()->sortingOrder = 2;
         auto& low = t.engine.createObject("low canvas");
         low.add<Canvas>().referenceWidth = 540;
         low.get<Canvas>()->referenceHeight = 960;
         t.element(&low, {0, 0}, {300, 300}).add<UIButton>();
       },
       {270, 480},
       1},
  };
  for (const auto& c : cases) {
    UIScene s;
    UIButton& b = s.button({0, 0}, {100, 100});
    c.setup(s, b);
    s.driver.tap(c.tap);
    s.driver.run(3);
    EXPECT_EQ(s.target->taps, c.taps) << c.what;
    EXPECT_EQ(b.pressCount, c.taps) << c.what;
  }
}

TEST_F(UISystemTest, HoldingThePointerFiresOnceAtTheRelease) {
  button({0, 0}, {100, 100});
  pointer(PointerEvent::Kind::Press, 270, 480);
  driver.run(10);
  EXPECT_EQ(target->taps, 0) << "a button fires on release";
  EXPECT_EQ(engine.system<UISystem>()->buttonUnderPress(), nullptr);  // only in the press frame
  pointer(PointerEvent::Kind::Release, 270, 480);
  driver.run(3);
  EXPECT_EQ(target->taps, 1);
}

TEST(UISystemRelease, AButtonFiresAtTheReleaseOfAPressThatStayedAndIsStillOverIt) {
  // The button spans x 220..320 at y 430..530; the slop on a 540 x 960 screen is 13.5 pixels.
  struct Case {
    const char* what;
    std::vector<Vec2> moves;  // where the pointer goes while held, one frame each
    Vec2 release;
    std::function<void(UIButton&)> meanwhile;  // done to the button while it is held
    int taps;
  };
  const Case cases[] = {
      {"released where pressed", {}, {270, 480}, nullptr, 1},
      {"wandered within the slop", {{276, 484}, {262, 477}}, {266, 482}, nullptr, 1},
      {"moved past the slop, still over it", {{300, 480}}, {300, 480}, nullptr, 0},
      {"moved off and back", {{270, 600}, {270, 480}}, {270, 480}, nullptr, 0},
      {"made not interactable meanwhile",
       {},
       {270, 480},
       [](UIButton& b) { b.interactable = false; },
       0},
      {"hidden meanwhile", {}, {270, 480}, [](UIButton& b) { b.gameObject().setActive(false); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UIScene s;
    UIButton& b = s.button({0, 0}, {100, 100});
    s.pointer(PointerEvent::Kind::Press, 270, 480);
    s.driver.run(1);
    EXPECT_EQ(s.target->taps, 0) << "nothing fires at the press";
    for (Vec2 m : c.moves) {
      s.pointer(PointerEvent::Kind::Move, m.x, m.y);
      s.driver.run(1);
    }
    if (c.meanwhile) c.meanwhile(b);
    s.pointer(PointerEvent::Kind::Release, c.release.x, c.release.y);
    s.driver.run(2);
    EXPECT_EQ(s.target->taps, c.taps);
  }
}

class ScrollSnapTest : public UISystemTest {
 protected:
  void SetUp() override {
    auto& view = element(nullptr, {0, 0}, {540, 400});  // y 280..680
    scroll = &view.add<ScrollSnap>();
    scroll->panelSpacing = 600;
    auto& content = element(&view, {0, 0}, {540, 400});
    for (int i = 0; i < 3; ++i) panels[i] = &element(&content, {600.0f * i, 0}, {400, 300});
    scroll->content = ObjectRef(&content);
    scroll->onPanelChanged.push_back({ObjectRef(&target->gameObject()), "Changed"});
  }
  ScrollSnap* scroll = nullptr;
  GameObject* panels[3] = {};
};

struct SwipeCase {
  const char* what;
  float dx;
  int frames;
  int panel;
};

TEST_F(ScrollSnapTest, ReleaseSnapsToTheNearestPanelOrTheNextOnAQuickSwipe) {
  const SwipeCase cases[] = {
      {"slow drag past half a panel", -400, 40, 1},
      {"slow drag short of half a panel", -200, 40, 0},
      {"quick short swipe", -100, 3, 1},
      {"quick swipe the wrong way at the first panel", 100, 3, 0},
      {"slow drag over two panels", -1300, 60, 2},
  };
  for (const auto& c : cases) {
    scroll->scrollX = 0;
    scroll->goToPanel(0);
    target->changes = 0;
    drag(270, 480, c.dx, c.frames);
    EXPECT_EQ(scroll->targetPanel(), c.panel) << c.what;
    EXPECT_EQ(target->changes, c.panel == 0 ? 0 : 1) << c.what;
    driver.run(120);
    EXPECT_NEAR(scroll->scrollX, 600.0f * c.panel, 0.5f) << c.what;
    // The chosen panel sits where panel 0 started: in the middle of the view.
    EXPECT_NEAR(panels[c.panel]->position().x, 270, 0.5f) << c.what;
  }
}

TEST_F(ScrollSnapTest, TheListFollowsTheFingerWhileDragging) {
  pointer(PointerEvent::Kind::Press, 300, 480);
  pointer(PointerEvent::Kind::Move, 200, 480, 2);
  driver.run(3);
  EXPECT_TRUE(scroll->dragging);
  EXPECT_FLOAT_EQ(scroll->scrollX, 100);
  EXPECT_NEAR(panels[1]->position().x, 270 + 600 - 100, 1e-3);
  // Released at once: a quick swipe, on to the next panel.
  pointer(PointerEvent::Kind::Release, 200, 480);
  driver.run(60);
  EXPECT_EQ(scroll->targetPanel(), 1);
  EXPECT_FALSE(scroll->dragging);
  // A drag that starts outside the list does not move it.
  drag(270, 100, -400, 40);
  EXPECT_EQ(scroll->targetPanel(), 1);
  EXPECT_FLOAT_EQ(scroll->scrollX, 600);
}

TEST_F(ScrollSnapTest, GoToPanelNotifiesOnceAndTheListEasesThere) {
  scroll->goToPanel(2);
  scroll->goToPanel(2);
  scroll->goToPanel(9);  // clamped to the last panel, which it already is
  EXPECT_EQ(target->changes, 1);
  EXPECT_EQ(scroll->targetPanel(), 2);
  driver.run(1);
  EXPECT_GT(scroll->scrollX, 0);
  EXPECT_LT(scroll->scrollX, 1200);
  driver.run(120);
  EXPECT_FLOAT_EQ(scroll->scrollX, 1200);
}

}  // namespace
}  // namespace sky

namespace sky {
namespace {

// A row lays its active children out left to right, centred on itself; a hidden child leaves no
// gap and the line re-centres.
TEST_F(UISystemTest, ARowCentresItsActiveChildrenInOneLine) {
  GameObject& row = element(nullptr, {0, 100}, {400, 50});
  row.add<UIRow>().spacing = 10;
  GameObject& a = element(&row, {0, 0}, {40, 20});
  GameObject& b = element(&row, {0, 0}, {60, 20});
  GameObject& c = element(&row, {123, 5}, {100, 20});  // its own x offset does not count
  engine.step(1.0 / 60);
  // 40 + 10 + 60 + 10 + 100 = 220 wide, centred on x 270: from 160 to 380.
  EXPECT_FLOAT_EQ(a.get<UIRect>()->screenX, 160);
  EXPECT_FLOAT_EQ(b.get<UIRect>()->screenX, 210);
  EXPECT_FLOAT_EQ(c.get<UIRect>()->screenX, 280);
  EXPECT_FLOAT_EQ(c.get<UIRect>()->screenY, 480 + 100 - 10 + 5) << "y keeps anchor and offset";
  b.setActive(false);
  engine.step(1.0 / 60);
  // 40 + 10 + 100 = 150: from 195 to 345.
  EXPECT_FLOAT_EQ(a.get<UIRect>()->screenX, 195);
  EXPECT_FLOAT_EQ(c.get<UIRect>()->screenX, 245);
}

// A press on a button that is not interactable runs its refusal, never its click; an
// interactable one never refuses.
TEST_F(UISystemTest, APressOnANonInteractableButtonRunsItsRefusal) {
  UIButton& b = button({0, 0}, {100, 100});
  b.onRefused.push_back({ObjectRef(&target->gameObject()), "Refused"});
  for (bool interactable : {false, true}) {
    SCOPED_TRACE(interactable ? "interactable" : "not interactable");
    b.interactable = interactable;
    const int taps = target->taps, refusals = target->refusals;
    pointer(PointerEvent::Kind::Press, 270, 480);
    pointer(PointerEvent::Kind::Release, 270, 480, 2);
    driver.run(3);
    EXPECT_EQ(target->taps - taps, interactable ? 1 : 0);
    EXPECT_EQ(target->refusals - refusals, interactable ? 0 : 1);
  }
}

}  // namespace
}  // namespace sky
