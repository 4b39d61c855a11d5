#pragma once
// The kick that throws a struck target: an upward force that is stronger the lower the target
// flies, and a sideways force away from where the knife struck. Both are continuous forces over
// one physics step, added up then sideways.
#include "platform/core/components/physics.h"
#include "platform/core/object.h"

namespace sky {

/// Up direction x strength x (heightBase - y), then right direction x (x - knifeX) x side.
void addKick(Rigidbody2D& body, const GameObject& target, float knifeX, float strength,
             float heightBase, float sideMultiplier);

/// The common hit kick of bats and pigeons: height base 10.
inline void hitKick(Rigidbody2D& body, const GameObject& target, float knifeX, float strength,
                    float sideMultiplier) {
  addKick(body, target, knifeX, strength, 10, sideMultiplier);
}

}  // namespace sky
