/*
 * Adds two forces to the body, along target.up() and target.right(); the first is zero at
 * heightBase and changes sign above it.
 */
#include "targets/hit_kick.h"

namespace sky {

void addKick(Rigidbody2D& body, const GameObject& target, float knifeX, float strength,
             float heightBase, float sideMultiplier) {
  const Vec3 at = target.position();
  body.addForce((target.up() * strength * (heightBase - at.y)).xy());
  body.addForce((target.right() * (at.x - knifeX) * sideMultiplier).xy());
}

}  // namespace sky
