// Physics step costs: a crowded play band of colliders moved by position, with a few falling
// bodies, as a busy stage would have.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/core/components/physics.h"
#include "platform/core/engine.h"
#include "platform/core/platform.h"
#include "platform/physics/physics_system.h"

namespace sky {
namespace {

constexpr double kDt = 1.0 / 60;

struct Crowd {
  Engine engine;
  PhysicsSystem* physics = nullptr;
  std::vector<GameObject*> movers;
  std::vector<GameObject*> fallers;
  float t = 0;

  // `speed` scales how far the movers go per step (1: a few units a second, like targets).
  Crowd(int moverCount, int fallerCount, float speed) : speed_(speed) {
    registerPlatformComponents();
    engine.addSystem(std::make_unique<PhysicsSystem>());
    physics = engine.system<PhysicsSystem>();
    for (int i = 0; i < moverCount; ++i) {
      GameObject& o = engine.createObject("mover");
      o.add<Rigidbody2D>().bodyType = BodyType::Kinematic;
      switch (i % 3) {
        case 0:
          o.add<BoxCollider2D>().size = {0.1f, 0.4f};
          break;
        case 1:
          o.add<CircleCollider2D>().radius = 0.3f;
          break;
        default:
          o.add<CapsuleCollider2D>().size = {0.4f, 0.8f};
          break;
      }
      movers.push_back(&o);
    }
    for (int i = 0; i < fallerCount; ++i) {
      GameObject& o = engine.createObject("faller");
      auto& rb = o.add<Rigidbody2D>();
      rb.bodyType = BodyType::Dynamic;
      o.add<CircleCollider2D>().radius = 0.3f;
      o.setPosition({-3.0f + 0.3f * static_cast<float>(i), 7, 0});
      fallers.push_back(&o);
    }
    move();
    engine.step(kDt);
  }

  // Movers circle around spots spread over the play band, so pairs keep meeting and parting.
  void move() {
    t += static_cast<float>(kDt) * speed_;
    for (std::size_t i = 0; i < movers.size(); ++i) {
      float fi = static_cast<float>(i);
      float cx = -3.0f + std::fmod(fi * 0.37f, 6.0f), cy = -5.5f + std::fmod(fi * 0.61f, 13.0f);
      float a = t * (1.0f + 0.1f * static_cast<float>(i % 7)) + fi;
      movers[i]->setPosition({cx + 0.8f * std::cos(a), cy + 0.8f * std::sin(a), 0});
    }
    for (GameObject* f : fallers)
      if (f->position().y < -6) {
        f->setPosition({f->position().x, 7, 0});
        f->get<Rigidbody2D>()->setVelocity({0, 0});
      }
  }

 private:
  float speed_;
};

void BM_PhysicsStep300Movers20Bodies(benchmark::State& state) {
  Crowd crowd(300, 20, 1);
  for (auto _ : state) {
    crowd.move();
    crowd.physics->physicsStep(crowd.engine, kDt);
  }
  state.counters["overlaps"] = static_cast<double>(crowd.physics->overlapCount());
}
BENCHMARK(BM_PhysicsStep300Movers20Bodies)->Unit(benchmark::kMicrosecond);

// The same crowd moving ten times as fast: most pairs that meet are tested at in-between
// positions too.
void BM_PhysicsStep300FastMovers(benchmark::State& state) {
  Crowd crowd(300, 20, 10);
  for (auto _ : state) {
    crowd.move();
    crowd.physics->physicsStep(crowd.engine, kDt);
  }
  state.counters["overlaps"] = static_cast<double>(crowd.physics->overlapCount());
}
BENCHMARK(BM_PhysicsStep300FastMovers)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sky
