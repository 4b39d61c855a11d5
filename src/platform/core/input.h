#pragma once
// The primary pointer (first touch, or the left mouse button), latched once per frame, and the
// keys of a keyboard or game controller as the game's actions, latched the same way.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/camera_shake.h"
#include "platform/core/math.h"

namespace sky {

class Input {
 public:
  /// The primary pointer went down in this frame.
  bool pointerDown() const { return downThisFrame_; }
  /// The primary pointer is held.
  bool pointerHeld() const { return held_; }
  /// The primary pointer was released in this frame.
  bool pointerUp() const { return upThisFrame_; }
  /// Position in screen pixels, origin at the bottom left of the game area.
  Vec2 pointerPosition() const { return position_; }
  /// Pointer and key events fed in so far: a change means someone is there.
  std::uint64_t eventCount() const { return events_; }

  // --- Fed by the window layer or the headless driver, between frames.
  void press(Vec2 screen);
  void move(Vec2 screen);
  void release(Vec2 screen);

  /// While a replay is watched its own events steer the game: the player's pointer and keys are
  /// dropped, but Back and Pause. The replay's events come through feedReplay.
  void setReplayOnly(bool on);
  bool replayOnly() const { return replayOnly_; }
  enum class EventKind { Press, Move, Release };
  void feedReplay(EventKind kind, Vec2 screen);
  /// Called by the engine at the start of a frame: events since the last frame become this
  /// frame's state.
  void beginFrame();

  /// A keyboard's or controller's buttons, as what they do: aim and move the focus (the four
  /// directions, Next), throw or press the focused button (Confirm), close a panel or pause
  /// (Back), pause (Pause).
  enum class Key : std::uint8_t { Left, Right, Up, Down, Next, Confirm, Back, Pause };
  /// The key went down in this frame (and nothing used it up yet).
  bool keyPressed(Key k) const { return (pressedNow_ & bit(k)) != 0; }
  bool keyHeld(Key k) const { return (heldKeys_ & bit(k)) != 0; }
  /// Any key went down since the start: the game shows what keys need (the aim marker, focus).
  bool keysUsed() const { return keysUsed_; }
  /// A press used by one part of the frame (the UI's focus) is not seen by the later ones.
  void consumeKey(Key k) { pressedNow_ &= static_cast<std::uint8_t>(~bit(k)); }
  void keyDown(Key k);
  void keyUp(Key k);
  /// The player asked to pause (a Pause key, or Back with no panel to close); the window takes
  /// it between frames.
  void requestPause() { pauseRequested_ = true; }
  bool takePauseRequest() {
    bool r = pauseRequested_;
    pauseRequested_ = false;
    return r;
  }

  using Observer = std::function<void(EventKind, Vec2)>;
  /// `o` sees every pointer event as it is fed in (recorders hook in here), until removed with
  /// the number returned.
  int addObserver(Observer o);
  void removeObserver(int id);

 private:
  bool pendingDown_ = false, pendingUp_ = false;
  bool downThisFrame_ = false, upThisFrame_ = false, held_ = false;
  Vec2 position_{};
  static std::uint8_t bit(Key k) { return static_cast<std::uint8_t>(1u << static_cast<int>(k)); }
  std::uint8_t pendingKeys_ = 0, pressedNow_ = 0, heldKeys_ = 0;
  bool keysUsed_ = false, pauseRequested_ = false;
  bool replayOnly_ = false;
  bool feeding_ = false;  // a replay's event is being fed
  bool dropped() const { return replayOnly_ && !feeding_; }
  std::uint64_t events_ = 0;
  std::vector<std::pair<int, Observer>> observers_;
  int nextObserver_ = 1;
  void notify(EventKind k, Vec2 screen) const;
};

/// The orthographic main camera: it looks down the z axis from z = -10 and shows a band of world y
/// of 2 * orthographicSize units, centred on its position.
struct Camera {
  float orthographicSize = 5;
  Vec3 position{0, 0, -10};
  /// Seen by the renderer only; the conversions below ignore it.
  CameraShake shake;
  /// Screen pixels (origin bottom left; z is the distance in front of the camera) to world.
  Vec3 screenToWorld(Vec3 screen, int screenWidth, int screenHeight) const;
  Vec3 worldToScreen(Vec3 world, int screenWidth, int screenHeight) const;
};

}  // namespace sky
