// The physics system on tiny scenes built in code: trigger contacts (once, both sides, switched
// off colliders, fast movers, handlers that change the scene), and Box2D bodies (gravity, one-step
// forces, impulses, moving parents, hinges).
#include "platform/physics/physics_system.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/components/physics.h"
#include "platform/core/engine.h"
#include "platform/core/trig.h"
#include "platform/data/registry.h"
#include "platform/physics/physics_shapes.h"

namespace sky {
namespace {

constexpr double kDt = 1.0 / 60;

// Notes the name of every object whose collider started to overlap one of its object's.
class PhysTestProbe : public Behaviour {
 public:
  std::vector<std::string> hits;
  std::vector<std::uint64_t> frames;
  std::function<void(PhysTestProbe&, Collider2D&)> onHit;
  std::vector<std::string>* journal = nullptr;  ///< outlives the probe: "self<-other"
  void onTriggerEnter(Collider2D& other) override {
    hits.push_back(other.gameObject().name);
    if (journal) journal->push_back(gameObject().name + "<-" + other.gameObject().name);
    frames.push_back(gameObject().engine()->frameCount());
    if (onHit) onHit(*this, other);
  }
  static void describe(Schema<PhysTestProbe>&) {}
};

using Names = std::vector<std::string>;

// An engine with the physics system, and helpers to put colliders in it.
struct Scene {
  Scene() {
    if (!Registry::instance().has<PhysTestProbe>())
      Registry::instance().add<PhysTestProbe>("PhysTestProbe");
    engine.addSystem(std::make_unique<PhysicsSystem>());
    physics = engine.system<PhysicsSystem>();
  }

  /// An object at `at`, with a body of that type (gravity off) or none.
  GameObject& object(const std::string& name, Vec2 at, std::optional<BodyType> body) {
    GameObject& o = engine.createObject(name);
    o.setPosition({at.x, at.y, 0});
    if (body) {
      auto& rb = o.add<Rigidbody2D>();
      rb.bodyType = *body;
      rb.gravityScale = 0;
    }
    return o;
  }
  PhysTestProbe& probed(GameObject& o) { return o.add<PhysTestProbe>(); }
  BoxCollider2D& box(GameObject& o, Vec2 size) {
    auto& b = o.add<BoxCollider2D>();
    b.size = size;
    return b;
  }
  CircleCollider2D& circle(GameObject& o, float r) {
    auto& c = o.add<CircleCollider2D>();
    c.radius = r;
    return c;
  }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.step(kDt);
  }

