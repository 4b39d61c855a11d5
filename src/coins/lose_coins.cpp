#include "coins/lose_coins.h"

#include <algorithm>
#include <string>

#include "coins/coin_launch.h"
#include "level/level_state.h"
#include "level/run_keeper.h"
#include "platform/core/components/audio.h"
#include "platform/core/components/physics.h"
#include "platform/core/engine.h"
#include "profile/shared_variables.h"
#include "profile/stored_values.h"

namespace sky {
namespace {

constexpr Vec3 kSpawnShift{0.3f, -0.7f, 0};
constexpr double kBetweenCoins = 0.03;

void show(const Ref<UIText>& label, int value) {
  if (label) label->text = std::to_string(value);
}

}  // namespace

void LoseCoins::start() {
  if (coinScoreObject) spawnCoinPosition = uiElementToWorld(*coinScoreObject) + kSpawnShift;
  levelState().listen(*this, [this](const LevelEvent& e) {
    if (e.kind != LevelEventKind::RunLost || !levelState().startLoseCoinScript()) return;
    levelState().coinLossTaken();
    startSequence("ActivateLostCoinScript", ActivateLostCoinScript());
  });
}

Sequence LoseCoins::ActivateLostCoinScript() {
  // Read through a pointer taken once: Clang 14 (the browser build's) crashes splitting this
  // sequence when it calls levelState() in its body.
  const LevelState* level = &levelState();
  lostAmountOut = sharedVariables().coinScore;
  // Never below zero: a total that was capped may be smaller than what the stage earned.
  sharedVariables().coinScore =
      std::max(0, saturatingAdd(sharedVariables().coinScore, -level->batCoins()));
  run_keeper::coinsTakenBack();
  for (int emitted = 0; emitted < level->batCoins(); ++emitted) {
    co_await waitSeconds(kBetweenCoins);
    --lostAmountOut;
    show(scoreText, lostAmountOut);
    coinHolder = launchCoin(coin, spawnCoinPosition, "lostCoin");
  }
}

void LoseCoins::onTriggerEnter(Collider2D& other) {
  GameObject& c = other.gameObject();
  // A coin with several colliders can touch more than once; the destroying check counts it a
  // single time.
  if (c.tag != "lostCoin" || c.destroying()) return;
  if (auto* audio = gameObject().get<AudioSource>()) audio->play();
  destroy(c);
  ++lostAmountIn;
  show(scoreLoseText, lostAmountIn);
}

void LoseCoins::describe(Schema<LoseCoins>& s) {
  s.field("scoreText", &LoseCoins::scoreText)
      .field("scoreLoseText", &LoseCoins::scoreLoseText)
      .field("coinScoreObject", &LoseCoins::coinScoreObject)
      .field("coin", &LoseCoins::coin);
}

}  // namespace sky
