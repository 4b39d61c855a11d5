// The window on SDL's dummy video driver: pointer events from mouse and touch, pause on focus
// changes, quit, and the headless fallback when there is no video driver.
#include "platform/render/window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/core/engine.h"
#include "platform/services/vibration.h"

namespace sky {
namespace {

// Opens a real Window for an engine and sends it made-up SDL events. The helpers push one event
// and pump at once, so a test can check the engine straight after the call.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before open, because SDL picks its driver from this variable when video starts.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    window = Window::open(engine);
    // The skip also returns from SetUp, so the size query below is not reached with a null window.
    if (!window) GTEST_SKIP() << "SDL's dummy video driver is not available";
    SDL_GetWindowSize(window->sdlWindow(), &windowW, &windowH);
  }
  void push(SDL_Event e) {
    SDL_PushEvent(&e);
    window->pumpEvents();
  }
  void mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union: motion and button events keep their coordinates in different members,
    // so the type decides which one is filled.
    if (type == SDL_MOUSEMOTION) {
      e.motion.which = which;
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.which = which;
      e.button.button = button;
      e.button.x = x;
      e.button.y = y;
    }
    push(e);
  }
  // SDL gives finger positions as fractions of the window, not points: 0.5, 0.5 is the middle.
  void finger(Uint32 type, SDL_FingerID id, float fx, float fy) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = fx;
    e.tfinger.y = fy;
    push(e);
  }
  void windowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    push(e);
  }
  /// Pointer position expected for a point of the window, in game pixels from the bottom left.
  Vec2 game(int x, int y) const {
    // Shifts by the area's corner and flips y. With an area of 540 by 960 at the origin, point
    // (270, 940) becomes (270, 20). No scaling is applied, so this holds while one point is one
    // drawable pixel.
    PixelRect a = window->gameArea();
    return {static_cast<float>(x - a.x), static_cast<float>(a.h - (y - a.y))};
  }

  // Declared before the window, which keeps a reference to it, and so destroyed after it.
  Engine engine;
  std::unique_ptr<Window> window;
  int windowW = 0, windowH = 0;
};

TEST_F(WindowTest, TheGameAreaIsPortraitAndIsTheEnginesScreen) {
  PixelRect a = window->gameArea();
  EXPECT_EQ(engine.screenWidth(), a.w);
  EXPECT_EQ(engine.screenHeight(), a.h);
  // The tolerance leaves room for rounding the area to whole pixels.
  EXPECT_NEAR(static_cast<float>(a.w) / static_cast<float>(a.h), 9.0f / 16.0f, 0.01f);
  window->present();  // draws an empty scene without trouble
}

TEST_F(WindowTest, LeftMouseButtonDrivesThePointerFromTheBottomLeft) {
  int x = windowW / 2, y = windowH - 20;
  mouse(SDL_MOUSEBUTTONDOWN, x, y);
  EXPECT_TRUE(engine.input().pointerHeld());
  EXPECT_EQ(engine.input().pointerPosition(), game(x, y));
  // The press is 20 points above the bottom edge, so a y that was not flipped would come out near
  // the window's full height.
  EXPECT_LT(engine.input().pointerPosition().y, 40);
  mouse(SDL_MOUSEMOTION, x + 10, y - 30);
  EXPECT_EQ(engine.input().pointerPosition(), game(x + 10, y - 30));
  mouse(SDL_MOUSEBUTTONUP, x + 10, y - 30);
  EXPECT_FALSE(engine.input().pointerHeld());

  mouse(SDL_MOUSEBUTTONDOWN, x, y, 0, SDL_BUTTON_RIGHT);
  EXPECT_FALSE(engine.input().pointerHeld());
}

