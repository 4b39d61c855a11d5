#pragma once
// The coin counter of a stage: credits every second bat coin that reaches it to the player's
// coins, and pays out the knives left over when a stage is won.
#include "platform/core/behaviour.h"
#include "platform/core/components/ui.h"
#include "platform/core/math.h"
#include "platform/data/assets.h"
#include "platform/data/schema.h"

namespace sky {

class CoinsScore final : public Behaviour {
 public:
  Ref<UIText> scoreText;
  Vec3 spawnCoinPosition{};
  TemplateRef coin;
  ObjectRef knifeList;
  ObjectRef knifeCoinsValue;
  ObjectRef coinHolder;
  Ref<UIText> knifeCoinsText;
  /// Seconds the emptied payout label stays after its last coin left, then it is hidden.
  float tallyHold = 0.5f;
  int collectedCoins = 0;
  int addedCoins = 0;
  bool reduce = false;

  void start() override;
  /// A won stage: the knives left are paid out.
  void payOut();
  void onTriggerEnter(Collider2D& other) override;
  Sequence ActivateCoinScript();
  static void describe(Schema<CoinsScore>& s);
};

}  // namespace sky
