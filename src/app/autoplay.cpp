#include "app/autoplay.h"

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "platform/core/components/physics.h"
#include "platform/core/components/render.h"
#include "stage/game_manager.h"
#include "targets/bat.h"
#include "targets/big_bat.h"
#include "targets/follow_path.h"
#include "targets/movement_path.h"
#include "targets/pigeon.h"

namespace sky {
namespace {
constexpr float kSpawnY = -5.03f;
constexpr float kKnifeHalfWidth = 0.12f;
constexpr int kLookAheadFrames = 150;

// A copy of a target's path follower that can be run ahead without touching the real one.
struct FlightSim {
  Vec3 pos;
  const FollowPath* follower = nullptr;
  std::vector<Vec3> points;
  int cursor = 0, direction = 1;
  bool loop = false, moving = false;

  static FlightSim of(const GameObject& o) {
    FlightSim s;
    s.pos = o.position();
    s.follower = o.get<FollowPath>();
    const MovementPath* path = s.follower ? s.follower->myPath.get() : nullptr;
    if (!path || !s.follower->enabled() || s.follower->speed <= 0) return s;
    for (auto& p : path->pathSequence)
      if (p) s.points.push_back(p->position());
    if (s.points.empty()) return s;
    s.cursor = std::clamp(path->movingTo, 0, static_cast<int>(s.points.size()) - 1);
    s.direction = path->movementDirection;
    s.loop = path->pathType == MovementPath::PathTypes::loop;
    s.moving = true;
    return s;
  }
  void advance() {
    int n = static_cast<int>(points.size());
    if (n == 1) return;
    if (!loop) {
      if (cursor <= 0)
        direction = 1;
      else if (cursor >= n - 1)
        direction = -1;
    }
    cursor += direction;
    if (loop) cursor = cursor >= n ? 0 : cursor < 0 ? n - 1 : cursor;
  }
  void step(float dt) {
    if (!moving) return;
    Vec3 w = points[static_cast<std::size_t>(cursor)];
    if (follower->type == FollowPath::MovementType::MoveTowards)
      pos = moveTowards(pos, w, dt * follower->speed);
    else
      pos = lerpClamped(pos, w, dt * follower->speed);
    float d = follower->maxDistanceToGoal;
    if ((pos - w).sqrMagnitude() < d * d) advance();
  }
};

struct Tracked {
  std::uint64_t id;
  FlightSim sim;
  float radius;
  bool pigeon;
  bool hittable;
};

float radiusOf(const GameObject& o) {
  auto* c = o.get<CircleCollider2D>();
  return c ? c->radius * std::abs(o.lossyScale().x) : 0.35f;
}
}  // namespace

void Autoplayer::beforeFrame(HeadlessDriver& driver) {
  if (engine_.time() < nextTapTime_) return;
  if (!engine_.findObjectOfType<GameManager>() || GameManager::currentKnifeCount <= 0) return;

  std::vector<Tracked> all;
  for (auto& o : engine_.objects()) {
    bool pigeon = o->get<Pigeon>() != nullptr;
    if (!pigeon && !o->get<Bat>() && !o->get<BigBat>()) continue;
    if (!o->activeInHierarchy() || o->destroying()) continue;
    auto* col = o->get<CircleCollider2D>();
    auto* sprite = o->get<SpriteRenderer>();
    bool alive = col && col->enabled();
    if (!alive) continue;
    bool visible = sprite && sprite->enabled();
    all.push_back({o->id(), FlightSim::of(*o), radiusOf(*o), pigeon, visible && !pigeon});
  }

  const float dt = static_cast<float>(driver.dt());
  const float speed = GameManager::correctHits == 4 ? 27.0f : 20.0f;
  struct Shot {
    float x;
    int frames;
    std::uint64_t target;
  };
  std::optional<Shot> best;
  for (const Tracked& t : all) {
    if (!t.hittable) continue;
    if (auto it = claimedUntil_.find(t.id);
        it != claimedUntil_.end() && it->second > engine_.time())
      continue;
    // Run the target ahead until a knife thrown now would reach its height.
    FlightSim sim = t.sim;
    for (int k = 1; k <= kLookAheadFrames; ++k) {
      sim.step(dt);
      float knifeY = kSpawnY + speed * dt * static_cast<float>(k - 1);
      if (knifeY < sim.pos.y - t.radius * 0.5f) continue;
      if (sim.pos.y > 4.6f || std::abs(sim.pos.x) > 2.6f) break;
      if (!best || k < best->frames) best = Shot{sim.pos.x, k, t.id};
      break;
    }
  }
  if (!best) return;

  // A pigeon anywhere on the knife's way up to the target would fail the stage.
  for (const Tracked& p : all) {
    if (!p.pigeon) continue;
    FlightSim sim = p.sim;
    for (int k = 1; k <= best->frames + 6; ++k) {
      sim.step(dt);
      float knifeY = kSpawnY + speed * dt * static_cast<float>(k - 1);
      float reach = p.radius + kKnifeHalfWidth + 0.2f;
      if (std::abs(sim.pos.x - best->x) < reach && std::abs(sim.pos.y - knifeY) < reach + 0.6f)
        return;
    }
  }

  Vec3 s = engine_.camera().worldToScreen({best->x, 0, 0}, engine_.screenWidth(),
                                          engine_.screenHeight());
  driver.tap({s.x, 1.0f});
  ++taps_;
  claimedUntil_[best->target] = engine_.time() + best->frames * dt + 0.25;
  nextTapTime_ = engine_.time() + 0.12;
}

}  // namespace sky
