/*
 * Hands out waypoints by moving a cursor stored in the path. A walk's first moveNext returns the
 * waypoint at the cursor without moving it, and later ones advance it. The walk remembers only its
 * last waypoint and whether it has begun.
 */
#include "targets/movement_path.h"

namespace sky {

std::span<const char* const> enumNames(MovementPath::PathTypes) {
  static const char* const names[] = {"linear", "loop"};
  return names;
}

void MovementPath::describe(Schema<MovementPath>& s) {
  s.field("pathType", &MovementPath::pathType)
      .field("movementDirection", &MovementPath::movementDirection)
      .field("movingTo", &MovementPath::movingTo)
      .field("pathSequence", &MovementPath::pathSequence);
}

namespace {
GameObject* pointAt(const std::vector<ObjectRef>& points, int index) {
  // An authored cursor outside the list hands out nothing rather than reading past the end.
  if (index < 0 || index >= static_cast<int>(points.size())) return nullptr;
  return points[static_cast<std::size_t>(index)].get();
}
}  // namespace

GameObject* MovementPath::firstPoint() {
  return pointAt(pathSequence, movingTo);
}

GameObject* MovementPath::advance() {
  const int n = static_cast<int>(pathSequence.size());
  // A single waypoint has nowhere to go; a linear step would move the cursor to 1, past the end.
  if (n == 1) return pointAt(pathSequence, movingTo);
  // Linear paths turn before the step: with 4 waypoints, cursor 3 sets direction -1 and goes to 2.
  // Loops wrap after it.
  if (pathType == PathTypes::linear) {
    if (movingTo <= 0) {
      movementDirection = 1;
    } else if (movingTo >= n - 1) {
      movementDirection = -1;
    }
  }
  movingTo += movementDirection;
  if (pathType == PathTypes::loop) {
    if (movingTo >= n) {
      movingTo = 0;
    } else if (movingTo < 0) {
      movingTo = n - 1;
    }
  }
  return pointAt(pathSequence, movingTo);
}

PathPointSequence::PathPointSequence(MovementPath* path) : path_(path) {}

bool PathPointSequence::moveNext() {
  MovementPath* path = path_.get();
  if (!path || path->pathSequence.empty()) {
    current_ = nullptr;
    return false;
  }
  // begun_ is not set while the path is empty, so the first real hand-out still starts at the
  // cursor.
  current_ = begun_ ? path->advance() : path->firstPoint();
  begun_ = true;
  return true;
}

}  // namespace sky
