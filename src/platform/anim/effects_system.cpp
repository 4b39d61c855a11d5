#include "platform/anim/effects_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/trig.h"

namespace sky {
namespace {
constexpr float kGravityUnits =
    9.81f;  // world units / s² at gravity 1: a multiplier, like a body's gravityScale
constexpr double kTimeSlack = 1e-6;

Vec3 direction(float degreesFromUp) {
  float a = (90.0f + degreesFromUp) * kDegToRad;
  return {trig::cos(a), trig::sin(a), 0};
}
}  // namespace

EffectsSystem::EffectsSystem(std::uint64_t seed) : rng_(seed) {}

float EffectsSystem::random(float lo, float hi) {
  double u = static_cast<double>(rng_() >> 40) / static_cast<double>((1u << 24) - 1);
  return static_cast<float>(lo + (hi - lo) * u);
}

void EffectsSystem::onObjectsAdded(Engine&, const std::vector<GameObject*>& objs) {
  particles_.add(objs);
  trails_.add(objs);
}

void EffectsSystem::onObjectsDestroyed(Engine&, const std::vector<GameObject*>& objs) {
  particles_.remove(objs);
  trails_.remove(objs);
}

void EffectsSystem::afterUpdate(Engine& engine, double dt) {
  if (!scanned_) {
    particles_.scan(engine);
    trails_.scan(engine);
    scanned_ = true;
  }
  particles_.forEach([&](auto& entry) {
    ParticleSystem& ps = *entry.component;
    const GameObject& o = ps.gameObject();
    bool live = ps.enabled() && !o.destroying() && o.activeInHierarchy();
    bool became = live && !entry.data.wasLive;
    bool went = !live && entry.data.wasLive;
    entry.data.wasLive = live;
    if (went) ps.stop();  // switched off: it starts afresh when switched on again
    if (!live) {
      ps.particles.clear();
      ps.pendingBurst = false;
      ps.emitAccumulator = 0;
      return;
    }
    updateParticles(ps, became, dt);
  });
  double now = engine.time();
  trails_.forEach([&](auto& entry) { updateTrail(*entry.component, now); });
}

void EffectsSystem::updateParticles(ParticleSystem& ps, bool becameLive, double dt) {
  auto fdt = static_cast<float>(dt);
  // Gravity pulls world down; particles kept in the object's space fall along its own down.
  Vec3 pull{0, -ps.gravity * kGravityUnits * fdt, 0};
  for (auto& p : ps.particles) {
    p.age += fdt;
    p.velocity += pull;
    p.position += p.velocity * fdt;
  }
  std::erase_if(ps.particles,
                [](const ParticleSystem::Particle& p) { return p.age + kTimeSlack >= p.life; });

  // A play() from a start step of the same frame counts as the awake play.
  if (becameLive && ps.playOnAwake && !ps.isPlaying()) ps.play();
  if (ps.pendingBurst) {
    ps.pendingBurst = false;
    emit(ps, ps.burstCount);
  }
  if (!ps.isPlaying()) return;

  if (ps.emissionRate > 0) {
    ps.emitAccumulator += ps.emissionRate * dt;
    int n = static_cast<int>(ps.emitAccumulator);
    ps.emitAccumulator -= n;
    emit(ps, n);
  }
  ps.playTime += dt;
  if (ps.playTime + kTimeSlack >= ps.duration) {
    if (ps.loop && ps.duration > 0) {
      ps.playTime = std::max(0.0, ps.playTime - ps.duration);
      ps.pendingBurst = ps.burstCount > 0;  // each cycle opens with its burst
    } else {
      ps.stop();
    }
  }
}

void EffectsSystem::emit(ParticleSystem& ps, int count) {
  const GameObject& o = ps.gameObject();
  Vec3 origin = ps.worldSpace ? o.position() : Vec3{};
  float baseAngle = ps.worldSpace ? o.rotation() : 0.0f;
  float half = std::clamp(ps.spreadDegrees, 0.0f, 360.0f) * 0.5f;
  for (int i = 0; i < count; ++i) {
    float angle = baseAngle + random(-half, half);
    float speed = random(std::min(ps.speedMin, ps.speedMax), std::max(ps.speedMin, ps.speedMax));
    ps.particles.push_back({origin, direction(angle) * speed, 0.0f, ps.lifetime});
  }
}

void EffectsSystem::updateTrail(TrailRenderer& tr, double now) {
  const GameObject& o = tr.gameObject();
  if (!tr.enabled() || o.destroying() || !o.activeInHierarchy()) {
    tr.points.clear();
    return;
  }
  std::erase_if(tr.points, [&](const TrailRenderer::Point& p) {
    return now - p.born > static_cast<double>(tr.time) + kTimeSlack;
  });
  Vec3 here = o.position();
  // A resting object adds nothing; the renderer joins the last point to the object itself.
  if (!tr.points.empty() && (tr.points.back().position - here).sqrMagnitude() < 1e-10f) return;
  tr.points.push_back({here, now});
}

}  // namespace sky
