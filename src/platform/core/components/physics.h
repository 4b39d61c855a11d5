#pragma once
// 2D physics components. Targets and knives are moved by setting their positions; the physics
// system still reports every overlap of two enabled colliders as a trigger contact, once, when it
// starts. Dynamic bodies are simulated by the physics system (Box2D).
#include <cstdint>

#include "platform/core/components/handle.h"
#include "platform/data/schema.h"

namespace sky {

enum class BodyType { Dynamic, Kinematic, Static };
std::span<const char* const> enumNames(BodyType);

class Rigidbody2D final : public Component {
 public:
  BodyType bodyType = BodyType::Kinematic;
  float mass = 1;             ///< kilograms (Box2D units)
  float gravityScale = 1;     ///< times the world gravity
  float linearDrag = 0;       ///< Box2D linear damping, per second
  float angularDrag = 0.05f;  ///< Box2D angular damping, per second

  BodyType type() const { return bodyType; }
  void setBodyType(BodyType t) {
    bodyType = t;
    typeChanged = true;
  }
  /// World units per second.
  Vec2 velocity() const { return velocity_; }
  void setVelocity(Vec2 v) {
    velocity_ = v;
    velocityDirty = true;
  }
  /// Degrees per second, positive anticlockwise.
  float angularVelocity() const { return angularVelocity_; }
  void setAngularVelocity(float degPerSec) {
    angularVelocity_ = degPerSec;
    angularDirty = true;
  }
  /// A force acting over the next physics step only (continuous-force mode).
  void addForce(Vec2 f) { pendingForce = pendingForce + f; }
  /// A torque acting over the next physics step only.
  void addTorque(float t) { pendingTorque += t; }
  /// An instant change of angular momentum.
  void addAngularImpulse(float i) { pendingAngularImpulse += i; }

  // --- Kept by the physics system.
  Vec2 pendingForce{};
  float pendingTorque = 0, pendingAngularImpulse = 0;
  bool typeChanged = false, velocityDirty = false, angularDirty = false;
  Vec2 velocity_{};
  float angularVelocity_ = 0;
  SystemSlot slot;

  static void describe(Schema<Rigidbody2D>& s);
};

enum class ColliderShape { Box, Circle, Capsule };

/// Sixteen layer bits of a contact filter. In data, a whole number from 0 to 65535.
struct LayerBits {
  std::uint16_t bits;
};
void bindValue(LayerBits& out, const Json& j, BindContext& ctx);

class Collider2D : public Component {
 public:
  Vec2 offset{};  ///< world units from the object, in its local space
  bool isTrigger = true;
  // Which colliders meet, as Box2D's contact filter: two colliders meet only when each one's
  // category has a bit in the other's mask. Set per collider in the templates and scenes.
  LayerBits categoryBits{0x0001};  ///< the layers this collider is on, one bit each
  LayerBits maskBits{0xFFFF};      ///< the layers whose colliders it meets
  virtual ColliderShape shape() const = 0;
  /// The world-space extents of the shape around the object's position.
  SystemSlot slot;
};

class BoxCollider2D final : public Collider2D {
 public:
  Vec2 size{1, 1};  ///< world units
  ColliderShape shape() const override { return ColliderShape::Box; }
  static void describe(Schema<BoxCollider2D>& s);
};

class CircleCollider2D final : public Collider2D {
 public:
  float radius = 0.5f;  ///< world units
  ColliderShape shape() const override { return ColliderShape::Circle; }
  static void describe(Schema<CircleCollider2D>& s);
};

class CapsuleCollider2D final : public Collider2D {
 public:
  Vec2 size{0.5f, 1};  ///< world units (width, height)
  bool horizontal = false;
  ColliderShape shape() const override { return ColliderShape::Capsule; }
  static void describe(Schema<CapsuleCollider2D>& s);
};

/// Pins the body to a point of the world, so that it swings around it.
class HingeJoint2D final : public Component {
 public:
  Vec2 anchor{};  ///< in the body's local space
  bool autoConnectedAnchor = true;
  Vec2 connectedAnchor{};  ///< world point the body hangs from (taken from anchor when auto)
  bool useLimits = false;
  float lowerAngle = -45, upperAngle = 45;  ///< degrees
  SystemSlot slot;
  static void describe(Schema<HingeJoint2D>& s);
};

}  // namespace sky