TEST_F(WindowTest, TheFirstFingerDrivesThePointerAndMouseCopiesOfTouchesAreIgnored) {
  finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);
  EXPECT_TRUE(engine.input().pointerHeld());
  Vec2 first = engine.input().pointerPosition();
  // One pixel of slack, since halving an odd window size in integers drops half a point.
  EXPECT_NEAR(first.x, game(windowW / 2, windowH / 2).x, 1.0f);
  EXPECT_NEAR(first.y, game(windowW / 2, windowH / 2).y, 1.0f);

  mouse(SDL_MOUSEBUTTONUP, 1, 1, SDL_TOUCH_MOUSEID);  // SDL's copy of the touch
  finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f);              // a second finger
  finger(SDL_FINGERUP, 8, 0.1f, 0.1f);
  mouse(SDL_MOUSEBUTTONDOWN, 2, 2);  // the mouse while a finger is down
  EXPECT_TRUE(engine.input().pointerHeld());
  EXPECT_EQ(engine.input().pointerPosition(), first);

  // The held state is checked right after an event, but the down and up edges are checked after a
  // step.
  engine.step(1.0 / 60);
  EXPECT_TRUE(engine.input().pointerDown());
  finger(SDL_FINGERUP, 7, 0.5f, 0.25f);
  EXPECT_FALSE(engine.input().pointerHeld());
  engine.step(1.0 / 60);
  EXPECT_TRUE(engine.input().pointerUp());
  EXPECT_FALSE(engine.input().pointerDown());
}

TEST_F(WindowTest, LosingFocusPausesAndARestoredWindowResumes) {
  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_TRUE(engine.paused());
  windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_FALSE(engine.paused());
  windowEvent(SDL_WINDOWEVENT_MINIMIZED);
  EXPECT_TRUE(engine.paused());
  windowEvent(SDL_WINDOWEVENT_RESTORED);
  EXPECT_FALSE(engine.paused());

  SDL_Event bg{};
  bg.type = SDL_APP_WILLENTERBACKGROUND;
  // The finger goes down first, so that going to the background has a held pointer to release.
  finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
  push(bg);
  EXPECT_TRUE(engine.paused());
  EXPECT_FALSE(engine.input().pointerHeld());  // a held finger does not stay stuck
  bg.type = SDL_APP_DIDENTERFOREGROUND;
  push(bg);
  EXPECT_FALSE(engine.paused());
}

TEST_F(WindowTest, AQuitEventRaisesTheQuitFlag) {
  EXPECT_FALSE(window->quitRequested());
  SDL_Event q{};
  q.type = SDL_QUIT;
  push(q);
  EXPECT_TRUE(window->quitRequested());
}

struct KeyCase {
  SDL_Keycode sym;
  Uint16 mod;
  int key;  ///< the Input::Key it becomes, -1: none
};

TEST_F(WindowTest, KeysBecomeTheGamesKeysLatchedPerFrame) {
  using Key = Input::Key;
  const KeyCase cases[] = {
      {SDLK_LEFT, 0, int(Key::Left)},
      {SDLK_RIGHT, 0, int(Key::Right)},
      {SDLK_UP, 0, int(Key::Up)},
      {SDLK_DOWN, 0, int(Key::Down)},
      {SDLK_TAB, 0, int(Key::Next)},
      {SDLK_TAB, KMOD_LSHIFT, int(Key::Up)},
      {SDLK_SPACE, 0, int(Key::Confirm)},
      {SDLK_RETURN, 0, int(Key::Confirm)},
      {SDLK_ESCAPE, 0, int(Key::Back)},
      {SDLK_p, 0, int(Key::Pause)},
      {SDLK_RETURN, KMOD_LALT, -1},  // fullscreen instead
      {SDLK_a, 0, -1},
  };
  for (const KeyCase& c : cases) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = c.sym;
    e.key.keysym.mod = c.mod;
    push(e);
    engine.step(1.0 / 60);
    for (int k = 0; k <= int(Key::Pause); ++k)
      EXPECT_EQ(engine.input().keyPressed(Key(k)), k == c.key) << SDL_GetKeyName(c.sym) << " " << k;
    if (c.key >= 0) {
      EXPECT_TRUE(engine.input().keyHeld(Key(c.key)));
    }
    e.key.repeat = 1;  // the key held: no second press
    push(e);
    engine.step(1.0 / 60);
    if (c.key >= 0) {
      EXPECT_FALSE(engine.input().keyPressed(Key(c.key)));
    }
    e.type = SDL_KEYUP;
    e.key.repeat = 0;
    push(e);
    engine.step(1.0 / 60);
    if (c.key >= 0) {
      EXPECT_FALSE(engine.input().keyHeld(Key(c.key)));
    }
  }
  if (window->fullscreen()) window->setFullscreen(false);
}

