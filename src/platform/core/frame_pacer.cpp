#include "platform/core/frame_pacer.h"

#include <algorithm>

#include "platform/core/components/pacing.h"
#include "platform/core/engine.h"

namespace sky {

namespace {
// Display frames come a little early or late; a due time this close counts as reached, so a
// 10 Hz rate on a 60 Hz display draws every sixth frame, not every seventh.
constexpr double kSlack = 0.005;
// How long a paused window sleeps between looks when no event wakes it.
constexpr double kPausedWait = 0.5;
}  // namespace

bool FramePacer::due(const Engine& engine, double now) {
  if (engine.sceneLoadCount() != sceneLoads_) {
    sceneLoads_ = engine.sceneLoadCount();
    const IdleFrameRate* r = engine.findObjectOfType<IdleFrameRate>();
    rate_ = r && r->framesPerSecond > 0 ? r->framesPerSecond : 0;
    after_ = r ? std::max(0.0f, r->afterSeconds) : 0;
    lastInput_ = now;  // a new scene is shown at the full rate first
  }
  if (engine.input().eventCount() != inputEvents_) {
    inputEvents_ = engine.input().eventCount();
    lastInput_ = now;
  }
  if (engine.paused()) {
    const bool first = !paused_;
    paused_ = true;
    idle_ = false;
    if (first) lastDrawn_ = now;
    return first;
  }
  if (paused_) lastInput_ = now;  // back from the background: someone is there
  paused_ = false;
  idle_ = rate_ > 0 && now - lastInput_ >= after_;
  if (idle_ && now - lastDrawn_ < 1.0 / rate_ - kSlack) return false;
  lastDrawn_ = now;
  return true;
}

double FramePacer::waitFor(double now) const {
  if (paused_) return kPausedWait;
  if (!idle_) return 0;
  return std::max(0.0, lastDrawn_ + 1.0 / rate_ - kSlack - now);
}

}  // namespace sky
