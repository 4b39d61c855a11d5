#pragma once
// The primary pointer (first touch, or the left mouse button), latched once per frame.
#include <cstdint>
#include <functional>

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
  /// Pointer events fed in so far (presses, moves and releases): a change means someone is there.
  std::uint64_t eventCount() const { return events_; }

  // --- Fed by the window layer or the headless driver, between frames.
  void press(Vec2 screen);
  void move(Vec2 screen);
  void release(Vec2 screen);
  /// Called by the engine at the start of a frame: events since the last frame become this
  /// frame's state.
  void beginFrame();

  enum class EventKind { Press, Move, Release };
  /// Sees every pointer event as it is fed in (a recorder hooks in here).
  std::function<void(EventKind, Vec2)> observer;

 private:
  bool pendingDown_ = false, pendingUp_ = false;
  bool downThisFrame_ = false, upThisFrame_ = false, held_ = false;
  Vec2 position_{};
  std::uint64_t events_ = 0;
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
