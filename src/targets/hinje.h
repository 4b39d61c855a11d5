#pragma once
// Keeps a body that swings on a hinge from coming to rest: inside a zone around its unturned
// position its angular speed is raised to a least value, in the sense it is turning.
#include "platform/core/behaviour.h"
#include "platform/core/components/physics.h"
#include "platform/data/schema.h"

namespace sky {

class Hinje final : public Behaviour {
 public:
  Ref<Rigidbody2D> rb2D;
  /// One edge of the push zone, in units of the z component of the rotation quaternion.
  float rightPushRange = 0;
  float leftPushRange = 0;  ///< same units as rightPushRange: the zone's other edge
  /// Least angular speed inside the zone, degrees per second.
  float velocityThreshold = 0;

  void start() override;
  void update() override;
  void Push();
  static void describe(Schema<Hinje>& s);
};

}  // namespace sky
