/*
 * Ties the type names used in scene data to the coin behaviours, so scenes can create them by
 * name.
 */
#include "coins/register.h"

#include "coins/coin.h"
#include "coins/coins_score.h"
#include "coins/floating_text.h"
#include "coins/lose_coins.h"
#include "platform/data/registry.h"

namespace sky {
void registerCoinsBehaviours() {
  auto& r = Registry::instance();
  r.add<Coin>("Coin");
  r.add<FloatingText>("FloatingText");
  r.add<CoinsScore>("CoinsScore");
  r.add<LoseCoins>("LoseCoins");
}
}  // namespace sky
