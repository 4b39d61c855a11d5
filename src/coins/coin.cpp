#include "coins/coin.h"

#include "platform/core/engine.h"

namespace sky {
namespace {
// Per frame, not per second: the pull gets stronger the longer a coin is on its way.
constexpr float kSpeedGainPerFrame = 0.2f;
}  // namespace

void Coin::start() {
  // The tag is read once: a coin keeps the counter it chose when it was set flying.
  tragetObject = findWithTag(gameObject().tag == "lostCoin" ? "loseCoin" : "coinsScore");
  rb = gameObject().get<Rigidbody2D>();
}

void Coin::update() {
  GameObject* target = tragetObject.get();
  if (!target) return;  // nothing to fly to in this scene: the coin is left to its physics
  Vec3 direction = -normalized(gameObject().position() - target->position());
  coinScoreDirection = direction.xy();
  if (rb) rb->setVelocity(coinScoreDirection * speed);
  speed += kSpeedGainPerFrame;
}

void Coin::describe(Schema<Coin>& s) {
  s.field("speed", &Coin::speed);
}

}  // namespace sky
