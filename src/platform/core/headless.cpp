/*
 * Drives the engine in fixed time steps, handing it the pointer events due in the coming frame
 * just before each step. Pending events sit in a multimap keyed by frame number, so several can
 * share one frame, and are erased once fed.
 */
#include "platform/core/headless.h"

#include <cmath>

namespace sky {

void HeadlessDriver::feed(std::uint64_t frame) {
  auto range = events_.equal_range(frame);
  for (auto it = range.first; it != range.second; ++it) {
    const PointerEvent& e = it->second;
    switch (e.kind) {
      case PointerEvent::Kind::Press:
        engine_.input().press(e.screen);
        break;
      case PointerEvent::Kind::Move:
        engine_.input().move(e.screen);
        break;
      case PointerEvent::Kind::Release:
        engine_.input().release(e.screen);
        break;
    }
  }
  events_.erase(range.first, range.second);
}

void HeadlessDriver::run(int frames) {
  for (int i = 0; i < frames; ++i) {
    if (beforeFrame) beforeFrame(*this);
    // Comes after beforeFrame, so a tap() made in that hook still reaches this frame.
    feed(engine_.frameCount() + 1);
    engine_.step(dt_);
  }
}

int HeadlessDriver::runUntil(const std::function<bool()>& done, int maxFrames) {
  int n = 0;
  while (n < maxFrames && !done()) {
    run(1);
    ++n;
  }
  return n;
}

void HeadlessDriver::runSeconds(double seconds) {
  // The small subtraction stops rounding error from adding a frame: at 1/60, 0.1 s gives 6 frames
  // and 0.11 s gives 7.
  run(static_cast<int>(std::ceil(seconds / dt_ - 1e-6)));
}

void HeadlessDriver::schedule(const PointerEvent& e) {
  events_.emplace(e.frame, e);
}

void HeadlessDriver::tap(Vec2 screen) {
  std::uint64_t next = engine_.frameCount() + 1;
  schedule({next, PointerEvent::Kind::Press, screen});
  schedule({next + 1, PointerEvent::Kind::Release, screen});
}

void HeadlessDriver::tapWorld(Vec3 world) {
  Vec3 s = engine_.camera().worldToScreen(world, engine_.screenWidth(), engine_.screenHeight());
  tap({s.x, s.y});
}

}  // namespace sky