  Engine engine;
  PhysicsSystem* physics = nullptr;
};

class PhysicsTest : public ::testing::Test, protected Scene {};

// ------------------------------------------------------------------ trigger contacts

using PhysicsTriggerTest = PhysicsTest;

TEST(PhysicsTriggerBodies, OverlapIsReportedOnceToBothSidesWhenItStarts) {
  struct Setup {
    const char* name;
    std::optional<BodyType> mover, target;
  };
  const Setup setups[] = {
      {"two kinematic bodies", BodyType::Kinematic, BodyType::Kinematic},
      {"no bodies at all", std::nullopt, std::nullopt},
      {"kinematic against static", BodyType::Kinematic, BodyType::Static},
      {"kinematic against resting dynamic", BodyType::Kinematic, BodyType::Dynamic},
  };
  for (const Setup& s : setups) {
    SCOPED_TRACE(s.name);
    Scene f;
    GameObject& mover = f.object("mover", {-3.05f, 0}, s.mover);
    f.box(mover, {1, 1});
    auto& moverProbe = f.probed(mover);
    GameObject& target = f.object("target", {0, 0}, s.target);
    f.circle(target, 0.5f);
    auto& targetProbe = f.probed(target);
    // Moved by position 0.1 a frame: edges meet between frame 20 (x -1.05) and 21 (x -0.95),
    // then the box passes right through and stays clear.
    for (int k = 1; k <= 60; ++k) {
      mover.setPosition({-3.05f + 0.1f * static_cast<float>(k), 0, 0});
      f.step();
    }
    EXPECT_EQ(moverProbe.hits, Names{"target"});
    EXPECT_EQ(targetProbe.hits, Names{"mover"});
    ASSERT_EQ(moverProbe.frames.size(), 1u);
    EXPECT_EQ(moverProbe.frames[0], 21u);
    EXPECT_EQ(f.physics->overlapCount(), 0u);
  }
}

TEST_F(PhysicsTriggerTest, LeavingAndComingBackReportsAgain) {
  GameObject& a = object("a", {0, 0}, BodyType::Kinematic);
  box(a, {1, 1});
  auto& pa = probed(a);
  GameObject& b = object("b", {0.5f, 0}, BodyType::Kinematic);
  box(b, {1, 1});
  auto& pb = probed(b);
  step(3);
  EXPECT_EQ(pa.hits.size(), 1u);
  b.setPosition({3, 0, 0});
  step(3);
  b.setPosition({0.5f, 0, 0});
  step(3);
  EXPECT_EQ(pa.hits, (Names{"b", "b"}));
  EXPECT_EQ(pb.hits, (Names{"a", "a"}));
}

// However a collider is switched off, it reports nothing while off; switched on again inside
// another collider, the overlap starts then.
TEST_F(PhysicsTriggerTest, SwitchedOffColliderIsSilentUntilSwitchedOn) {
  struct Way {
    const char* name;
    std::function<void(GameObject& holder, Collider2D&, bool on)> set;
  };
  const Way ways[] = {
      {"collider disabled", [](GameObject&, Collider2D& c, bool on) { c.setEnabled(on); }},
      {"object inactive", [](GameObject& o, Collider2D&, bool on) { o.setActive(on); }},
      {"parent inactive", [](GameObject& o, Collider2D&, bool on) { o.parent()->setActive(on); }},
  };
  float y = 0;
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    y += 10;  // each case in its own place
    GameObject& holder = object("holder", {0, y}, std::nullopt);
    GameObject& target = engine.createObject("target", &holder);
    auto& tc = circle(target, 0.5f);
    auto& tp = probed(target);
    GameObject& mover = object("mover", {-3, y}, BodyType::Kinematic);
    box(mover, {1, 1});
    auto& mp = probed(mover);
    step();
    w.set(target, tc, false);
    for (int k = 1; k <= 30; ++k) {
      mover.setPosition({-3 + 0.1f * static_cast<float>(k), y, 0});
      step();
    }
    EXPECT_TRUE(mp.hits.empty());
    w.set(target, tc, true);
    step();
    EXPECT_EQ(mp.hits, Names{"target"});
    EXPECT_EQ(tp.hits, Names{"mover"});
    engine.destroy(holder);
    engine.destroy(mover);
    step();
  }
}

TEST_F(PhysicsTriggerTest, CollidersOfOneObjectNeverPair) {
  GameObject& o = object("o", {0, 0}, BodyType::Kinematic);
  box(o, {1, 1});
  circle(o, 0.5f);
  auto& p = probed(o);
  step(3);
  EXPECT_TRUE(p.hits.empty());
  EXPECT_EQ(physics->overlapCount(), 0u);
}

