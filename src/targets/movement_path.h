#pragma once
// An authored path: an ordered list of waypoints handed out one at a time, without end, either
// back and forth (linear) or round in a circuit (loop). The cursor belongs to the path, so every
// follower of one path steps the same cursor.
#include <span>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/object.h"
#include "platform/data/schema.h"

namespace sky {

class MovementPath;

/// A lazy, endless walk over a path's waypoints. Each moveNext() hands out the next waypoint,
/// which current() then returns; the walk is empty when the path has no waypoints.
class PathPointSequence {
 public:
  PathPointSequence() = default;
  explicit PathPointSequence(MovementPath* path);

  /// Takes the next waypoint; false when there is none (no path, or no waypoints).
  bool moveNext();
  /// The waypoint handed out last; null before the first moveNext, for an empty path, or once
  /// that waypoint has been destroyed.
  GameObject* current() const { return current_.get(); }

 private:
  Ref<MovementPath> path_;
  ObjectRef current_;
  bool begun_ = false;
};

class MovementPath final : public Behaviour {
 public:
  enum class PathTypes { linear, loop };

  PathTypes pathType = PathTypes::linear;
  int movementDirection = 1;
  int movingTo = 0;
  std::vector<ObjectRef> pathSequence;

  /// A new walk over this path's cursor.
  PathPointSequence GetNextPathPoint() { return PathPointSequence(this); }

  /// The waypoint at the cursor; the first hand-out of a walk.
  GameObject* firstPoint();
  /// Moves the cursor one step and returns the waypoint there.
  GameObject* advance();

  static void describe(Schema<MovementPath>& s);
};

std::span<const char* const> enumNames(MovementPath::PathTypes);

}  // namespace sky
