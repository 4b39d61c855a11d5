#pragma once
// The 2D physics of the engine: Box2D simulates the dynamic bodies (gravity, forces, impulses,
// hinges) and our own overlap detection reports trigger contacts between every two enabled
// colliders, whatever moves them. Install with engine.addSystem(std::make_unique<PhysicsSystem>()).
//
// One physics step:
//   1. bodies follow their objects: non-dynamic ones every step, dynamic ones when game code (or a
//      moving parent) moved them; pending forces, torques, impulses and set velocities go in
//   2. hinge joints are made or removed to match their enabled flags
//   3. Box2D steps; dynamic bodies write their pose back into their objects, and their velocities
//      into their Rigidbody2D
//   4. overlaps of all live colliders are found; those that just started are delivered as
//      trigger contacts, after detection, so a handler may create, destroy or re-parent freely
#include <memory>
#include <vector>

#include "platform/core/engine.h"

namespace sky {

class Rigidbody2D;

class PhysicsSystem : public EngineSystem {
 public:
  static constexpr float kGravity = -9.81f;

  PhysicsSystem();
  ~PhysicsSystem() override;

  void physicsStep(Engine& engine, double dt) override;
  void onObjectsAdded(Engine& engine, const std::vector<GameObject*>& objs) override;
  void onObjectsDestroyed(Engine& engine, const std::vector<GameObject*>& objs) override;

  /// Collider pairs overlapping after the last step.
  std::size_t overlapCount() const;
  /// Whether Box2D has put the body to sleep (false for a body not yet simulated).
  bool sleeping(const Rigidbody2D& rb) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sky