TEST(PhysicsTriggerFilter, TwoCollidersMeetOnlyWhenEachOnesCategoryIsInTheOthersMask) {
  struct Case {
    const char* why;
    int categoryA, maskA, categoryB, maskB;
    bool meet;
  };
  const Case cases[] = {
      {"defaults", 0x0001, 0xFFFF, 0x0001, 0xFFFF, true},
      {"a leaves b's layer out", 0x0002, 0xFFFB, 0x0004, 0xFFFF, false},
      {"b leaves a's layer out", 0x0002, 0xFFFF, 0x0004, 0xFFFD, false},
      {"both leave the other out", 0x0002, 0xFFFB, 0x0004, 0xFFFD, false},
      {"other layers left out only", 0x0002, 0xFFFB, 0x0001, 0xFFFB, true},
      {"a on no layer", 0x0000, 0xFFFF, 0x0001, 0xFFFF, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Scene f;
    GameObject& a = f.object("a", {0, 0}, BodyType::Kinematic);
    auto& boxA = f.box(a, {1, 1});
    boxA.categoryBits.bits = static_cast<std::uint16_t>(c.categoryA);
    boxA.maskBits.bits = static_cast<std::uint16_t>(c.maskA);
    auto& probeA = f.probed(a);
    GameObject& b = f.object("b", {0.2f, 0}, BodyType::Kinematic);
    auto& circleB = f.circle(b, 0.5f);
    circleB.categoryBits.bits = static_cast<std::uint16_t>(c.categoryB);
    circleB.maskBits.bits = static_cast<std::uint16_t>(c.maskB);
    auto& probeB = f.probed(b);
    f.step(2);
    EXPECT_EQ(probeA.hits, c.meet ? Names{"b"} : Names{});
    EXPECT_EQ(probeB.hits, c.meet ? Names{"a"} : Names{});
    EXPECT_EQ(f.physics->overlapCount(), c.meet ? 1u : 0u);
  }
}

TEST_F(PhysicsTriggerTest, SleepingBodyStillReports) {
  GameObject& sleeper = object("sleeper", {0, 0}, BodyType::Dynamic);
  circle(sleeper, 0.5f);
  auto& sp = probed(sleeper);
  step(90);
  ASSERT_TRUE(physics->sleeping(*sleeper.get<Rigidbody2D>()));
  GameObject& mover = object("mover", {0.6f, 0}, BodyType::Kinematic);
  box(mover, {0.5f, 0.5f});
  step();
  EXPECT_EQ(sp.hits, Names{"mover"});
}

// A knife at 27 units/s moves 0.45 a frame: more than a thin target and the knife together, so
// at no frame's end do the two overlap.
TEST_F(PhysicsTriggerTest, FastBoxDoesNotTunnelThroughThinTarget) {
  struct Pass {
    const char* name;
    float x;
    std::size_t contacts;
  };
  const Pass passes[] = {{"straight through", 0, 1}, {"just beside", 0.56f, 0}};
  float lane = 0;
  for (const Pass& p : passes) {
    SCOPED_TRACE(p.name);
    lane += 5;
    GameObject& target = object("target", {lane, 0}, BodyType::Kinematic);
    auto& tc = box(target, {1, 0.05f});
    auto& tp = probed(target);
    GameObject& knife = object("knife", {lane + p.x, -2}, BodyType::Kinematic);
    auto& kc = box(knife, {0.1f, 0.3f});
    step();
    for (int k = 1; k <= 10; ++k) {
      knife.moveAlong({0, 1, 0}, 27.0f * static_cast<float>(kDt));
      step();
      EXPECT_FALSE(shapesOverlap(worldShapeOf(kc), worldShapeOf(tc))) << "frame " << k;
    }
    EXPECT_EQ(tp.hits.size(), p.contacts);
  }
}

// Being placed somewhere is not a movement: an object put in place before its first step, or
// moved while its collider was off, does not sweep across what lies between.
TEST_F(PhysicsTriggerTest, PlacingIsNotSweeping) {
  GameObject& target = object("target", {0, 0}, BodyType::Kinematic);
  box(target, {1, 0.05f});
  auto& tp = probed(target);
  step();
  GameObject& placed = object("placed", {0, -5}, BodyType::Kinematic);
  box(placed, {0.1f, 0.3f});
  placed.setPosition({0, 5, 0});
  step();
  GameObject& hidden = object("hidden", {0, -5}, BodyType::Kinematic);
  auto& hc = box(hidden, {0.1f, 0.3f});
  step();
  hc.setEnabled(false);
  step();
  hidden.setPosition({0, 5, 0});
  step();
  hc.setEnabled(true);
  step(2);
  EXPECT_TRUE(tp.hits.empty());
}

TEST_F(PhysicsTriggerTest, ResizedColliderStartsOverlapping) {
  GameObject& knife = object("knife", {0, 0}, BodyType::Kinematic);
  auto& kc = box(knife, {0.1f, 0.3f});
  GameObject& bat = object("bat", {1, 0}, BodyType::Kinematic);
  circle(bat, 0.3f);
  auto& bp = probed(bat);
  step(2);
  EXPECT_TRUE(bp.hits.empty());
  kc.size = {1.5f, 0.3f};
  step();
  EXPECT_EQ(bp.hits, Names{"knife"});
  kc.size = {0.1f, 0.3f};
  step();
  kc.offset = {0.7f, 0};
  step();
  EXPECT_EQ(bp.hits, (Names{"knife", "knife"}));
}

// Three colliders that appear on top of one another. The first one's handler destroys whatever
// it meets and leaves a new collider, as its child, in the same place: the destroyed ones get no
// contact after that, the new one meets only the survivor, in the next step.
TEST_F(PhysicsTriggerTest, HandlerMayDestroyCreateAndReparentDuringDelivery) {
  Names journal;
  GameObject& a = object("a", {0, 0}, BodyType::Kinematic);
  box(a, {1, 1});
  auto& pa = probed(a);
  GameObject& b = object("b", {0, 0}, BodyType::Kinematic);
  circle(b, 0.5f);
  GameObject& c = object("c", {0.2f, 0}, std::nullopt);
  circle(c, 0.5f);
  for (auto* p : {&pa, &probed(b), &probed(c)}) p->journal = &journal;
  pa.onHit = [&](PhysTestProbe& self, Collider2D& other) {
    engine.destroy(other.gameObject());
    if (other.gameObject().name == "made") return;
    GameObject& m = object("made", {0.1f, 0}, BodyType::Dynamic);
    circle(m, 0.2f);
    m.setParent(&self.gameObject());
  };
  step();
  EXPECT_EQ(journal, (Names{"a<-b", "a<-c"}));
  step();
  EXPECT_EQ(journal, (Names{"a<-b", "a<-c", "a<-made", "a<-made"}));
  step(3);
  EXPECT_EQ(engine.objects().size(), 1u);
  EXPECT_EQ(physics->overlapCount(), 0u);
}

// Two knives enter a bat in the same step; the bat switches its collider off at the first hit,
// so the second knife's contact with it, waiting in the same step, is not delivered.
TEST_F(PhysicsTriggerTest, ColliderSwitchedOffByHandlerGetsNoFurtherContacts) {
  GameObject& bat = object("bat", {0, 0}, BodyType::Kinematic);
  auto& batCollider = circle(bat, 0.5f);
  auto& pb = probed(bat);
  pb.onHit = [&](PhysTestProbe&, Collider2D&) { batCollider.setEnabled(false); };
  GameObject& k1 = object("k1", {-0.3f, 0}, BodyType::Kinematic);
  box(k1, {0.1f, 0.3f});
  auto& p1 = probed(k1);
  GameObject& k2 = object("k2", {0.3f, 0}, BodyType::Kinematic);
  box(k2, {0.1f, 0.3f});
  auto& p2 = probed(k2);
  step(2);
  EXPECT_EQ(pb.hits, Names{"k1"});
  EXPECT_EQ(p1.hits, Names{"bat"});
  EXPECT_TRUE(p2.hits.empty());
}

// ------------------------------------------------------------------ bodies

using PhysicsBodyTest = PhysicsTest;

TEST_F(PhysicsBodyTest, DynamicBodyFallsWithItsGravityScale) {
  const float scales[] = {1, 0, 2};
  float x = 0;
  std::vector<GameObject*> bodies;
  for (float s : scales) {
    GameObject& o = object("faller", {x += 3, 0}, BodyType::Dynamic);
    o.get<Rigidbody2D>()->gravityScale = s;
    circle(o, 0.5f);
    bodies.push_back(&o);
  }
  step(60);
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    SCOPED_TRACE(scales[i]);
    float g = PhysicsSystem::kGravity * scales[i];
    // Each step adds g·dt to the velocity, then moves by the new velocity.
    float h = static_cast<float>(kDt);
    EXPECT_NEAR(bodies[i]->get<Rigidbody2D>()->velocity().y, g, 1e-3);
    EXPECT_NEAR(bodies[i]->position().y, g * h * h * (60 * 61 / 2), 1e-3);
  }
}

