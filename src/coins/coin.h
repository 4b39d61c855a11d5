#pragma once
// A coin flying to a counter: it homes in on the counter and speeds up every frame until the
// counter's trigger contact swallows it. Lost coins fly to the coin-loss counter, all others to
// the coin counter.
#include "platform/core/behaviour.h"
#include "platform/core/components/physics.h"
#include "platform/core/math.h"
#include "platform/data/schema.h"

namespace sky {

class Coin final : public Behaviour {
 public:
  Ref<Rigidbody2D> rb;
  ObjectRef tragetObject;
  Vec2 coinScoreDirection{};
  float speed = 2;  ///< world units per second; grows every frame

  void start() override;
  void update() override;
  static void describe(Schema<Coin>& s);
};

}  // namespace sky
