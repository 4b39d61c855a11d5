// A thrown knife: flight, velocity measurement, the miss, the first rising hit and blood.
#include "knife/knife.h"

#include <string_view>

#include "level/level_rules.h"
#include "level/level_state.h"
#include "platform/core/components/physics.h"
#include "platform/core/components/render.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"

namespace sky {
namespace {

// A miss is judged below the top edge on purpose. At speed 20 the knife needs 0.075 s from 6.5 to
// 8, so the 0.3 s pause of EndRage, started at the miss, ends before the equal destroy delay
// started at the edge. A knife destroyed sooner would leave the flames shown.
constexpr float kMissHeight = 6.5f;
constexpr float kTopEdge = 8;
constexpr float kBottomEdge = -6;
constexpr double kDestroyDelay = 0.3;

bool isStreakAtWarmUpOrRage() {
  return warmUpOrRage(levelState().correctHits());
}

}  // namespace

bool Knife::isFireKnife() const {
  auto* t = gameObject().get<TrailRenderer>();
  return t && t->enabled();
}

void Knife::start() {
  fireKnifeHit = false;
  KnifeHit = false;
  oldPos = gameObject().position();
  background = findWithTag("background");
  rageTint = findWithTag("rageTint");
  fire = findWithTag("fire");
  // A lost run asks the knives to end a warm-up or rage at once: the first knife that flies while
  // the streak is at 3 or 4 does, whether it was in flight then or thrown later.
  takeRageStop();
  levelState().listen(*this, [this](const LevelEvent& e) {
    if (e.kind == LevelEventKind::RunLost) takeRageStop();
  });
}

void Knife::takeRageStop() {
  LevelState& level = levelState();
  if (!level.stopRage() || !isStreakAtWarmUpOrRage()) return;
  level.rageStopTaken();
  EndRageFast();
}

void Knife::update() {
  GameObject& me = gameObject();
  const float dt = deltaTime();

  // Measured rather than derived from speed, so a knife carried by a target reports that motion.
  newPos = me.position();
  if (dt > 0) velocity = (newPos - oldPos) * (1.0f / dt);
  oldPos = newPos;

  if (!stop) me.moveAlong(me.up(), speed * dt);

  const float y = me.position().y;
  if (y > kMissHeight && !knifeOut && !targetHit) {
    knifeOut = true;
    if (isStreakAtWarmUpOrRage() || isFireKnife()) startSequence("EndRage", EndRage());
  }
  if (!fireKnifeHit && y > kTopEdge) levelState().wrongHit();
  if (y > kTopEdge || y < kBottomEdge) startSequence("DestroyObject", DestroyObject());
}

void Knife::onTriggerEnter(Collider2D& other) {
  const std::string_view otherTag = other.gameObject().tag;
  // Tested before targetHit, so a knife that has already hit a target still bounces off a stuck
  // one.
  if (otherTag == "StickedKnife" && velocity.y > 0 && gameObject().tag != "StickedKnife") {
    bounceOffStuckKnife();
    return;
  }
  if (targetHit || otherTag == "coinsScore" || otherTag == "loseCoin" || otherTag == "knife")
    return;
  // Registering sets targetHit, which shuts out later targets. A contact without upward motion
  // draws blood but leaves the streak alone.
  if (velocity.y > 0) registerRisingHit();
  if (bloodSplash) instantiate(bloodSplash, gameObject().position(), true);
}

void Knife::bounceOffStuckKnife() {
  levelState().knifeBounced();
  stop = true;
  startSequence("EndRage", EndRage());
  auto* body = gameObject().get<Rigidbody2D>();
  if (body) body->setBodyType(BodyType::Dynamic);
  const bool positive = randomRange(0, 2) == 1;
  const int spin = randomRange(7, 16);
  if (body) body->addAngularImpulse(static_cast<float>(positive ? spin : -spin));
  if (auto* box = gameObject().get<BoxCollider2D>()) box->setEnabled(false);
}

Sequence Knife::DestroyObject() {
  co_await waitSeconds(kDestroyDelay);
  destroy(gameObject());
}

void Knife::describe(Schema<Knife>& s) {
  s.field("fireRange", &Knife::fireRange)
      .field("posHightMin", &Knife::posHightMin)
      .field("posHightMax", &Knife::posHightMax)
      .field("posHightMinB", &Knife::posHightMinB)
      .field("posHightMaxB", &Knife::posHightMaxB)
      .field("hitVelocity", &Knife::hitVelocity)
      .field("colliderSizeXB", &Knife::colliderSizeXB)
      .field("colliderSizeYB", &Knife::colliderSizeYB)
      .field("colliderOffsetXB", &Knife::colliderOffsetXB)
      .field("colliderOffsetYB", &Knife::colliderOffsetYB)
      .field("colliderSizeXBB", &Knife::colliderSizeXBB)
      .field("colliderSizeYBB", &Knife::colliderSizeYBB)
      .field("colliderOffsetXBB", &Knife::colliderOffsetXBB)
      .field("colliderOffsetYBB", &Knife::colliderOffsetYBB)
      .field("speed", &Knife::speed)
      .field("bloodSplash", &Knife::bloodSplash)
      .field("onFireSound", &Knife::onFireSound)
      .op("EndRageFast", &Knife::EndRageFast);
}

}  // namespace sky