TEST_F(PhysicsBodyTest, ForceActsForOneStepOnly) {
  GameObject& o = object("o", {0, 0}, BodyType::Dynamic);
  auto& rb = *o.get<Rigidbody2D>();
  rb.mass = 2;
  circle(o, 0.5f);
  step();
  rb.addForce({10, 4});
  step();
  Vec2 v{10 * static_cast<float>(kDt) / 2, 4 * static_cast<float>(kDt) / 2};
  EXPECT_NEAR(rb.velocity().x, v.x, 1e-5);
  EXPECT_NEAR(rb.velocity().y, v.y, 1e-5);
  Vec3 p = o.position();
  step(5);
  EXPECT_NEAR(rb.velocity().x, v.x, 1e-5);
  EXPECT_NEAR(rb.velocity().y, v.y, 1e-5);
  EXPECT_NEAR(o.position().x, p.x + 5 * v.x * kDt, 1e-5);
}

// A target is switched to dynamic and kicked in the same contact handler; a force on a body
// that is not dynamic is not kept for later.
TEST_F(PhysicsBodyTest, ForceGoesToABodyMadeDynamicWithItAndNotToAKinematicOne) {
  GameObject& kicked = object("kicked", {0, 0}, BodyType::Kinematic);
  auto& kr = *kicked.get<Rigidbody2D>();
  circle(kicked, 0.5f);
  GameObject& ignored = object("ignored", {5, 0}, BodyType::Kinematic);
  auto& ir = *ignored.get<Rigidbody2D>();
  circle(ignored, 0.5f);
  step();
  kr.setBodyType(BodyType::Dynamic);
  kr.addForce({60, 0});
  ir.addForce({60, 0});
  step();
  EXPECT_NEAR(kr.velocity().x, 1.0f, 1e-5);
  ir.setBodyType(BodyType::Dynamic);
  step(3);
  EXPECT_EQ(ir.velocity().x, 0.0f);
  EXPECT_EQ(ignored.position().x, 5.0f);
}

