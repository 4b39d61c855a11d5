#include "app/reduce_motion_toggle.h"

#include "app/settings.h"
#include "platform/core/engine.h"

namespace sky {

void ReduceMotionToggle::start() {
  show();
}

void ReduceMotionToggle::Toggle() {
  setReduceMotion(engine(), !settingsInForce().reduceMotion);
  show();
}

void ReduceMotionToggle::show() {
  if (GameObject* mark = checkMark.get()) mark->setActive(settingsInForce().reduceMotion);
}

void ReduceMotionToggle::describe(Schema<ReduceMotionToggle>& s) {
  s.field("checkMark", &ReduceMotionToggle::checkMark).op("Toggle", &ReduceMotionToggle::Toggle);
}

}  // namespace sky
