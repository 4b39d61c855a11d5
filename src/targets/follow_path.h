#pragma once
// Moves its object along a MovementPath: towards the current waypoint every frame, taking the
// next one when close enough. Targets change its speed and switch it on and off.
#include <optional>
#include <span>

#include "platform/core/behaviour.h"
#include "platform/data/schema.h"
#include "targets/movement_path.h"

namespace sky {

class FollowPath final : public Behaviour {
 public:
  enum class MovementType { MoveTowards, LerpTowards };

  MovementType type = MovementType::MoveTowards;
  Ref<MovementPath> myPath;
  /// World units per second (MoveTowards) or the fraction of the way per second (LerpTowards).
  float speed = 1;
  float maxDistanceToGoal = 0.1f;  ///< world units within which a path point is reached
  std::optional<PathPointSequence> pointInPath;

  void start() override;
  void update() override;
  static void describe(Schema<FollowPath>& s);
};

std::span<const char* const> enumNames(FollowPath::MovementType);

}  // namespace sky
