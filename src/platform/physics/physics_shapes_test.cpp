// Exact overlap of collider shapes at their edges: just inside, just outside, and the places
// where a bounding-box test would be wrong (box corners, capsule ends, rotated boxes).
#include "platform/physics/physics_shapes.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/components/physics.h"
#include "platform/core/engine.h"

namespace sky {
namespace {

// Checks the collider geometry from component to verdict: a plain description of two colliders is
// turned into real engine objects, worldShapeOf reads their pose back as world shapes, and
// shapesOverlap judges the pair. No system is added and no step is run, so the results depend on
// the objects' state at the moment of the call. Two table-driven tests cover the overlap edges and
// the effect of an object's transform, and a third changes a parent's scale between two readings.
enum class Kind { Box, Circle, VCapsule, HCapsule };

// The object's own placement, with rot in degrees. The defaults matter: the helpers below that
// give just a position rely on rotation 0 and scale 1.
struct Pose {
  Vec2 pos{};
  float rot = 0;
  Vec2 scale{1, 1};
};

// Size is in the object's frame, before scaling. For both capsule kinds it is full width by full
// height, so a horizontal one is wide in x rather than a turned vertical one.
struct ShapeDef {
  Kind kind;
  Vec2 size;  // box / capsule size; circle: x is the radius
  Vec2 offset{};
  Pose pose{};
};

// The returned collider belongs to an object held by the engine, so the engine must outlive the
// reference.
Collider2D& makeCollider(Engine& engine, const ShapeDef& s) {
  GameObject& o = engine.createObject("o");
  o.setPosition({s.pose.pos.x, s.pose.pos.y, 0});
  o.setRotation(s.pose.rot);
  o.setLocalScale({s.pose.scale.x, s.pose.scale.y, 1});
  Collider2D* c = nullptr;
  switch (s.kind) {
    case Kind::Box:
      c = &o.add<BoxCollider2D>();
      static_cast<BoxCollider2D*>(c)->size = s.size;
      break;
    case Kind::Circle:
      c = &o.add<CircleCollider2D>();
      static_cast<CircleCollider2D*>(c)->radius = s.size.x;
      break;
    case Kind::VCapsule:
    case Kind::HCapsule: {
      auto& cap = o.add<CapsuleCollider2D>();
      cap.size = s.size;
      cap.horizontal = s.kind == Kind::HCapsule;
      c = &cap;
      break;
    }
  }
  // Set through the base class once the switch has handled each kind, so c is no longer null here.
  c->offset = s.offset;
  return *c;
}

struct Case {
  const char* name;
  ShapeDef a, b;
  bool overlap;
};

ShapeDef circle(float r, Vec2 at) {
  return {Kind::Circle, {r, 0}, {}, {at}};
}
// Positive rot turns counterclockwise, in degrees.
ShapeDef box(Vec2 size, Vec2 at, float rot = 0) {
  return {Kind::Box, size, {}, {at, rot}};
}
ShapeDef vcap(Vec2 size, Vec2 at) {
  return {Kind::VCapsule, size, {}, {at}};
}
ShapeDef hcap(Vec2 size, Vec2 at) {
  return {Kind::HCapsule, size, {}, {at}};
}

// Expected values come from hand geometry, with pairs placed a little either side of contact. The
// box corner is at (0.5, 0.5): a circle at 0.85 is 0.35 * 1.414 = 0.495 away, inside its radius
// 0.5, while at 0.86 it is 0.509 away. A 45 degree unit box has its tip at 0.707, and the other
// box's side is at 1.197 - 0.5 = 0.697 or 1.217 - 0.5 = 0.717. The 0.5 by 2 capsule has radius
// 0.25 and segment ends at 0.75 from its centre, so a 0.25 circle touches its cap at 1.25.
const Case kCases[] = {
    {"circles just touching inside", circle(0.5f, {}), circle(0.5f, {0.999f, 0}), true},
    {"circles just apart", circle(0.5f, {}), circle(0.5f, {1.001f, 0}), false},
    {"circle at box side, inside", box({1, 1}, {}), circle(0.5f, {0.999f, 0}), true},
    {"circle at box side, outside", box({1, 1}, {}), circle(0.5f, {1.001f, 0}), false},
    // The circle's bounds overlap the box's corner region in both of these.
    {"circle near box corner, inside", box({1, 1}, {}), circle(0.5f, {0.85f, 0.85f}), true},
    {"circle near box corner, outside", box({1, 1}, {}), circle(0.5f, {0.86f, 0.86f}), false},
    {"circle inside a big box", box({4, 4}, {}), circle(0.1f, {0.5f, 0.5f}), true},
    {"diamond tip reaches box", box({1, 1}, {}, 45), box({1, 1}, {1.197f, 0}), true},
    {"diamond tip short of box", box({1, 1}, {}, 45), box({1, 1}, {1.217f, 0}), false},
    {"diamond edge clear of box corner", box({1, 1}, {}, 45), box({1, 1}, {0.95f, 0.95f}), false},
    {"rotated thin boxes crossing", box({3, 0.1f}, {}, 30), box({3, 0.1f}, {}, -60), true},
    {"capsule cap, inside", vcap({0.5f, 2}, {}), circle(0.25f, {0, 1.24f}), true},
    {"capsule cap, outside", vcap({0.5f, 2}, {}), circle(0.25f, {0, 1.26f}), false},
    {"capsule side, inside", vcap({0.5f, 2}, {}), circle(0.25f, {0.49f, 0.5f}), true},
    {"capsule side, outside", vcap({0.5f, 2}, {}), circle(0.25f, {0.51f, 0.5f}), false},
    {"beside the capsule's rounded corner", vcap({0.5f, 2}, {}), circle(0.25f, {0.4f, 1.1f}),
     false},
    {"horizontal capsule end, inside", hcap({2, 0.5f}, {}), circle(0.25f, {1.24f, 0}), true},
    {"horizontal capsule end, outside", hcap({2, 0.5f}, {}), circle(0.25f, {1.26f, 0}), false},
    {"capsule top under box, inside", vcap({0.5f, 2}, {}), box({1, 1}, {0, 1.49f}), true},
    {"capsule top under box, outside", vcap({0.5f, 2}, {}), box({1, 1}, {0, 1.51f}), false},
    // Both ends far outside and the radius small: only a crossing test finds this one.
    {"thin capsule through a small box", hcap({4, 0.02f}, {}), box({0.2f, 0.2f}, {}), true},
    {"capsules crossing", vcap({0.2f, 3}, {}), hcap({3, 0.2f}, {}), true},
    {"parallel capsules apart", vcap({0.2f, 3}, {}), vcap({0.2f, 3}, {0.21f, 0.5f}), false},
    {"capsule shorter than wide is a circle", vcap({1, 0.2f}, {}), circle(0.1f, {0, 0.59f}), true},
};

TEST(PhysicsShapes, OverlapAtEdges) {
  // One engine serves the whole table. Objects of earlier cases stay in it, which does no harm
  // because each check compares just its own two shapes.
  Engine engine;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto& a = makeCollider(engine, c.a);
    auto& b = makeCollider(engine, c.b);
    EXPECT_EQ(shapesOverlap(worldShapeOf(a), worldShapeOf(b)), c.overlap);
    // Overlap is symmetric, so the swapped order must agree even when the two kinds differ and the
    // arguments arrive the other way round.
    EXPECT_EQ(shapesOverlap(worldShapeOf(b), worldShapeOf(a)), c.overlap);
  }
}

// Offsets turn and mirror with the object; sizes grow with the absolute scale, a circle with
// the larger of the two.
TEST(PhysicsShapes, TransformOfTheObjectAppliesToTheShape) {
  Engine engine;
  // The second shape is an unscaled probe placed just within reach of the transformed one. Scale
  // {2, 1} makes the circle's radius 1, so a 0.5 probe reaches it up to 1.5 and 1.49 hits; with
  // the smaller factor the reach would be 1.0. Scale -2 gives the box a half width of 1, not -1,
  // so a 0.1 probe at 1.09 hits.
  const Case cases[] = {
      {"circle on a stretched object",
       {Kind::Circle, {0.5f, 0}, {}, {{}, 0, {2, 1}}},
       circle(0.5f, {1.49f, 0}),
       true},
      {"box on a stretched object",
       {Kind::Box, {1, 1}, {}, {{}, 0, {1, 3}}},
       circle(0.1f, {0, 1.59f}),
       true},
      {"box on a mirrored object",
       {Kind::Box, {1, 1}, {}, {{}, 0, {-2, 1}}},
       circle(0.1f, {1.09f, 0}),
       true},
      {"offset follows a mirror",
       {Kind::Box, {0.2f, 0.2f}, {1, 0}, {{}, 0, {-1, 1}}},
       circle(0.05f, {-1, 0}),
       true},
      {"offset is not where the mirror moved it from",
       {Kind::Box, {0.2f, 0.2f}, {1, 0}, {{}, 0, {-1, 1}}},
       circle(0.05f, {1, 0}),
       false},
      {"offset turns with the object",
       {Kind::Box, {0.2f, 0.2f}, {1, 0}, {{}, 90}},
       circle(0.05f, {0, 1}),
       true},
      {"capsule axis turns with the object",
       {Kind::VCapsule, {0.2f, 2}, {}, {{}, 90}},
       circle(0.05f, {0.9f, 0}),
       true},
      {"capsule axis turned away",
       {Kind::VCapsule, {0.2f, 2}, {}, {{}, 90}},
       circle(0.05f, {0, 0.9f}),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& a = makeCollider(engine, c.a);
    auto& b = makeCollider(engine, c.b);
    EXPECT_EQ(shapesOverlap(worldShapeOf(a), worldShapeOf(b)), c.overlap);
  }
}

// The child has no scale of its own set, so its radius can grow to 0.5 * 2 = 1 just through the
// parent. The probe at 1.05 is within 1 + 0.1.
TEST(PhysicsShapes, ChildTakesItsParentsScale) {
  Engine engine;
  GameObject& parent = engine.createObject("parent");
  parent.setLocalScale({2, 2, 1});
  GameObject& child = engine.createObject("child", &parent);
  auto& c = child.add<CircleCollider2D>();
  c.radius = 0.5f;
  auto& probe = makeCollider(engine, circle(0.1f, {1.05f, 0}));
  EXPECT_TRUE(shapesOverlap(worldShapeOf(c), worldShapeOf(probe)));
  // With the parent back at 1 the reach is 0.5 + 0.1 = 0.6, short of 1.05. The collider itself was
  // not touched, so this fails if a world shape is ever cached without watching the parents.
  parent.setLocalScale({1, 1, 1});
  EXPECT_FALSE(shapesOverlap(worldShapeOf(c), worldShapeOf(probe)));
}

}  // namespace
}  // namespace sky