// Angular velocity after an impulse is impulse / inertia, the inertia that of the object's
// colliders (scaled, about their centre, switched off or not) spread over the authored mass.
TEST_F(PhysicsBodyTest, AngularImpulseSpinsWithTheCollidersInertia) {
  struct Case {
    const char* name;
    std::function<void(GameObject&)> shape;
    float inertia;  // for mass 3
  };
  const Case cases[] = {
      {"box 1 x 2",
       [](GameObject& o) {
         o.add<BoxCollider2D>().size = {1, 2};
       },
       1.25f},
      {"box off centre",
       [](GameObject& o) {
         auto& b = o.add<BoxCollider2D>();
         b.size = {1, 2};
         b.offset = {2, 0};
       },
       1.25f},
      {"box switched off",
       [](GameObject& o) {
         auto& b = o.add<BoxCollider2D>();
         b.size = {1, 2};
         b.setEnabled(false);
       },
       1.25f},
      {"box on a scaled object",
       [](GameObject& o) {
         o.setLocalScale({2, 2, 1});
         o.add<BoxCollider2D>().size = {1, 2};
       },
       5.0f},
      {"circle", [](GameObject& o) { o.add<CircleCollider2D>().radius = 0.5f; }, 0.375f},
      {"no collider", [](GameObject&) {}, 0.375f},
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& o = object("spinner", {x += 10, 0}, BodyType::Dynamic);
    auto& rb = *o.get<Rigidbody2D>();
    rb.mass = 3;
    rb.angularDrag = 0;
    c.shape(o);
    step();
    rb.addAngularImpulse(2);
    step();
    float degPerSec = 2 / c.inertia * 180 / 3.14159265f;
    EXPECT_NEAR(rb.angularVelocity(), degPerSec, degPerSec * 1e-4);
    EXPECT_NEAR(o.rotation(), degPerSec * kDt, degPerSec * kDt * 1e-3);
  }
}