TEST_F(WindowTest, APauseAskedForFreezesTheGameUntilAResumingKeyOrPress) {
  engine.input().requestPause();
  window->pumpEvents();
  EXPECT_TRUE(window->pausedByPlayer());
  EXPECT_TRUE(engine.paused());
  window->present();  // the veil draws
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_LEFT;  // aiming does not resume
  push(e);
  EXPECT_TRUE(engine.paused());
  e.key.keysym.sym = SDLK_ESCAPE;
  push(e);
  EXPECT_FALSE(engine.paused());
  engine.step(1.0 / 60);
  EXPECT_FALSE(engine.input().keyPressed(Input::Key::Back)) << "the resuming key does nothing else";

  engine.input().requestPause();
  window->pumpEvents();
  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_TRUE(engine.paused()) << "focus coming back keeps the player's pause";
  mouse(SDL_MOUSEBUTTONDOWN, windowW / 2, windowH / 2);
  EXPECT_FALSE(engine.paused());
  EXPECT_FALSE(engine.input().pointerHeld()) << "the resuming click is not a tap";
}

// A controller made by SDL's virtual joystick driver, as a pad plugged in.
TEST_F(WindowTest, AControllerDrivesTheKeysAndRumblesForAVibration) {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "Test Pad";
  static int rumbles = 0;
  rumbles = 0;
  desc.Rumble = [](void*, Uint16 low, Uint16 high) {
    if (low > 0 || high > 0) ++rumbles;
    return 0;
  };
  // The dummy driver's window never has the keyboard focus, and SDL drops pad events without it.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  const int device = SDL_JoystickAttachVirtualEx(&desc);
  if (device < 0) GTEST_SKIP() << "no virtual joystick: " << SDL_GetError();
  SDL_Joystick* joy = SDL_JoystickOpen(device);
  ASSERT_NE(joy, nullptr) << SDL_GetError();
  window->pumpEvents();
  ASSERT_EQ(window->keys().controllerCount(), 1);

  using Key = Input::Key;
  auto button = [&](SDL_GameControllerButton b, Uint8 state) {
    SDL_JoystickSetVirtualButton(joy, b, state);
    SDL_JoystickUpdate();
    window->pumpEvents();
    engine.step(1.0 / 60);
  };
  struct PadCase {
    SDL_GameControllerButton button;
    Key key;
  };
  for (PadCase c :
       {PadCase{SDL_CONTROLLER_BUTTON_A, Key::Confirm}, PadCase{SDL_CONTROLLER_BUTTON_B, Key::Back},
        PadCase{SDL_CONTROLLER_BUTTON_START, Key::Pause},
        PadCase{SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::Left},
        PadCase{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::Right}}) {
    button(c.button, 1);
    EXPECT_TRUE(engine.input().keyPressed(c.key)) << int(c.button);
    button(c.button, 0);
    EXPECT_FALSE(engine.input().keyHeld(c.key)) << int(c.button);
  }
  engine.input().takePauseRequest();

  // The stick: past the mark it holds a direction; a wobble inside does not repeat it.
  auto stick = [&](Sint16 v) {
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, v);
    SDL_JoystickUpdate();
    window->pumpEvents();
    engine.step(1.0 / 60);
  };
  stick(-30000);
  EXPECT_TRUE(engine.input().keyPressed(Key::Left));
  stick(-12000);
  EXPECT_TRUE(engine.input().keyHeld(Key::Left));
  EXPECT_FALSE(engine.input().keyPressed(Key::Left));
  stick(0);
  EXPECT_FALSE(engine.input().keyHeld(Key::Left));
  stick(30000);
  EXPECT_TRUE(engine.input().keyHeld(Key::Right));
  stick(0);

  const int played = vibrationsPlayed();
  vibrate();
  EXPECT_EQ(vibrationsPlayed(), played + 1);
  EXPECT_EQ(rumbles, 1);

  SDL_JoystickClose(joy);
  SDL_JoystickDetachVirtual(device);
  window->pumpEvents();
  EXPECT_EQ(window->keys().controllerCount(), 0);
  vibrate();
  EXPECT_EQ(vibrationsPlayed(), played + 1) << "no device left: nothing played";
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0");
}

TEST(WindowHeadless, NoVideoDriverMeansNoWindowAndNoCrash) {
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  Engine engine;
  EXPECT_EQ(Window::open(engine), nullptr);
  // The variable belongs to the whole process, so a usable driver is put back for whatever runs
  // next.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
}

}  // namespace
}  // namespace sky
