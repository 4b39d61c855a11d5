#include "targets/target_sequences.h"

#include "coins/coin.h"
#include "knife/knife.h"
#include "level/level_state.h"
#include "platform/core/components/render.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/services/vibration.h"
#include "profile/shared_variables.h"
#include "targets/follow_path.h"

namespace sky {

namespace {
constexpr double kPopInSeconds = 0.5;
constexpr Vec3 kReappearEffectAt{0.11f, -1.4f, 0.5f};
constexpr float kBandTop = 7.9f;
constexpr float kBandBottom = -6.0f;

void replayEffect(GameObject& effect) {
  if (auto* particles = effect.getInChildren<ParticleSystem>()) {
    particles->stop();
    particles->play();
  }
}
// Accepts null, so the result of a get<>() can be passed on unchecked.
void setEnabled(Component* c, bool on) {
  if (c) c->setEnabled(on);
}
}  // namespace

Sequence appearance(GameObject& target) {
  auto* follower = target.get<FollowPath>();
  auto* sprite = target.get<SpriteRenderer>();
  // Must be read before the speed is zeroed. A second appearance() started during the wait would
  // read 0 and leave the target standing still.
  const float flyingSpeed = follower ? follower->speed : 0;
  if (follower) follower->speed = 0;
  setEnabled(sprite, false);
  if (auto* effect = target.child(0)) effect->setActive(true);
  co_await waitSeconds(kPopInSeconds);
  if (follower) {
    follower->speed = flyingSpeed;
    follower->setEnabled(true);
  }
  setEnabled(sprite, true);
}

// `colliders` is taken by value because the coroutine needs its own copy after the caller's vector
// is gone; the lambda refers to that copy. The loop has no exit of its own.
Sequence disappearing(GameObject& target, std::vector<Collider2D*> colliders) {
  auto* follower = target.get<FollowPath>();
  auto* sprite = target.get<SpriteRenderer>();
  auto setColliders = [&colliders](bool on) {
    for (auto* c : colliders) setEnabled(c, on);
  };
  ObjectRef effect(target.child(0));
  co_await waitSeconds(1);
  for (;;) {
    // Vanish: the effect stays behind in the world while the hidden target flies on.
    if (effect) {
      effect->setParent(target.parent());
      replayEffect(*effect);
    }
    setColliders(false);
    setEnabled(sprite, false);
    co_await waitSeconds(1.5);

    // Hold still where the target comes back, with the effect playing there.
    if (effect) {
      effect->setParent(&target);
      // Back at index 0: the fire-hit effect must stay child 1 after a blink.
      effect->setSiblingIndex(0);
      // Set after setParent(), since a local position counts from the current parent.
      effect->setLocalPosition(kReappearEffectAt);
      replayEffect(*effect);
    }
    setEnabled(follower, false);
    co_await waitSeconds(0.5);

    setEnabled(follower, true);
    setColliders(true);
    setEnabled(sprite, true);
    co_await waitSeconds(1);
  }
}

// The sprites are copies, so they stay valid through the 0.9 s of waiting.
Sequence dyingDown(SpriteRenderer* sprite, Sprite middle1, Sprite middle2, Sprite down) {
  co_await waitSeconds(0.8);
  if (sprite) sprite->sprite = middle1;
  co_await waitSeconds(0.05);
  if (sprite) sprite->sprite = middle2;
  co_await waitSeconds(0.05);
  if (sprite) sprite->sprite = down;
}

GameObject* releaseCoin(const TemplateRef& coin, Vec3 at, float spread) {
  // Separate statements fix the order of the two draws, so a seeded run repeats its coin
  // positions.
  const float rx = randomRange(-spread, spread);
  const float ry = randomRange(-spread, spread);
  GameObject* copy = instantiate(coin, at + Vec3{rx, ry, 0});
  if (copy) copy->tag = "coinBat";
  return copy;
}

Sequence activateCoin(ObjectRef coin) {
  // The coin may be gone after the wait, hence the reference and the check.
  co_await waitSeconds(0.2);
  if (coin) setCoinFlying(*coin);
}

void setCoinFlying(GameObject& coin) {
  if (auto* flying = coin.get<Coin>()) flying->setEnabled(true);
}

void followRageTint(SpriteRenderer* sprite, bool& colorChanged, Color rage, Color idle) {
  if (!sprite) return;
  const bool onFire = levelState().onFire();
  if (!colorChanged && onFire) {
    sprite->color = rage;
    colorChanged = true;
  } else if (!onFire) {
    sprite->color = idle;
    colorChanged = false;
  }
}

bool outsidePlayBand(const GameObject& target) {
  const float y = target.position().y;
  return y > kBandTop || y < kBandBottom;
}

void vibrateIfEnabled() {
  if (sharedVariables().vibrateEnable == 1) vibrate();
}

void showHit(GameObject& target, float flashSeconds, float shake, float shakeSeconds) {
  Engine* engine = target.engine();
  if (!engine) return;
  if (auto* sprite = target.get<SpriteRenderer>()) sprite->flash(engine->time(), flashSeconds);
  engine->camera().shake.kick(shake, shakeSeconds, engine->time());
}

void showReward(const TemplateRef& floatingText, const GameObject& target,
                const GameObject& knifeObject, int value) {
  GameObject* text = instantiate(floatingText, target.position());
  auto* mesh = text ? text->getInChildren<TextMesh>() : nullptr;
  const Knife* knife = knifeObject.get<Knife>();
  if (knife && knife->isFireKnife()) {
    if (mesh) mesh->color = {1, 0, 0, 1};
    value *= 2;
  }
  levelState().addScore(value);
  if (mesh) mesh->text = "+" + std::to_string(value);
}

}  // namespace sky
