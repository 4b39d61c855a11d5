/*
 * Walks an object along a path's waypoints. The start step opens a walk and puts the object on the
 * first waypoint handed out; later frame steps move it towards the current one and take the next
 * once it is close enough. Without a path or a current waypoint the frame step returns early and
 * the object stays put.
 */
#include "targets/follow_path.h"

#include "platform/core/components/animator.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace sky {

std::span<const char* const> enumNames(FollowPath::MovementType) {
  static const char* const names[] = {"MoveTowards", "LerpTowards"};
  return names;
}

void FollowPath::describe(Schema<FollowPath>& s) {
  s.field("type", &FollowPath::type)
      .field("myPath", &FollowPath::myPath)
      .field("speed", &FollowPath::speed)
      .field("maxDistanceToGoal", &FollowPath::maxDistanceToGoal);
}

void FollowPath::start() {
  if (!myPath) {
    logError(gameObject().name, "Movement Path cannot be null, I must have a path to follow.");
    return;
  }
  pointInPath = myPath->GetNextPathPoint();
  pointInPath->moveNext();
  GameObject* point = pointInPath->current();
  if (!point) {
    logError(gameObject().name, "A path must have points in it to follow");
    return;
  }
  gameObject().setPosition(point->position());
}

void FollowPath::update() {
  if (!pointInPath) return;
  GameObject* point = pointInPath->current();
  if (!point) return;

  const float t = deltaTime();
  const Vec3 p = gameObject().position();
  const Vec3 w = point->position();
  const Vec3 next = type == MovementType::MoveTowards ? moveTowards(p, w, t * speed)
                                                      : lerpClamped(p, w, t * speed);
  gameObject().setPosition(next);

  // Comparing squares needs no root. The test is strict, so a goal distance of 0 takes no
  // waypoint, even when standing on it.
  if ((next - w).sqrMagnitude() < maxDistanceToGoal * maxDistanceToGoal) {
    pointInPath->moveNext();
    GameObject* ahead = pointInPath->current();
    // The drop is measured from where the object now stands: from y 0.2 to -0.001 it is 0.201,
    // which sets the flag.
    if (auto* animator = gameObject().get<Animator>(); animator && ahead)
      animator->setBool("fall", next.y - ahead->position().y > 0.2f);
  }
}

}  // namespace sky
