#pragma once
// Collider shapes placed in the world, and the exact overlap tests between them. The trigger
// detection works on these instead of Box2D fixtures: most of our colliders sit on bodies that
// Box2D would never pair (kinematic against kinematic, or no body at all).
#include <cstdint>

#include "platform/core/math.h"

namespace sky {

class Collider2D;

struct Aabb {
  Vec2 lo, hi;
  bool overlaps(const Aabb& o) const {
    return lo.x <= o.hi.x && o.lo.x <= hi.x && lo.y <= o.hi.y && o.lo.y <= hi.y;
  }
};

/// A box (oriented rectangle) or a round shape: a segment swept by a radius, which covers both
/// circles (zero-length segment) and capsules.
struct WorldShape {
  enum class Kind : std::uint8_t { Box, Round };
  Kind kind = Kind::Round;
  Vec2 center{};
  Vec2 axis{1, 0};  ///< unit: the box's local x axis, or the capsule's segment direction
  Vec2 half{};      ///< box half extents; for a round shape x is the half segment length
  float radius = 0;

  /// Half of the shape's smallest extent across.
  float minHalfExtent() const;
  Aabb bounds() const;
  WorldShape moved(Vec2 d) const {
    WorldShape s = *this;
    s.center = s.center + d;
    return s;
  }
};

/// The collider's shape in its object's own frame (unrotated, object at the origin), scaled by
/// `lossyScale`: sizes use its absolute values, the offset the signed ones, so a mirror flips it.
WorldShape localShapeOf(const Collider2D& c, Vec3 lossyScale);
/// A shape of an object's frame placed at the object's world position and rotation (degrees).
WorldShape placed(const WorldShape& local, Vec2 position, float degrees);
/// The collider's shape in the world, from its object's position, rotation and lossy scale.
WorldShape worldShapeOf(const Collider2D& c);

/// True when the two shapes intersect or touch.
bool shapesOverlap(const WorldShape& a, const WorldShape& b);

}  // namespace sky
