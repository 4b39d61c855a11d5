#pragma once
// The coin-loss counter: when a run is lost it takes back the coins that bats earned in the
// stage, and counts the lost coins as they fly in.
#include "platform/core/behaviour.h"
#include "platform/core/components/ui.h"
#include "platform/core/math.h"
#include "platform/data/assets.h"
#include "platform/data/schema.h"

namespace sky {

class LoseCoins final : public Behaviour {
 public:
  Ref<UIText> scoreText;
  Ref<UIText> scoreLoseText;
  ObjectRef coinScoreObject;
  Vec3 spawnCoinPosition{};
  ObjectRef coinHolder;
  int lostAmountIn = 0;
  int lostAmountOut = 0;
  TemplateRef coin;

  void start() override;
  void onTriggerEnter(Collider2D& other) override;
  Sequence ActivateLostCoinScript();
  static void describe(Schema<LoseCoins>& s);
};

}  // namespace sky
