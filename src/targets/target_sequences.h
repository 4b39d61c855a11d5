#pragma once
// Timed behaviour shared by the bats, big bats and pigeons: popping in, blinking, the sprite
// fall of a dead target, and the coins a killed target releases. Each target starts these from
// its own sequences of the same purpose, so they end with the target.
#include <vector>

#include "platform/core/components/physics.h"
#include "platform/core/components/render.h"
#include "platform/core/object.h"
#include "platform/core/sequence.h"
#include "platform/data/assets.h"

namespace sky {

/// Hidden and motionless for 0.5 s while child 0 shows the pop-in, then flying.
Sequence appearance(GameObject& target);

/// Waits 1 s, then repeats: 1.5 s gone and moving, 0.5 s gone and still while the effect
/// replays where the target will come back, 1 s visible and hittable.
Sequence disappearing(GameObject& target, std::vector<Collider2D*> colliders);

/// The fall of a dead target by sprites: 0.8 s, then two in-between frames of 0.05 s each.
Sequence dyingDown(SpriteRenderer* sprite, Sprite middle1, Sprite middle2, Sprite down);

/// A copy of `coin` at `at` shifted by up to `spread` each way (x drawn first), tagged "coinBat".
GameObject* releaseCoin(const TemplateRef& coin, Vec3 at, float spread);

/// 0.2 s after its release a coin is set flying to the coin counter.
Sequence activateCoin(ObjectRef coin);

/// Enables the coin's Coin behaviour.
void setCoinFlying(GameObject& coin);

/// Shows the rage tint while rage is on; otherwise `idle`, on every frame.
void followRageTint(SpriteRenderer* sprite, bool& colorChanged, Color rage, Color idle);

/// Inside the band of y from -6 to 7.9 targets play; outside it they remove themselves.
bool outsidePlayBand(const GameObject& target);

/// Vibrates the device when the player has vibration on.
void vibrateIfEnabled();

/// The look of a hit, purely visual: the struck target lights up for `flashSeconds`, and, if
/// the hit killed it, the view shakes by `shake` world units fading over `shakeSeconds` (kills in
/// quick succession, like a fire knife's, add up).
void showHit(GameObject& target, float flashSeconds, float shake = 0, float shakeSeconds = 0);

/// The floating reward text of a kill: "+value" at the target, doubled and red for a fire knife;
/// the value is added to the run's score.
void showReward(const TemplateRef& floatingText, const GameObject& target,
                const GameObject& knifeObject, int value);

}  // namespace sky