TEST_F(PhysicsBodyTest, VelocitiesSetByGameCodeAreSimulated) {
  GameObject& o = object("o", {0, 0}, BodyType::Dynamic);
  auto& rb = *o.get<Rigidbody2D>();
  rb.angularDrag = 0;
  box(o, {1, 1});
  rb.setVelocity({3, 0});
  rb.setAngularVelocity(90);
  step(60);
  EXPECT_NEAR(o.position().x, 3.0f, 1e-3);
  EXPECT_NEAR(o.rotation(), 90.0f, 1e-2);
  EXPECT_NEAR(rb.angularVelocity(), 90.0f, 1e-3);
}

// Under a parent without a body of its own, a dynamic body keeps falling in the world while its
// parent's movement carries it along. Moving a dynamic object by hand likewise keeps its velocity.
TEST_F(PhysicsBodyTest, DynamicChildIsCarriedByItsParent) {
  GameObject& knife = object("knife", {0, 0}, std::nullopt);
  GameObject& bat = object("bat", {0, 1}, BodyType::Dynamic);
  bat.get<Rigidbody2D>()->gravityScale = 1;
  circle(bat, 0.3f);
  bat.setParent(&knife);
  const int frames = 30;
  for (int k = 1; k <= frames; ++k) {
    step();
    knife.moveAlong({1, 0, 0}, 0.5f);
  }
  float h = static_cast<float>(kDt);
  float fall = PhysicsSystem::kGravity * h * h * (frames * (frames + 1) / 2);
  EXPECT_NEAR(bat.position().x, 0.5f * frames, 1e-3);
  EXPECT_NEAR(bat.position().y, 1 + fall, 1e-3);
  bat.setPosition({-4, 0, 0});
  step();
  EXPECT_NEAR(bat.get<Rigidbody2D>()->velocity().y, PhysicsSystem::kGravity * (frames + 1) * h,
              1e-3);
  EXPECT_NEAR(bat.position().x, -4.0f, 1e-3);
}

// A bat impaled on a flying knife (a kinematic body) rides with it and does not fall off, so it
// leaves the top of the play band before the knife is destroyed.
TEST_F(PhysicsBodyTest, DynamicBodyUnderAKinematicBodyRidesWithIt) {
  GameObject& knife = object("knife", {0, 0}, BodyType::Kinematic);
  box(knife, {0.2f, 1});
  GameObject& bat = object("bat", {0, 0.3f}, BodyType::Dynamic);
  bat.get<Rigidbody2D>()->gravityScale = 1.5f;
  circle(bat, 0.3f);
  bat.setParent(&knife);
  for (int k = 0; k < 60; ++k) {
    step();
    knife.moveAlong({0, 1, 0}, 0.3f);
  }
  EXPECT_NEAR(bat.position().y, 18.3f, 1e-3);
  EXPECT_NEAR(bat.position().x, 0.0f, 1e-3);
}

// ------------------------------------------------------------------ hinges

float distanceTo(const GameObject& o, Vec2 p) {
  return (o.position().xy() - p).length();
}

TEST_F(PhysicsBodyTest, HingeKeepsBodyAtItsAnchorDistance) {
  GameObject& o = object("bigBat", {0, 0}, BodyType::Dynamic);
  auto& rb = *o.get<Rigidbody2D>();
  rb.gravityScale = 1;
  circle(o, 0.5f);
  auto& hinge = o.add<HingeJoint2D>();
  hinge.anchor = {0, 1};
  rb.setVelocity({3, 0});
  float maxX = 0;
  for (int k = 0; k < 120; ++k) {
    step();
    ASSERT_NEAR(distanceTo(o, {0, 1}), 1.0f, 0.01f) << "frame " << k;
    maxX = std::max(maxX, std::abs(o.position().x));
  }
  EXPECT_EQ(hinge.connectedAnchor, (Vec2{0, 1}));
  EXPECT_GT(maxX, 0.3f);  // it swung
  hinge.setEnabled(false);
  step(90);
  EXPECT_LT(o.position().y, -2.0f);  // and falls once let go
}

