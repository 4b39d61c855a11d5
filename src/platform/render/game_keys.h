#pragma once
// The keyboard and game controllers as the game's keys (Input::Key), and the controllers' rumble
// or a haptic device as the vibration. Arrows, a stick or the d-pad aim and move the focus; Space,
// Return and A confirm; Escape and B go back; Start and P pause; Tab moves the focus on.
#include <cstdint>
#include <vector>

union SDL_Event;
struct _SDL_GameController;
struct _SDL_Haptic;

namespace sky {

class Input;

class GameKeys {
 public:
  /// Opens the controllers and haptic devices present; a missing subsystem is one log line.
  GameKeys();
  ~GameKeys();
  GameKeys(const GameKeys&) = delete;
  GameKeys& operator=(const GameKeys&) = delete;

  /// Feeds a key, controller or controller-device event to `in`; false for any other event.
  bool handle(const SDL_Event& e, Input& in);
  /// Whether `e` is a key or button that resumes a paused game (confirm, back, pause).
  static bool resumes(const SDL_Event& e);
  /// Rumbles every open controller, or the haptic device, for `ms`; false if there is none.
  bool rumble(int ms);
  int controllerCount() const { return static_cast<int>(pads_.size()); }

 private:
  void open(int deviceIndex);
  void close(std::int32_t instanceId);
  void axis(std::uint8_t axis, std::int16_t value, Input& in);

  struct Pad {
    _SDL_GameController* controller;
    std::int32_t instance;
  };
  std::vector<Pad> pads_;
  _SDL_Haptic* haptic_ = nullptr;
  bool subsystem_ = false;
  /// Which way each stick axis points now (-1, 0, 1), so a wobble does not repeat a key.
  int stickX_ = 0, stickY_ = 0;
};

}  // namespace sky
