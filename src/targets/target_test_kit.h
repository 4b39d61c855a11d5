#pragma once
// Tiny worlds for the target tests: targets, knives and templates built in code, run by the
// headless driver at a fixed 1/60 s with seeded random.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "coins/coin.h"
#include "knife/knife.h"
#include "level/level_event_delivery.h"
#include "level_fixture.h"
#include "platform/core/components/animator.h"
#include "platform/core/components/audio.h"
#include "platform/core/components/physics.h"
#include "platform/core/components/render.h"
#include "platform/core/engine.h"
#include "platform/core/headless.h"
#include "platform/core/random.h"
#include "platform/data/registry.h"
#include "profile/shared_variables.h"
#include "targets/follow_path.h"
#include "targets/movement_path.h"
#include "targets/target.h"

namespace sky::targets_test {

/// How a test knife is set up; the Knife behaviour itself is disabled so that only the target
/// under test moves it.
struct KnifeSetup {
  Vec3 at{-0.1f, 1.5f, 0};
  float velocityY = 20;
  float hitVelocity = 5;
  bool fire = false;
  int hitsCount = 0;
  bool fireKnifeHit = false;
  bool knifeHit = false;
};

inline Knife& makeKnife(Engine& engine, const KnifeSetup& s = {}) {
  auto& o = engine.createObject("knife");
  o.tag = "knife";
  o.setPosition(s.at);
  auto& box = o.add<BoxCollider2D>();
  box.size = {0.1f, 0.6f};
  o.add<Rigidbody2D>();
  o.add<TrailRenderer>().setEnabled(s.fire);
  auto& k = o.add<Knife>();
  k.setEnabled(false);
  k.velocity = {0, s.velocityY, 0};
  k.hitVelocity = s.hitVelocity;
  k.knifeHitsCount = s.hitsCount;
  k.fireKnifeHit = s.fireKnifeHit;
  k.KnifeHit = s.knifeHit;
  k.fireRange = 1.25f;
  k.posHightMin = 0.2f;
  k.posHightMax = 0.4f;
  k.posHightMinB = 0.5f;
  k.posHightMaxB = 0.7f;
  k.colliderSizeXB = 0.3f;
  k.colliderSizeYB = 0.35f;
  k.colliderOffsetXB = 0.05f;
  k.colliderOffsetYB = -0.1f;
  k.colliderSizeXBB = 0.15f;
  k.colliderSizeYBB = 0.25f;
  k.colliderOffsetXBB = 0.02f;
  k.colliderOffsetYBB = 0.3f;
  return k;
}

inline BoxCollider2D& boxOf(Knife& k) {
  return *k.gameObject().get<BoxCollider2D>();
}

/// A template whose prototype tree `build` fills in.
inline TemplateRef makeTemplate(const std::string& name,
                                const std::function<void(GameObject&)>& build) {
  auto proto = std::make_shared<GameObject>(name);
  build(*proto);
  return std::make_shared<const Template>(Template{name, proto});
}

inline TemplateRef coinTemplate() {
  return makeTemplate("Coin", [](GameObject& o) {
    o.tag = "coin";
    o.add<Rigidbody2D>().gravityScale = 0;
    o.add<CircleCollider2D>().radius = 0.15f;
    o.add<Coin>().setEnabled(false);
  });
}

inline TemplateRef floatingTextTemplate() {
  return makeTemplate("FloatingText", [](GameObject& o) {
    o.name = "FloatingText";
    o.add<TextMesh>().color = {1, 1, 1, 1};
  });
}

/// A path of waypoints at the given world points, as children of one path object.
inline MovementPath& makePath(Engine& engine, const std::vector<Vec3>& points,
                              MovementPath::PathTypes type = MovementPath::PathTypes::linear) {
  auto& o = engine.createObject("path");
  auto& path = o.add<MovementPath>();
  path.pathType = type;
  for (std::size_t i = 0; i < points.size(); ++i) {
    auto& wp = engine.createObject("wp" + std::to_string(i), &o);
    wp.setPosition(points[i]);
    path.pathSequence.push_back(ObjectRef(&wp));
  }
  return path;
}

/// The parts every target carries: sprite, kinematic body, circle collider, audio, animator, a
/// path follower on a one-point path at `at`, child 0 (pop-in puff) and child 1 (flames).
inline GameObject& makeTargetBody(Engine& engine, const std::string& tag, Vec3 at,
                                  float flyingSpeed = 2) {
  auto& o = engine.createObject("target");
  o.tag = tag;
  o.setPosition(at);
  auto& sprite = o.add<SpriteRenderer>();
  sprite.sprite = {"bat_fly_0"};
  sprite.color = {0.8f, 0.9f, 1, 1};
  auto& rb = o.add<Rigidbody2D>();
  rb.bodyType = BodyType::Kinematic;
  rb.gravityScale = 1.5f;
  o.add<CircleCollider2D>().radius = 0.35f;
  o.add<AudioSource>();
  o.add<Animator>();
  auto& follower = o.add<FollowPath>();
  follower.myPath = &makePath(engine, {at});
  follower.speed = flyingSpeed;
  auto& puff = engine.createObject("puff", &o);
  puff.add<ParticleSystem>();
  puff.setActive(false);
  engine.createObject("flames", &o).setActive(false);
  return o;
}

/// Common set-up: engine, driver, registries, fresh level state and profile with vibration on,
/// seeded random.
class TargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useProfile().vibrateEnable = 1;
    seedRandom(7);
    useLevel();
    engine.addSystem(std::make_unique<LevelEventDelivery>());
  }

  int countTagged(const std::string& tag) const {
    int n = 0;
    for (auto& o : engine.objects())
      if (!o->destroying() && o->tag == tag) ++n;
    return n;
  }
  std::vector<GameObject*> tagged(const std::string& tag) const {
    std::vector<GameObject*> out;
    for (auto& o : engine.objects())
      if (!o->destroying() && o->tag == tag) out.push_back(o.get());
    return out;
  }
  /// The world text of the floating score created by a hit, if any.
  TextMesh* floatingText() const {
    for (auto& o : engine.objects())
      if (!o->destroying() && o->name == "FloatingText")
        if (auto* t = o->get<TextMesh>()) return t;
    return nullptr;
  }

  /// Gives a hand-built target the hit rule of a shipped template (its health, payout, fire and
  /// tint rule), so the behaviour tests exercise what the game's data says.
  void takeRuleOf(Target& t, const std::string& templateName) {
    const Target& rule = *engine.loadTemplate(templateName)->prototype->get<Target>();
    t.heavy = rule.heavy;
    t.wrongHit = rule.wrongHit;
    t.counted = rule.counted;
    t.health = rule.health;
    t.reward = rule.reward;
    t.coins = rule.coins;
    t.coinSpread = rule.coinSpread;
    t.fireCarrySpeed = rule.fireCarrySpeed;
    t.fireKickBase = rule.fireKickBase;
    t.madOnFireHit = rule.madOnFireHit;
    t.hurtTinted = rule.hurtTinted;
    t.hurtTint = rule.hurtTint;
    t.calmColor = rule.calmColor;
  }

  Engine engine;
  HeadlessDriver driver{engine};
};

}  // namespace sky::targets_test
