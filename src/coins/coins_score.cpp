#include "coins/coins_score.h"

#include <string>

#include "coins/coin_launch.h"
#include "level/level_rules.h"
#include "level/level_state.h"
#include "level/run_keeper.h"
#include "platform/core/components/animator.h"
#include "platform/core/components/audio.h"
#include "platform/core/components/physics.h"
#include "platform/core/engine.h"
#include "platform/data/prefs.h"
#include "profile/pref_keys.h"
#include "profile/shared_variables.h"
#include "profile/stored_values.h"

namespace sky {
namespace {

constexpr int kCoinsPerKnife = kCoinsPerKnifeLeft;
// With the two waits below, the first coin leaves 1.3 + 1.1 + 0.01 = 2.41 s after the payout.
constexpr double kBeforeShowingPayout = 1.3;
constexpr double kBeforeFirstCoin = 1.1;
// Shorter than a frame at 60 frames per second, so one coin leaves per frame.
constexpr double kBetweenCoins = 0.01;

void show(const Ref<UIText>& label, int value) {
  if (label) label->text = std::to_string(value);
}

void storeCoinScore() {
  prefs().setInt(pref_keys::kCoinScore, sharedVariables().coinScore);
}

}  // namespace

void CoinsScore::start() {
  if (knifeCoinsValue) spawnCoinPosition = uiElementToWorld(*knifeCoinsValue);
  show(scoreText, sharedVariables().coinScore);
  levelState().listen(*this, [this](const LevelEvent& e) {
    if (e.kind == LevelEventKind::StageWon) payOut();
  });
}

void CoinsScore::payOut() {
  LevelState& level = levelState();
  if (!level.endStageAnim()) return;
  collectedCoins = level.currentKnifeCount() * kCoinsPerKnife;
  addedCoins = sharedVariables().coinScore;
  level.addScore(collectedCoins);
  // Stored before any coin flies: leaving the scene early must not lose the payout.
  sharedVariables().coinScore = saturatingAdd(sharedVariables().coinScore, collectedCoins);
  storeCoinScore();
  show(knifeCoinsText, collectedCoins);
  level.payoutTaken();
  startSequence("ActivateCoinScript", ActivateCoinScript());
}

Sequence CoinsScore::ActivateCoinScript() {
  // Read through a pointer taken once: Clang 14 (the browser build's) crashes splitting this
  // sequence when it calls levelState() in its body.
  const LevelState* level = &levelState();
  co_await waitSeconds(kBeforeShowingPayout);
  if (knifeList)
    if (auto* anim = knifeList->get<Animator>()) anim->setEnabled(true);
  if (knifeCoinsValue) knifeCoinsValue->setActive(true);
  co_await waitSeconds(kBeforeFirstCoin);
  // The knife count is read anew before each coin.
  for (int emitted = 0; emitted < level->currentKnifeCount() * kCoinsPerKnife; ++emitted) {
    co_await waitSeconds(kBetweenCoins);
    --collectedCoins;
    show(knifeCoinsText, collectedCoins);
    coinHolder = launchCoin(coin, spawnCoinPosition);
  }
  // Emptied, the count would be a stray "0" on the won stage's screen.
  co_await waitSeconds(tallyHold);
  if (knifeCoinsValue) knifeCoinsValue->setActive(false);
}

void CoinsScore::onTriggerEnter(Collider2D& other) {
  GameObject& c = other.gameObject();
  const bool stageEndCoin = c.tag == "coin";
  if (!stageEndCoin && c.tag != "coinBat") return;
  if (c.destroying()) return;  // already swallowed through another of its colliders
  if (auto* audio = gameObject().get<AudioSource>()) audio->play();
  destroy(c);
  if (stageEndCoin) {
    // The payout was stored at once; arriving coins only count the shown total up.
    ++addedCoins;
    show(scoreText, addedCoins);
    return;
  }
  if (reduce) {
    reduce = false;
    return;
  }
  sharedVariables().coinScore = saturatingAdd(sharedVariables().coinScore, 1);
  levelState().coinCredited();
  run_keeper::coinCredited();
  show(scoreText, sharedVariables().coinScore);
  reduce = true;
}

void CoinsScore::describe(Schema<CoinsScore>& s) {
  s.field("scoreText", &CoinsScore::scoreText)
      .field("coin", &CoinsScore::coin)
      .field("knifeList", &CoinsScore::knifeList)
      .field("knifeCoinsValue", &CoinsScore::knifeCoinsValue)
      .field("knifeCoinsText", &CoinsScore::knifeCoinsText)
      .field("tallyHold", &CoinsScore::tallyHold)
      .field("reduce", &CoinsScore::reduce);
}

}  // namespace sky
