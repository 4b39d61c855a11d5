#include "platform/physics/physics_system.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/components/physics.h"
#include "platform/core/log.h"
#include "platform/physics/physics_overlaps.h"
#include "platform/physics/physics_shapes.h"

namespace sky {
namespace {

constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr float kMinMass = 1e-4f;
// Box2D wants shapes with some area when it works out mass; a collider squeezed to nothing
// still gives its body this much.
constexpr float kMinShapeHalf = 0.005f;

b2Vec2 toB2(Vec2 v) {
  return {v.x, v.y};
}
Vec2 fromB2(b2Vec2 v) {
  return {v.x, v.y};
}

b2BodyType toB2(BodyType t) {
  switch (t) {
    case BodyType::Dynamic:
      return b2_dynamicBody;
    case BodyType::Kinematic:
      return b2_kinematicBody;
    case BodyType::Static:
      break;
  }
  return b2_staticBody;
}

bool live(const GameObject& o) {
  return !o.destroying() && o.activeInHierarchy();
}

// A dynamic body under an object with a body of its own that is not dynamic (a bat impaled on a
// flying knife) is attached to it: it rides along instead of falling off by itself.
bool carried(const GameObject& o) {
  for (const GameObject* p = o.parent(); p; p = p->parent())
    if (auto* prb = p->get<Rigidbody2D>(); prb && prb->bodyType != BodyType::Dynamic) return true;
  return false;
}

struct Rec {
  virtual ~Rec() = default;
  bool dead = false;
};

struct BodyRec : Rec {
  Rigidbody2D* rb = nullptr;
  GameObject* obj = nullptr;
  b2Body* body = nullptr;
  bool saidOutOfRange = false;  ///< the out-of-range pose was logged
  // The object's world pose as it was when the body last matched it; a difference means game
  // code (or a moving parent) moved the object since.
  Vec2 lastPos{};
  float lastRot = 0;
  bool moved = false;  ///< moved by game code since the last step
};

struct HingeRec : Rec {
  HingeJoint2D* hinge = nullptr;
  GameObject* obj = nullptr;
  b2Body* ground = nullptr;  ///< one static body per hinge, at the connected anchor
  b2RevoluteJoint* joint = nullptr;
  b2Vec2 localAnchor{0, 0};
};

struct ColliderRec : Rec {
  Collider2D* col = nullptr;
  GameObject* obj = nullptr;
  std::uint32_t id = 0;
  bool hasPrev = false;  ///< live in the previous step, so prevCenter means something
  Vec2 prevCenter{};
};

void clearPending(Rigidbody2D& rb) {
  rb.pendingForce = {};
  rb.pendingTorque = 0;
  rb.pendingAngularImpulse = 0;
  rb.typeChanged = rb.velocityDirty = rb.angularDirty = false;
}

// Mass properties with the authored mass spread over the object's colliders (all of them, enabled
// or not, so that switching a collider off does not change how a body spins), the centre of mass
// at their centroid. A body without colliders spins like a disc of diameter 1.
// Box2D asserts on non-finite numbers; the world is a few units wide, so anything beyond this
// is a fault in the data, not a place.
constexpr float kMaxWorldValue = 1e5f;

bool usable(float v) {
  return std::isfinite(v) && std::abs(v) <= kMaxWorldValue;
}
bool usable(Vec2 v) {
  return usable(v.x) && usable(v.y);
}

b2MassData massOf(const GameObject& o, float mass) {
  Vec3 scale = o.lossyScale();
  float m = 0, inertia = 0;
  b2Vec2 moment(0, 0);
  auto addShape = [&](const b2Shape& sh, float density) {
    b2MassData md;
    sh.ComputeMass(&md, density);
    m += md.mass;
    moment += md.mass * md.center;
    inertia += md.I;
  };
  auto addCircle = [&](Vec2 c, float r, float density) {
    b2CircleShape cs;
    cs.m_p = toB2(c);
    cs.m_radius = std::max(r, kMinShapeHalf);
    addShape(cs, density);
  };
  for (auto& comp : o.components()) {
    auto* col = dynamic_cast<const Collider2D*>(comp.get());
    if (!col) continue;
    WorldShape s = localShapeOf(*col, scale);
    if (!usable(s.center) || !usable(s.half) || !usable(s.radius)) continue;
    if (s.kind == WorldShape::Kind::Box) {
      b2PolygonShape box;
      box.SetAsBox(std::max(s.half.x, kMinShapeHalf), std::max(s.half.y, kMinShapeHalf),
                   toB2(s.center), 0);
      addShape(box, 1);
    } else if (s.half.x <= 0) {
      addCircle(s.center, s.radius, 1);
    } else {
      // A capsule: its straight part, and the two end halves counted as two half-dense discs.
      b2PolygonShape box;
      bool alongX = s.axis.x != 0;
      float hx = alongX ? s.half.x : s.radius, hy = alongX ? s.radius : s.half.x;
      box.SetAsBox(std::max(hx, kMinShapeHalf), std::max(hy, kMinShapeHalf), toB2(s.center), 0);
      addShape(box, 1);
      Vec2 e = s.axis * s.half.x;
      addCircle(s.center + e, s.radius, 0.5f);
      addCircle(s.center - e, s.radius, 0.5f);
    }
  }
  mass = usable(mass) ? std::max(mass, kMinMass) : kMinMass;
  b2MassData out;
  out.mass = mass;
  if (m <= 1e-9f) {
    out.center.SetZero();
    out.I = 0.125f * mass;
    return out;
  }
  b2Vec2 c = (1.0f / m) * moment;
  float aboutCentre = inertia - m * b2Dot(c, c);
  out.center = c;
  out.I = aboutCentre * (mass / m) + mass * b2Dot(c, c);
  return out;
}

bool nearlyEqual(float a, float b) {
  return std::abs(a - b) <= 1e-6f * std::max({1.0f, std::abs(a), std::abs(b)});
}

template <class T>
T* recOf(const SystemSlot& slot) {
  return static_cast<T*>(slot.ptr);
}

}  // namespace

struct PhysicsSystem::Impl {
  b2World world{b2Vec2(0, kGravity)};
  std::vector<std::unique_ptr<BodyRec>> bodies;
  std::vector<std::unique_ptr<HingeRec>> hinges;
  std::vector<std::unique_ptr<ColliderRec>> colliders;
  // Records of objects destroyed while contacts were being delivered; freed after delivery so
  // that the contacts still waiting can see they are dead.
  std::vector<std::unique_ptr<Rec>> retired;
  std::vector<OverlapTracker::Started> contacts;
  OverlapTracker overlaps;
  std::uint32_t nextColliderId = 1;
  bool scanned = false;
  bool delivering = false;

