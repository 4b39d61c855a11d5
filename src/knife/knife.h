#pragma once
// A thrown knife. Its public fields are the interface between a knife and the targets it meets:
// a target's trigger contact reads and writes them.
#include "platform/core/behaviour.h"
#include "platform/core/math.h"
#include "platform/data/assets.h"
#include "platform/data/schema.h"

namespace sky {

class Knife final : public Behaviour {
 public:
  // ---- Authored on the knife template.
  float fireRange = 1;    ///< box collider width, world units, when a fire knife kills a bat
  float posHightMin = 0;  ///< world units above a bat's centre: lowest place a killing knife is set
  float posHightMax = 0;  ///< world units above a bat's centre: highest such place
  float posHightMinB = 0;  ///< world units above a big bat's centre: lowest place a knife sticks
  float posHightMaxB = 0;  ///< world units above a big bat's centre: highest such place
  float hitVelocity = 1;   ///< world units per second: bats react only to a faster rising knife
  float colliderSizeXB = 0.2f;   ///< box collider width, world units, after killing a bat
  float colliderSizeYB = 0.2f;   ///< box collider height, world units, after killing a bat
  float colliderOffsetXB = 0;    ///< box collider x offset, world units, after killing a bat
  float colliderOffsetYB = 0;    ///< box collider y offset, world units, after killing a bat
  float colliderSizeXBB = 0.2f;  ///< box collider width, world units, stuck in a big bat
  float colliderSizeYBB = 0.2f;  ///< box collider height, world units, stuck in a big bat
  float colliderOffsetXBB = 0;   ///< box collider x offset, world units, stuck in a big bat
  float colliderOffsetYBB = 0;   ///< box collider y offset, world units, stuck in a big bat
  float speed = 20;              ///< upward speed in world units per second
  bool stop = false;
  TemplateRef bloodSplash;
  bool targetHit = false;
  bool fireKnifeHit = false;
  bool KnifeHit = false;
  ObjectRef background;
  ObjectRef rageTint;  ///< the stage background, tinted by the streak (may be missing)
  ObjectRef fire;
  Vec3 oldPos{};
  Vec3 newPos{};
  AudioClip onFireSound;
  Vec3 velocity{};  ///< measured each frame, world units per second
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
  /// A lost run's request to end the streak's flames at once.
  void takeRageStop();
  /// The stuck-knife contact: the knife bounces off and falls spinning.
  void bounceOffStuckKnife();
  /// The fire object's child 0: the flames that carry the rage sound.
  GameObject* rageFlames() const;
};

}  // namespace sky
