/*
 * Schedules the object's destruction once, on start; the delay is a schema field.
 */
#include "knife/destroy_after.h"

#include "platform/core/engine.h"

namespace sky {

void DestroyAfter::start() {
  destroy(gameObject(), seconds);
}

void DestroyAfter::describe(Schema<DestroyAfter>& s) {
  s.field("seconds", &DestroyAfter::seconds);
}

}  // namespace sky