  ~Impl() {
    // The components outlive the system when the engine shuts down; leave no pointers behind.
    for (auto& b : bodies) b->rb->slot.ptr = nullptr;
    for (auto& h : hinges) h->hinge->slot.ptr = nullptr;
    for (auto& c : colliders) c->col->slot.ptr = nullptr;
  }

  void track(GameObject& o) {
    if (o.destroying()) return;
    for (auto& comp : o.components()) {
      Component* c = comp.get();
      if (auto* rb = dynamic_cast<Rigidbody2D*>(c); rb && !rb->slot.ptr) {
        auto r = std::make_unique<BodyRec>();
        r->rb = rb;
        r->obj = &o;
        rb->slot.ptr = r.get();
        bodies.push_back(std::move(r));
      } else if (auto* col = dynamic_cast<Collider2D*>(c); col && !col->slot.ptr) {
        auto r = std::make_unique<ColliderRec>();
        r->col = col;
        r->obj = &o;
        r->id = nextColliderId++;
        col->slot.ptr = r.get();
        colliders.push_back(std::move(r));
      } else if (auto* h = dynamic_cast<HingeJoint2D*>(c); h && !h->slot.ptr) {
        auto r = std::make_unique<HingeRec>();
        r->hinge = h;
        r->obj = &o;
        h->slot.ptr = r.get();
        hinges.push_back(std::move(r));
      }
    }
  }

