/*
 * Keeps a swinging body moving by overwriting its angular velocity. The start step looks up the
 * body once and gives the first push; the frame step then tops up a slow swing, and does nothing
 * if no body was found.
 */
#include "targets/hinje.h"

namespace sky {

void Hinje::describe(Schema<Hinje>& s) {
  s.field("rightPushRange", &Hinje::rightPushRange)
      .field("leftPushRange", &Hinje::leftPushRange)
      .field("velocityThreshold", &Hinje::velocityThreshold);
}

void Hinje::start() {
  rb2D = gameObject().get<Rigidbody2D>();
  // The first push sets the body swinging, in the positive sense.
  if (rb2D) rb2D->setAngularVelocity(velocityThreshold);
}

void Hinje::update() {
  Push();
}

void Hinje::Push() {
  if (!rb2D) return;
  const float z = gameObject().rotationQuaternionZ();
  const float v = rb2D->angularVelocity();
  // Zero angle and zero speed match neither branch, so a body at rest stays at rest. With a
  // threshold of 60, a speed of 10 becomes 60.
  if (z > 0 && z < rightPushRange && v > 0 && v < velocityThreshold) {
    rb2D->setAngularVelocity(velocityThreshold);
  } else if (z > leftPushRange && z < 0 && v > -velocityThreshold && v < 0) {
    rb2D->setAngularVelocity(-velocityThreshold);
  }
}

}  // namespace sky
