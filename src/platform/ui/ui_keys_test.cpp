// The UI from keys: which buttons the keys reach (above the topmost barrier), moving the focus,
// Confirm and Back, a list turned by Left and Right, and what is left to the game.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/ui_system.h"

namespace sky {
namespace {

using Key = Input::Key;

// A menu of three buttons in a column and a popup (shade, frame, OK, close) over it.
struct KeysScene {
  explicit KeysScene(bool withList = false) {
    engine.setScreenSize(540, 960);
    engine.addSystem(std::make_unique<UISystem>());
    canvas = &engine.createObject("canvas");
    auto& c = canvas->add<Canvas>();
    c.referenceWidth = 540;
    c.referenceHeight = 960;
    top = &button("top", canvas, {0, 200});
    play = &button("play", canvas, {0, 0});
    play->focusFirst = true;
    bottom = &button("bottom", canvas, {0, -200});
    if (withList) {
      auto& view = element("list", canvas, {0, 350}, {540, 200});
      list = &view.add<ScrollSnap>();
      list->panelSpacing = 600;
      auto& content = element("content", &view, {0, 0}, {540, 200});
      for (int i = 0; i < 3; ++i)
        element("panel", &content, {600.0f * static_cast<float>(i), 0}, {400, 150});
      list->content = ObjectRef(&content);
    }
    popup = &element("popup", canvas, {0, 0}, {540, 960});
    shade = &button("shade", popup, {0, 0}, {540, 960});
    shade->focusBarrier = true;
    frame = &button("frame", popup, {0, 0}, {400, 400});
    frame->focusable = false;
    ok = &button("ok", popup, {-80, 0});
    close = &button("close", popup, {80, 0});
    close->backKey = true;
    popup->setActive(false);
  }
  GameObject& element(const char* name, GameObject* parent, Vec2 offset, Vec2 size) {
    auto& o = engine.createObject(name, parent);
    auto& r = o.add<UIRect>();
    r.offset = offset;
    r.size = size;
    return o;
  }
  UIButton& button(const char* name, GameObject* parent, Vec2 offset, Vec2 size = {120, 80}) {
    return element(name, parent, offset, size).add<UIButton>();
  }
  /// Presses and lets go of each key, one frame each.
  void keys(const std::vector<Key>& ks) {
    for (Key k : ks) {
      engine.input().keyDown(k);
      engine.input().keyUp(k);
      engine.step(1.0 / 60);
    }
  }
  std::string focused() const {
    std::string names;
    for (UIButton* b : {top, play, bottom, shade, frame, ok, close})
      if (b->focused) names += (names.empty() ? "" : ",") + b->gameObject().name;
    return names;
  }

  Engine engine;
  GameObject* canvas = nullptr;
  GameObject* popup = nullptr;
  ScrollSnap* list = nullptr;
  UIButton *top, *play, *bottom, *shade, *frame, *ok, *close;
};

struct FocusCase {
  const char* what;
  bool popupOpen;
  std::vector<Key> keys;
  std::string focused;  ///< the ringed button after the keys
  std::string pressed;  ///< the buttons pressed, in order of the list above
  bool pauseAsked;
};

TEST(UIKeys, TheFocusMovesThroughThePanelTheKeysReachAndConfirmAndBackPressIt) {
  const FocusCase cases[] = {
      {"the first key shows the focus where it starts", false, {Key::Down}, "play", "", false},
      {"down and up move in drawing order", false, {Key::Down, Key::Down}, "bottom", "", false},
      {"the focus wraps round", false, {Key::Down, Key::Down, Key::Down}, "top", "", false},
      {"up from the start", false, {Key::Up, Key::Up}, "top", "", false},
      {"Next moves on as Down does", false, {Key::Next, Key::Next}, "bottom", "", false},
      {"Confirm at once presses where the focus starts",
       false,
       {Key::Confirm},
       "play",
       "play",
       false},
      {"Confirm presses the focused button",
       false,
       {Key::Down, Key::Up, Key::Confirm},
       "top",
       "top",
       false},
      {"Back with nothing to close asks for a pause", false, {Key::Back}, "play", "", true},
      {"Pause asks for a pause", false, {Key::Pause}, "", "", true},
      {"an open popup keeps the keys: the shade and frame are never focused",
       true,
       {Key::Down, Key::Down, Key::Down, Key::Down},
       "close",
       "",
       false},
      {"Confirm in the popup", true, {Key::Confirm}, "ok", "ok", false},
      {"Back presses the popup's back button", true, {Key::Back}, "ok", "close", false},
      {"Left and Right move the focus where there is no list",
       true,
       {Key::Right, Key::Right},
       "close",
       "",
       false},
  };
  for (const auto& c : cases) {
    KeysScene s;
    s.popup->setActive(c.popupOpen);
    s.engine.step(1.0 / 60);
    s.keys(c.keys);
    EXPECT_EQ(s.focused(), c.focused) << c.what;
    std::string pressed;
    for (UIButton* b : {s.top, s.play, s.bottom, s.shade, s.frame, s.ok, s.close})
      for (int i = 0; i < b->pressCount; ++i)
        pressed += (pressed.empty() ? "" : ",") + b->gameObject().name;
    EXPECT_EQ(pressed, c.pressed) << c.what;
    EXPECT_EQ(s.engine.input().takePauseRequest(), c.pauseAsked) << c.what;
  }
}

TEST(UIKeys, LeftAndRightTurnTheListOfThePanelAndUpAndDownStillMoveTheFocus) {
  KeysScene s(true);
  ScrollSnap& list = *s.list;
  s.engine.step(1.0 / 60);
  s.keys({Key::Right, Key::Right, Key::Right});
  EXPECT_EQ(list.targetPanel(), 2) << "it stops at the last panel";
  s.keys({Key::Left});
  EXPECT_EQ(list.targetPanel(), 1);
  EXPECT_EQ(s.focused(), "play") << "turning the list leaves the focus where it was";
  s.keys({Key::Up});
  EXPECT_EQ(s.focused(), "top");
  s.popup->setActive(true);  // the list is under the popup's shade now
  s.keys({Key::Left});
  EXPECT_EQ(list.targetPanel(), 1);
}

TEST(UIKeys, ConfirmWithNoButtonOnScreenIsLeftToTheGameAndAPressHidesTheFocus) {
  KeysScene s;
  s.engine.step(1.0 / 60);
  s.keys({Key::Down});
  EXPECT_EQ(s.focused(), "play");
  s.engine.input().press({10, 10});  // a click on nothing
  s.engine.step(1.0 / 60);
  EXPECT_EQ(s.focused(), "") << "the ring goes with a touch or click";
  s.engine.input().release({10, 10});
  s.engine.step(1.0 / 60);

  for (GameObject* o : {&s.top->gameObject(), &s.play->gameObject(), &s.bottom->gameObject()})
    o->setActive(false);
  s.engine.input().keyDown(Key::Confirm);
  s.engine.step(1.0 / 60);
  EXPECT_TRUE(s.engine.input().keyPressed(Key::Confirm)) << "the game may throw with it";
  EXPECT_EQ(s.play->pressCount, 0);
}

}  // namespace
}  // namespace sky