  void dropJoint(HingeRec& h) {
    if (h.joint) world.DestroyJoint(h.joint);
    if (h.ground) world.DestroyBody(h.ground);
    h.joint = nullptr;
    h.ground = nullptr;
  }

  void untrack(const std::vector<GameObject*>& objs) {
    bool any = false;
    // Joints first: destroying a body would take its joints along behind our back.
    for (GameObject* o : objs)
      for (auto& comp : o->components())
        if (auto* h = dynamic_cast<HingeJoint2D*>(comp.get()); h && h->slot.ptr) {
          auto* r = recOf<HingeRec>(h->slot);
          dropJoint(*r);
          r->dead = any = true;
          h->slot.ptr = nullptr;
        }
    for (GameObject* o : objs)
      for (auto& comp : o->components()) {
        Component* c = comp.get();
        if (auto* rb = dynamic_cast<Rigidbody2D*>(c); rb && rb->slot.ptr) {
          auto* r = recOf<BodyRec>(rb->slot);
          if (r->body) world.DestroyBody(r->body);
          r->body = nullptr;
          r->dead = any = true;
          rb->slot.ptr = nullptr;
        } else if (auto* col = dynamic_cast<Collider2D*>(c); col && col->slot.ptr) {
          recOf<ColliderRec>(col->slot)->dead = any = true;
          col->slot.ptr = nullptr;
        }
      }
    if (!any) return;
    retire(bodies);
    retire(hinges);
    retire(colliders);
    if (!delivering) retired.clear();
  }

  template <class T>
  void retire(std::vector<std::unique_ptr<T>>& v) {
    auto split = std::stable_partition(v.begin(), v.end(), [](const auto& r) { return !r->dead; });
    for (auto it = split; it != v.end(); ++it) retired.push_back(std::move(*it));
    v.erase(split, v.end());
  }

  // ------------------------------------------------------------------ before the step

  void syncBody(BodyRec& r) {
    Rigidbody2D& rb = *r.rb;
    GameObject& o = *r.obj;
    r.moved = false;
    if (!live(o)) {
      if (r.body && r.body->IsEnabled()) r.body->SetEnabled(false);
      clearPending(rb);
      return;
    }
    Vec2 pos = o.position().xy();
    float rot = o.rotation();
    if (!usable(pos) || !std::isfinite(rot)) {
      if (!r.saidOutOfRange) {
        r.saidOutOfRange = true;
        logError(o.name, "position or rotation out of range; its body is left out of the physics");
      }
      if (r.body && r.body->IsEnabled()) r.body->SetEnabled(false);
      clearPending(rb);
      return;
    }
    const bool attached = rb.bodyType == BodyType::Dynamic && carried(o);
    b2BodyType type = toB2(attached ? BodyType::Kinematic : rb.bodyType);
    if (!r.body) {
      b2BodyDef def;
      def.type = type;
      def.position = toB2(pos);
      def.angle = rot * kDegToRad;
      r.body = world.CreateBody(&def);
      r.lastPos = pos;
      r.lastRot = rot;
      rb.velocityDirty = rb.angularDirty = true;  // velocities set before the body existed
    }
    b2Body& b = *r.body;
    bool teleport = pos != r.lastPos || rot != r.lastRot;
    if (!b.IsEnabled()) {
      b.SetEnabled(true);
      teleport = true;
    }
    if (b.GetType() != type) b.SetType(type);  // this clears forces, so they go in below
    b.SetGravityScale(usable(rb.gravityScale) ? rb.gravityScale : 0.0f);
    b.SetLinearDamping(usable(rb.linearDrag) ? std::max(0.0f, rb.linearDrag) : 0.0f);
    b.SetAngularDamping(usable(rb.angularDrag) ? std::max(0.0f, rb.angularDrag) : 0.0f);
    if (teleport) {
      b.SetTransform(toB2(pos), rot * kDegToRad);
      r.moved = pos != r.lastPos || rot != r.lastRot;
      r.lastPos = pos;
      r.lastRot = rot;
    }
    if (type == b2_dynamicBody) {
      b2MassData want = massOf(o, rb.mass), have;
      b.GetMassData(&have);
      if (!nearlyEqual(want.mass, have.mass) || !nearlyEqual(want.I, have.I) ||
          !nearlyEqual(want.center.x, have.center.x) || !nearlyEqual(want.center.y, have.center.y))
        b.SetMassData(&want);
    }
    if (attached) {
      b.SetLinearVelocity(b2Vec2_zero);
      b.SetAngularVelocity(0);
    } else if (type != b2_staticBody) {
      if (rb.velocityDirty && usable(rb.velocity_)) b.SetLinearVelocity(toB2(rb.velocity_));
      if (rb.angularDirty && usable(rb.angularVelocity_))
        b.SetAngularVelocity(rb.angularVelocity_ * kDegToRad);
    }
    if (type == b2_dynamicBody) {
      // Forces are game-made (kicks scale with authored strengths): drop what is not finite.
      if ((rb.pendingForce.x != 0 || rb.pendingForce.y != 0) && std::isfinite(rb.pendingForce.x) &&
          std::isfinite(rb.pendingForce.y))
        b.ApplyForceToCenter(toB2(rb.pendingForce), true);
      if (rb.pendingTorque != 0 && std::isfinite(rb.pendingTorque))
        b.ApplyTorque(rb.pendingTorque, true);
      if (rb.pendingAngularImpulse != 0 && std::isfinite(rb.pendingAngularImpulse))
        b.ApplyAngularImpulse(rb.pendingAngularImpulse, true);
    }
    clearPending(rb);
  }

