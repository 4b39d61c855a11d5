#pragma once
// A short score text ("+10") that drifts up and to the right from a hit target and vanishes.
// An object named exactly "+100" is exempt: it keeps its place and stays.
#include "platform/core/behaviour.h"
#include "platform/core/math.h"
#include "platform/data/schema.h"

namespace sky {

class FloatingText final : public Behaviour {
 public:
  float destroyTime = 1;       ///< seconds the text stays
  Vec3 offset{0.2f, 0.3f, 0};  ///< world units from the spawn point

  void start() override;
  void update() override;
  static void describe(Schema<FloatingText>&) {}
};

}  // namespace sky
