#pragma once
// Moves particles and trail points; the renderer draws what is kept here.
//
// Effects draw their variety from a random source of their own, so the game's seeded sequence
// (platform/random.h), which replays depend on, is the same with or without effects running.
#include <cstdint>
#include <random>

#include "platform/core/component_list.h"
#include "platform/core/components/render.h"
#include "platform/core/engine.h"

namespace sky {

class EffectsSystem : public EngineSystem {
 public:
  explicit EffectsSystem(std::uint64_t seed = 0x51e7b1ade);

  /// Particles: age, move (speed along a cone around the object's up, gravity pulling world
  /// down) and drop the expired; emit the burst of play() and the stream while playing; a
  /// playOnAwake system plays on its first frame active (and again after being inactive).
  /// Particles of an inactive or disabled system are cleared.
  /// Trails: while enabled on an active object, keep the object's position of each frame and
  /// drop points older than `time`; a disabled trail holds no points.
  void afterUpdate(Engine& engine, double dt) override;
  void onObjectsAdded(Engine&, const std::vector<GameObject*>& objs) override;
  void onObjectsDestroyed(Engine&, const std::vector<GameObject*>& objs) override;

 private:
  struct Live {
    bool wasLive = false;
  };
  void updateParticles(ParticleSystem& ps, bool becameLive, double dt);
  void emit(ParticleSystem& ps, int count);
  void updateTrail(TrailRenderer& tr, double now);
  float random(float lo, float hi);

  std::mt19937_64 rng_;
  ComponentList<ParticleSystem, Live> particles_;
  ComponentList<TrailRenderer> trails_;
  bool scanned_ = false;
};

}  // namespace sky