  void syncHinge(HingeRec& h) {
    HingeJoint2D& hj = *h.hinge;
    GameObject& o = *h.obj;
    auto* rb = o.get<Rigidbody2D>();
    BodyRec* br = rb ? recOf<BodyRec>(rb->slot) : nullptr;
    bool want = hj.enabled() && live(o) && br && br->body && br->body->IsEnabled() &&
                br->body->GetType() == b2_dynamicBody;
    if (!want) {
      dropJoint(h);
      return;
    }
    Vec3 s = o.lossyScale();
    b2Vec2 local(hj.anchor.x * s.x, hj.anchor.y * s.y);
    if (!usable(fromB2(local)) || !usable(hj.connectedAnchor)) {
      dropJoint(h);
      return;
    }
    if (h.joint && local != h.localAnchor) dropJoint(h);  // anchor or scale changed: rebuild
    b2Body& body = *br->body;
    float lower = std::min(hj.lowerAngle, hj.upperAngle) * kDegToRad;
    float upper = std::max(hj.lowerAngle, hj.upperAngle) * kDegToRad;
    if (!h.joint) {
      b2Vec2 anchor = hj.autoConnectedAnchor ? body.GetWorldPoint(local) : toB2(hj.connectedAnchor);
      hj.connectedAnchor = fromB2(anchor);
      b2BodyDef gd;
      gd.type = b2_staticBody;
      gd.position = anchor;
      h.ground = world.CreateBody(&gd);
      b2RevoluteJointDef jd;
      jd.bodyA = h.ground;
      jd.bodyB = &body;
      jd.localAnchorA.SetZero();
      jd.localAnchorB = local;
      jd.referenceAngle = body.GetAngle();
      jd.enableLimit = hj.useLimits;
      jd.lowerAngle = lower;
      jd.upperAngle = upper;
      h.joint = static_cast<b2RevoluteJoint*>(world.CreateJoint(&jd));
      h.localAnchor = local;
      return;
    }
    // A body moved by game code takes its hinge point along (a swinging target on a path);
    // a fixed connected anchor is where the game puts it.
    if (hj.autoConnectedAnchor) {
      if (br->moved) {
        b2Vec2 anchor = body.GetWorldPoint(local);
        h.ground->SetTransform(anchor, 0);
        hj.connectedAnchor = fromB2(anchor);
      }
    } else if (toB2(hj.connectedAnchor) != h.ground->GetPosition()) {
      h.ground->SetTransform(toB2(hj.connectedAnchor), 0);
    }
    if (h.joint->IsLimitEnabled() != hj.useLimits) h.joint->EnableLimit(hj.useLimits);
    if (h.joint->GetLowerLimit() != lower || h.joint->GetUpperLimit() != upper)
      h.joint->SetLimits(lower, upper);
  }

