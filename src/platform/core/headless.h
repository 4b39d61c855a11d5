#pragma once
// The fixed-time-step driver that tests, benchmarks and headless runs use: it runs N frames of
// the engine with injected pointer input and no window.
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "platform/core/engine.h"

namespace sky {

/// One pointer event, at the start of a frame (before the frame's input is latched).
struct PointerEvent {
  enum class Kind { Press, Move, Release };
  std::uint64_t frame = 0;  ///< engine frame number the event precedes
  Kind kind = Kind::Press;
  Vec2 screen{};
};

class HeadlessDriver {
 public:
  explicit HeadlessDriver(Engine& engine, double dt = 1.0 / 60.0) : engine_(engine), dt_(dt) {}

  /// Runs `frames` frames. Events scheduled for those frames are fed in before each.
  void run(int frames);
  /// Runs frames until `done` is true or `maxFrames` ran; returns the frames run.
  int runUntil(const std::function<bool()>& done, int maxFrames);
  /// Runs whole frames covering `seconds` of game time.
  void runSeconds(double seconds);

  /// A tap (press, then release one frame later) at screen pixels, in the next frame.
  void tap(Vec2 screen);
  /// A tap at a world point, through the main camera.
  void tapWorld(Vec3 world);
  void schedule(const PointerEvent& e);

  /// Called before each frame (autoplay and replays hook in here).
  std::function<void(HeadlessDriver&)> beforeFrame;

  Engine& engine() { return engine_; }
  double dt() const { return dt_; }

 private:
  void feed(std::uint64_t frame);
  Engine& engine_;
  double dt_;
  std::multimap<std::uint64_t, PointerEvent> events_;
};

}  // namespace sky
