#include "app/autoplay.h"

#include <cmath>
#include <limits>
#include <vector>

#include "knife/knife.h"
#include "platform/components/physics.h"
#include "platform/components/render.h"
#include "platform/components/ui.h"
#include "stage/game_manager.h"
#include "targets/bat.h"
#include "targets/big_bat.h"
#include "targets/pigeon.h"

namespace sky {
namespace {
constexpr float kSpawnY = -5.0f;
constexpr float kKnifeRadius = 0.12f;

bool hittable(const GameObject& o) {
  auto* col = o.get<CircleCollider2D>();
  auto* sr = o.get<SpriteRenderer>();
  return col && col->enabled() && sr && sr->enabled() && o.activeInHierarchy() && !o.destroying();
}
}  // namespace

void Autoplayer::beforeFrame(HeadlessDriver& driver) {
  const std::uint64_t frame = engine_.frameCount();
  struct Target {
    Vec3 pos, vel;
    float radius;
    bool avoid;
  };
  std::vector<Target> targets;
  for (auto& o : engine_.objects()) {
    bool isBat = o->get<Bat>() || o->get<BigBat>();
    bool isPigeon = o->get<Pigeon>() != nullptr;
    if (!isBat && !isPigeon) continue;
    Vec3 p = o->position();
    auto& t = tracks_[o->id()];
    if (t.frame + 1 == frame) t.velocity = (p - t.last) * (1.0f / static_cast<float>(driver.dt()));
    else t.velocity = {};
    t.last = p;
    t.frame = frame;
    if (!hittable(*o)) continue;
    auto* col = o->get<CircleCollider2D>();
    float r = col->radius * std::abs(o->lossyScale().x);
    targets.push_back({p, t.velocity, r, isPigeon});
  }
  if (engine_.time() < nextTapTime_) return;
  if (!engine_.findObjectOfType<GameManager>()) return;
  if (GameManager::currentKnifeCount <= 0) return;

  float speed = GameManager::correctHits == 4 ? 27.0f : 20.0f;
  float bestTime = std::numeric_limits<float>::max();
  float bestX = 0;
  bool found = false;
  for (const Target& t : targets) {
    if (t.avoid || t.pos.y > 5.0f || t.pos.y < kSpawnY + 0.5f) continue;
    // Lead the target: where it will be when a knife thrown now reaches its height.
    float time = (t.pos.y - kSpawnY) / speed;
    for (int it = 0; it < 3; ++it) time = (t.pos.y + t.vel.y * time - kSpawnY) / speed;
    Vec3 at = t.pos + t.vel * time;
    if (at.y > 5.5f || std::abs(at.x) > 2.7f) continue;
    // A pigeon near the knife's line before the target would fail the stage.
    bool blocked = false;
    for (const Target& p : targets) {
      if (!p.avoid) continue;
      float pt = (p.pos.y - kSpawnY) / speed;
      Vec3 pa = p.pos + p.vel * pt;
      if (pa.y < at.y + 0.5f && std::abs(pa.x - at.x) < p.radius + kKnifeRadius + 0.25f) blocked = true;
    }
    if (blocked) continue;
    if (time < bestTime) {
      bestTime = time;
      bestX = at.x;
      found = true;
    }
  }
  if (!found) return;
  Vec3 s = engine_.camera().worldToScreen({bestX, 0, 0}, engine_.screenWidth(), engine_.screenHeight());
  driver.tap({s.x, 1.0f});
  ++taps_;
  nextTapTime_ = engine_.time() + 0.35;
}

}  // namespace sky
