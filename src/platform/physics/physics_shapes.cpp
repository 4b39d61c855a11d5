#include "platform/physics/physics_shapes.h"

#include <algorithm>
#include <cmath>

#include "platform/core/components/physics.h"
#include "platform/core/trig.h"

namespace sky {
namespace {

float dot(Vec2 a, Vec2 b) {
  return a.x * b.x + a.y * b.y;
}
Vec2 perp(Vec2 a) {
  return {-a.y, a.x};
}
float len2(Vec2 a) {
  return dot(a, a);
}

float pointSegDist2(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 ab = b - a;
  float l2 = len2(ab);
  // Clamping keeps the nearest point within the segment; a zero-length segment is treated as the
  // point a.
  float t = l2 > 0 ? std::clamp(dot(p - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
  return len2(p - (a + ab * t));
}

// Closest points of two segments (Ericson, Real-Time Collision Detection 5.1.9).
float segSegDist2(Vec2 p1, Vec2 q1, Vec2 p2, Vec2 q2) {
  Vec2 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  float a = len2(d1), e = len2(d2), f = dot(d2, r);
  constexpr float kTiny = 1e-12f;
  float s = 0, t = 0;
  // Segments of almost no length are handled as points, so the divisions by a and e below never
  // see a near-zero value.
  if (a <= kTiny && e <= kTiny) return len2(r);
  if (a <= kTiny) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    float c = dot(d1, r);
    if (e <= kTiny) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      float b = dot(d1, d2);
      float denom = a * e - b * b;
      // Parallel segments have no single closest pair, so s starts at 0 and t is worked out from
      // it.
      s = denom > kTiny ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      // Once t is pulled back to an end of the second segment, the earlier s no longer fits and is
      // solved again for that end.
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  return len2((p1 + d1 * s) - (p2 + d2 * t));
}

// The box is centred on the origin with half extents h; a point inside it gives 0.
float pointBoxDist2(Vec2 p, Vec2 h) {
  float dx = std::max(std::abs(p.x) - h.x, 0.0f);
  float dy = std::max(std::abs(p.y) - h.y, 0.0f);
  return dx * dx + dy * dy;
}

// Slab clipping of the segment p→q against the box |x| <= h.x, |y| <= h.y.
bool segmentCrossesBox(Vec2 p, Vec2 q, Vec2 h) {
  float t0 = 0, t1 = 1;
  const float pv[2] = {p.x, p.y}, dv[2] = {q.x - p.x, q.y - p.y}, hv[2] = {h.x, h.y};
  for (int i = 0; i < 2; ++i) {
    // Parallel to this pair of sides: the segment either lies between them for its whole length or
    // misses the box.
    if (std::abs(dv[i]) < 1e-12f) {
      if (std::abs(pv[i]) > hv[i]) return false;
      continue;
    }
    float ta = (-hv[i] - pv[i]) / dv[i], tb = (hv[i] - pv[i]) / dv[i];
    if (ta > tb) std::swap(ta, tb);
    // t0 to t1 is the part of the segment inside the slabs so far. Once it is empty the box is
    // missed.
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}

// Squared distance from a segment to a centred box. Two disjoint convex shapes in the plane are
// closest at a vertex of one of them, so endpoints against the box and corners against the
// segment cover every case once a crossing is ruled out.
float segBoxDist2(Vec2 p, Vec2 q, Vec2 h) {
  float d = std::min(pointBoxDist2(p, h), pointBoxDist2(q, h));
  // A circle arrives here as p == q, for which the point distance is already exact.
  if (d == 0 || p == q) return d;
  if (segmentCrossesBox(p, q, h)) return 0;
  const Vec2 corners[4] = {{h.x, h.y}, {-h.x, h.y}, {-h.x, -h.y}, {h.x, -h.y}};
  for (Vec2 c : corners) d = std::min(d, pointSegDist2(c, p, q));
  return d;
}

bool roundRound(const WorldShape& a, const WorldShape& b) {
  Vec2 ea = a.axis * a.half.x, eb = b.axis * b.half.x;
  float r = a.radius + b.radius;
  return segSegDist2(a.center - ea, a.center + ea, b.center - eb, b.center + eb) <= r * r;
}

bool roundBox(const WorldShape& round, const WorldShape& box) {
  Vec2 ax = box.axis, ay = perp(box.axis);
  // Moves a point into the box's frame. This relies on the axis having unit length, since the dot
  // products are used as distances.
  auto local = [&](Vec2 w) {
    Vec2 d = w - box.center;
    return Vec2{dot(d, ax), dot(d, ay)};
  };
  Vec2 e = round.axis * round.half.x;
  float d2 = segBoxDist2(local(round.center - e), local(round.center + e), box.half);
  return d2 <= round.radius * round.radius;
}

// Separating axis test: two boxes are apart exactly when their projections leave a gap along one
// of the four side directions.
bool boxBox(const WorldShape& a, const WorldShape& b) {
  const Vec2 axes[4] = {a.axis, perp(a.axis), b.axis, perp(b.axis)};
  Vec2 d = b.center - a.center;
  for (Vec2 n : axes) {
    float ra = a.half.x * std::abs(dot(a.axis, n)) + a.half.y * std::abs(dot(perp(a.axis), n));
    float rb = b.half.x * std::abs(dot(b.axis, n)) + b.half.y * std::abs(dot(perp(b.axis), n));
    // With half extents of 1 and centres 2 apart along an axis, 2 > 2 fails, so boxes that touch
    // still overlap.
    if (std::abs(dot(d, n)) > ra + rb) return false;
  }
  return true;
}

}  // namespace

float WorldShape::minHalfExtent() const {
  // For a capsule the radius is the thinnest half extent, as its straight part only adds length.
  return kind == Kind::Box ? std::min(half.x, half.y) : radius;
}

Aabb WorldShape::bounds() const {
  float ax = std::abs(axis.x), ay = std::abs(axis.y);
  // A turned box reaches as far as both half extents projected on each world axis: half 2 by 1 at
  // 45 degrees gives about 2.12 each way.
  Vec2 e = kind == Kind::Box ? Vec2{ax * half.x + ay * half.y, ay * half.x + ax * half.y}
                             : Vec2{ax * half.x + radius, ay * half.x + radius};
  return {center - e, center + e};
}

WorldShape localShapeOf(const Collider2D& c, Vec3 s) {
  WorldShape w;
  // The offset keeps the sign of the scale, so a mirrored object mirrors it, while sizes below use
  // absolute values.
  w.center = {c.offset.x * s.x, c.offset.y * s.y};
  float sx = std::abs(s.x), sy = std::abs(s.y);
  switch (c.shape()) {
    case ColliderShape::Box: {
      const auto& b = static_cast<const BoxCollider2D&>(c);
      w.kind = WorldShape::Kind::Box;
      w.half = {std::abs(b.size.x) * sx * 0.5f, std::abs(b.size.y) * sy * 0.5f};
      break;
    }
    case ColliderShape::Circle: {
      const auto& cc = static_cast<const CircleCollider2D&>(c);
      // A circle stays a circle under uneven scale by taking the larger factor: radius 1 scaled by
      // 2 and 3 becomes 3.
      w.radius = std::abs(cc.radius) * std::max(sx, sy);
      break;
    }
    case ColliderShape::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider2D&>(c);
      float width = std::abs(cap.size.x) * sx, height = std::abs(cap.size.y) * sy;
      // The ends are half circles across the short way; along the capsule's direction whatever
      // length is left over after them is the straight part.
      float across = cap.horizontal ? height : width;
      float along = cap.horizontal ? width : height;
      w.axis = cap.horizontal ? Vec2{1, 0} : Vec2{0, 1};
      w.radius = across * 0.5f;
      // A capsule 2 wide and 6 tall gets radius 1 and a straight half length of 2. One shorter
      // than it is wide ends up as a circle, because the length cannot go below 0.
      w.half = {std::max(0.0f, along * 0.5f - w.radius), 0.0f};
      break;
    }
  }
  return w;
}

WorldShape placed(const WorldShape& local, Vec2 position, float degrees) {
  float a = degrees * kDegToRad;
  Vec2 ax = degrees == 0 ? Vec2{1, 0} : Vec2{trig::cos(a), trig::sin(a)};
  Vec2 ay = perp(ax);
  auto rotate = [&](Vec2 v) { return ax * v.x + ay * v.y; };
  WorldShape w = local;
  w.center = position + rotate(local.center);
  w.axis = rotate(local.axis);
  return w;
}

WorldShape worldShapeOf(const Collider2D& c) {
  const GameObject& o = c.gameObject();
  return placed(localShapeOf(c, o.lossyScale()), o.position().xy(), o.rotation());
}

bool shapesOverlap(const WorldShape& a, const WorldShape& b) {
  using K = WorldShape::Kind;
  if (a.kind == K::Round && b.kind == K::Round) return roundRound(a, b);
  if (a.kind == K::Box && b.kind == K::Box) return boxBox(a, b);
  // One shape of each kind is left here, and roundBox() needs the round one first.
  return a.kind == K::Round ? roundBox(a, b) : roundBox(b, a);
}

}  // namespace sky
