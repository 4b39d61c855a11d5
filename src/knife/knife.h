#pragma once
// A thrown knife. Its public fields are the interface between a knife and the targets it meets:
// a target's trigger contact reads and writes them.
#include "platform/data/assets.h"
#include "platform/core/behaviour.h"
#include "platform/core/math.h"
#include "platform/data/schema.h"

namespace sky {

class Knife final : public Behaviour {
 public:
  // ---- Authored on the knife template.
  float fireRange = 1;
  float posHightMin = 0;
  float posHightMax = 0;
  float posHightMinB = 0;
  float posHightMaxB = 0;
  float hitVelocity = 1;
  float colliderSizeXB = 0.2f;
  float colliderSizeYB = 0.2f;
  float colliderOffsetXB = 0;
  float colliderOffsetYB = 0;
  float colliderSizeXBB = 0.2f;
  float colliderSizeYBB = 0.2f;
  float colliderOffsetXBB = 0;
  float colliderOffsetYBB = 0;
  float speed = 20;  ///< upward speed in world units per second
  bool stop = false;
  TemplateRef bloodSplash;
  bool targetHit = false;
  bool fireKnifeHit = false;
  bool KnifeHit = false;
  ObjectRef background;
  ObjectRef fire;
  Vec3 oldPos{};
  Vec3 newPos{};
  AudioClip onFireSound;
  Vec3 velocity{};
  bool knifeOut = false;
  int knifeHitsCount = 0;

  /// A fire knife is a knife whose trail is enabled.
  bool isFireKnife() const;

  // ---- Written in src/knife/knife*.cpp.
  void start() override;
  void update() override;
  void onTriggerEnter(Collider2D& other) override;
  Sequence DestroyObject();
  Sequence EndRage();
  void EndRageFast();
  Sequence StopFire();
  static void describe(Schema<Knife>& s);

 private:
  /// The first rising hit of this knife: the streak, the flame warm-up and rage on.
  void registerRisingHit();
  /// The stuck-knife contact: the knife bounces off and falls spinning.
  void bounceOffStuckKnife();
  /// The fire object's child 0: the flames that carry the rage sound.
  GameObject* rageFlames() const;
};

}  // namespace sky
