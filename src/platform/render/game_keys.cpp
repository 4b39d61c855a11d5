#include "platform/render/game_keys.h"

#include <SDL.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>

#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/sdl_state.h"

namespace sky {
namespace {

using Key = Input::Key;

// A stick counts as pushed past this, and as back in the middle under the lower mark.
constexpr int kStickOn = 16000;
constexpr int kStickOff = 8000;
constexpr float kRumbleStrength = 0.75f;

std::optional<Key> keyFor(const SDL_Keysym& k) {
  switch (k.sym) {
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_TAB:
      return (k.mod & KMOD_SHIFT) ? Key::Up : Key::Next;
    case SDLK_SPACE:
    case SDLK_KP_ENTER:
      return Key::Confirm;
    case SDLK_RETURN:  // Alt+Return is fullscreen
      return (k.mod & KMOD_ALT) ? std::nullopt : std::optional<Key>(Key::Confirm);
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return Key::Back;
    case SDLK_p:
    case SDLK_PAUSE:
      return Key::Pause;
    default:
      return std::nullopt;
  }
}

std::optional<Key> keyFor(std::uint8_t button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return Key::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return Key::Right;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return Key::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return Key::Down;
    case SDL_CONTROLLER_BUTTON_A:
      return Key::Confirm;
    case SDL_CONTROLLER_BUTTON_B:
      return Key::Back;
    case SDL_CONTROLLER_BUTTON_START:
      return Key::Pause;
    default:
      return std::nullopt;
  }
}

// One stick axis as a pair of keys: the state moves only past the marks.
int stickSide(int was, int value) {
  if (value <= -kStickOn) return -1;
  if (value >= kStickOn) return 1;
  if (value > -kStickOff && value < kStickOff) return 0;
  return was;
}

void feedSide(Input& in, int was, int now, Key low, Key high) {
  if (was == now) return;
  if (was < 0) in.keyUp(low);
  if (was > 0) in.keyUp(high);
  if (now < 0) in.keyDown(low);
  if (now > 0) in.keyDown(high);
}

}  // namespace

GameKeys::GameKeys() {
  // The joystick subsystem's start adds hint callbacks: no worker may read hints meanwhile.
  std::unique_lock sdlState(sdlGlobalState());
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC) != 0) {
    logInfo(std::string("game controllers: none (") + SDL_GetError() + ")");
    return;
  }
  subsystem_ = true;
  // Controllers present at start come as device-added events too; a haptic device that is not a
  // controller (a phone's motor) is opened here.
  for (int i = 0; i < SDL_NumHaptics() && !haptic_; ++i) {
    SDL_Haptic* h = SDL_HapticOpen(i);
    if (h && SDL_HapticRumbleInit(h) == 0) {
      haptic_ = h;
    } else if (h) {
      SDL_HapticClose(h);
    }
  }
}

GameKeys::~GameKeys() {
  for (const Pad& p : pads_) SDL_GameControllerClose(p.controller);
  if (haptic_) SDL_HapticClose(haptic_);
  std::unique_lock sdlState(sdlGlobalState());
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC);
}

void GameKeys::open(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (!c) {
    logWarning(std::string("game controller: ") + SDL_GetError());
    return;
  }
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  if (std::any_of(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.instance == id; })) {
    SDL_GameControllerClose(c);  // opened again: SDL counts opens
    return;
  }
  pads_.push_back({c, id});
  const char* name = SDL_GameControllerName(c);
  logInfo(std::string("game controller: ") + (name ? name : "unnamed"));
}

void GameKeys::close(std::int32_t instanceId) {
  std::erase_if(pads_, [&](const Pad& p) {
    if (p.instance != instanceId) return false;
    SDL_GameControllerClose(p.controller);
    return true;
  });
}

void GameKeys::axis(std::uint8_t which, std::int16_t value, Input& in) {
  if (which == SDL_CONTROLLER_AXIS_LEFTX) {
    const int now = stickSide(stickX_, value);
    feedSide(in, stickX_, now, Key::Left, Key::Right);
    stickX_ = now;
  } else if (which == SDL_CONTROLLER_AXIS_LEFTY) {  // y grows downwards
    const int now = stickSide(stickY_, value);
    feedSide(in, stickY_, now, Key::Up, Key::Down);
    stickY_ = now;
  }
}

bool GameKeys::handle(const SDL_Event& e, Input& in) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (auto k = keyFor(e.key.keysym)) {
        if (e.type == SDL_KEYUP)
          in.keyUp(*k);
        else if (!e.key.repeat)
          in.keyDown(*k);
        return true;
      }
      return false;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (auto k = keyFor(e.cbutton.button)) {
        if (e.type == SDL_CONTROLLERBUTTONDOWN)
          in.keyDown(*k);
        else
          in.keyUp(*k);
      }
      return true;
    case SDL_CONTROLLERAXISMOTION:
      axis(e.caxis.axis, e.caxis.value, in);
      return true;
    case SDL_CONTROLLERDEVICEADDED:
      open(e.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      close(e.cdevice.which);
      return true;
    default:
      return false;
  }
}

bool GameKeys::resumes(const SDL_Event& e) {
  if (e.type == SDL_KEYDOWN && !e.key.repeat) {
    auto k = keyFor(e.key.keysym);
    return k && (*k == Key::Confirm || *k == Key::Back || *k == Key::Pause);
  }
  if (e.type == SDL_CONTROLLERBUTTONDOWN) {
    auto k = keyFor(e.cbutton.button);
    return k && (*k == Key::Confirm || *k == Key::Back || *k == Key::Pause);
  }
  return false;
}

bool GameKeys::rumble(int ms) {
  bool any = false;
  const auto strength = static_cast<Uint16>(kRumbleStrength * 0xffff);
  for (const Pad& p : pads_)
    if (SDL_GameControllerRumble(p.controller, strength, strength, static_cast<Uint32>(ms)) == 0)
      any = true;
  if (!any && haptic_ &&
      SDL_HapticRumblePlay(haptic_, kRumbleStrength, static_cast<Uint32>(ms)) == 0)
    any = true;
  return any;
}

}  // namespace sky