  // ------------------------------------------------------------------ after the step

  void writeBack(BodyRec& r) {
    if (!r.body || !r.body->IsEnabled() || !live(*r.obj)) return;
    b2Body& b = *r.body;
    Rigidbody2D& rb = *r.rb;
    bool dynamic = b.GetType() == b2_dynamicBody;
    if (dynamic) {
      rb.velocity_ = fromB2(b.GetLinearVelocity());
      rb.angularVelocity_ = b.GetAngularVelocity() * kRadToDeg;
    }
    bool movedByPhysics =
        dynamic ? b.IsAwake()
                : b.GetType() == b2_kinematicBody &&
                      (b.GetLinearVelocity() != b2Vec2_zero || b.GetAngularVelocity() != 0);
    if (!movedByPhysics) return;
    GameObject& o = *r.obj;
    b2Vec2 p = b.GetPosition();
    o.setPosition({p.x, p.y, o.position().z});
    o.setRotation(b.GetAngle() * kRadToDeg);
    // Read back rather than keep what was written: through a parent's transform the two can
    // differ in the last bit, which would look like a move by game code next step.
    r.lastPos = o.position().xy();
    r.lastRot = o.rotation();
  }

  // ------------------------------------------------------------------ trigger contacts

  void detectOverlaps() {
    overlaps.begin();
    for (auto& cp : colliders) {
      ColliderRec& c = *cp;
      if (!c.col->enabled() || !live(*c.obj)) {
        c.hasPrev = false;  // back on later, it starts from where it is then
        continue;
      }
      OverlapTracker::Entry e;
      e.shape = worldShapeOf(*c.col);
      e.motion = c.hasPrev ? e.shape.center - c.prevCenter : Vec2{};
      e.id = c.id;
      e.owner = c.obj;
      e.category = c.col->categoryBits.bits;
      e.mask = c.col->maskBits.bits;
      e.user = &c;
      c.prevCenter = e.shape.center;
      c.hasPrev = true;
      overlaps.add(e);
    }
    overlaps.detect();
    contacts.assign(overlaps.started().begin(), overlaps.started().end());
  }

  void deliver(Engine& engine) {
    delivering = true;
    for (const auto& ct : contacts) {
      auto* a = static_cast<ColliderRec*>(ct.a);
      auto* b = static_cast<ColliderRec*>(ct.b);
      // An earlier contact's handler may have switched either off, or destroyed it.
      if (a->dead || b->dead || !a->col->enabled() || !b->col->enabled() || !live(*a->obj) ||
          !live(*b->obj))
        continue;
      engine.deliverTrigger(*a->col, *b->col);
    }
    delivering = false;
    contacts.clear();
    retired.clear();
  }
};

PhysicsSystem::PhysicsSystem() : impl_(std::make_unique<Impl>()) {}
PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::physicsStep(Engine& engine, double dt) {
  Impl& m = *impl_;
  if (!m.scanned) {
    m.scanned = true;
    for (auto& o : engine.objects()) m.track(*o);
  }
  for (auto& b : m.bodies) m.syncBody(*b);
  for (auto& h : m.hinges) m.syncHinge(*h);
  if (dt > 0) m.world.Step(static_cast<float>(dt), kVelocityIterations, kPositionIterations);
  for (auto& b : m.bodies) m.writeBack(*b);
  m.detectOverlaps();
  m.deliver(engine);
}

void PhysicsSystem::onObjectsAdded(Engine&, const std::vector<GameObject*>& objs) {
  for (GameObject* o : objs) impl_->track(*o);
}

void PhysicsSystem::onObjectsDestroyed(Engine&, const std::vector<GameObject*>& objs) {
  impl_->untrack(objs);
}

std::size_t PhysicsSystem::overlapCount() const {
  return impl_->overlaps.overlapCount();
}

bool PhysicsSystem::sleeping(const Rigidbody2D& rb) const {
  auto* r = recOf<BodyRec>(rb.slot);
  return r && r->body && !r->body->IsAwake();
}

}  // namespace sky