// A swinging target on a path: each frame game code puts it further along; the hinge point
// goes with it instead of pulling it back.
TEST_F(PhysicsBodyTest, HingePointFollowsBodyMovedByGameCode) {
  GameObject& o = object("bigBat", {0, 0}, BodyType::Dynamic);
  o.get<Rigidbody2D>()->gravityScale = 1;
  circle(o, 0.5f);
  auto& hinge = o.add<HingeJoint2D>();
  hinge.anchor = {0, 1};
  step();
  for (int k = 0; k < 60; ++k) {
    o.moveAlong({1, 0, 0}, 0.05f);
    step();
    ASSERT_NEAR(distanceTo(o, hinge.connectedAnchor), 1.0f, 0.01f) << "frame " << k;
  }
  EXPECT_NEAR(hinge.connectedAnchor.x, 3.0f, 0.05f);
  EXPECT_NEAR(o.position().x, 3.0f, 0.1f);
}

TEST_F(PhysicsBodyTest, HingeLimitsHoldTheSwing) {
  GameObject& o = object("bigBat", {0, 0}, BodyType::Dynamic);
  auto& rb = *o.get<Rigidbody2D>();
  rb.gravityScale = 1;
  circle(o, 0.5f);
  auto& hinge = o.add<HingeJoint2D>();
  hinge.anchor = {0, 1};
  hinge.useLimits = true;
  hinge.lowerAngle = -10;
  hinge.upperAngle = 10;
  rb.setAngularVelocity(400);
  float maxRot = 0;
  for (int k = 0; k < 60; ++k) {
    step();
    maxRot = std::max(maxRot, std::abs(o.rotation()));
    ASSERT_NEAR(distanceTo(o, {0, 1}), 1.0f, 0.02f);
  }
  EXPECT_GT(maxRot, 8.0f);
  EXPECT_LT(maxRot, 12.5f);  // the limit, and Box2D's angular slop of 2 degrees
}

// Box2D turns a body with sinf/cosf inside its own library: where the system's libm rounds
// differently from the game's own functions, the hinge point Box2D places shows which one it
// used (the browser build's Box2D gets the same ones as this one).
TEST_F(PhysicsBodyTest, BoxTwoDTurnsBodiesWithTheGamesOwnSineAndCosine) {
  using Unary = float (*)(float);
  auto libmCos = reinterpret_cast<Unary>(dlsym(RTLD_NEXT, "cosf"));
  auto libmSin = reinterpret_cast<Unary>(dlsym(RTLD_NEXT, "sinf"));
  ASSERT_TRUE(libmCos && libmSin);
  std::vector<float> degrees;  // angles whose cosine or sine libm rounds the other way
  for (int i = 1; i < 36000 && degrees.size() < 6; ++i) {
    const float d = static_cast<float>(i) * 0.01f - 180.0f;
    const float a = d * kDegToRad;
    if (libmCos(a) != trig::cos(a) || libmSin(a) != trig::sin(a)) degrees.push_back(d);
  }
  ASSERT_EQ(degrees.size(), 6u) << "no angle tells the two apart";
  for (float d : degrees) {
    GameObject& o = object("turned", {0, 0}, BodyType::Dynamic);
    o.setRotation(d);
    circle(o, 0.25f);
    auto& hinge = o.add<HingeJoint2D>();
    hinge.anchor = {1, 0};
    const float a = o.rotation() * kDegToRad;  // what the body is made with
    step();
    EXPECT_EQ(hinge.connectedAnchor.x, trig::cos(a)) << d << " degrees";
    EXPECT_EQ(hinge.connectedAnchor.y, trig::sin(a)) << d << " degrees";
    engine.destroy(o);
  }
}

}  // namespace
}  // namespace sky
