// Failure, countdown and continue: a failed stage waits 2 s, then offers the continue video once
// per run for ten seconds; without a finished video the run is lost.
#include <string>

#include "level/run_keeper.h"
#include "platform/core/components/animator.h"
#include "platform/core/components/ui.h"
#include "platform/core/engine.h"
#include "platform/data/prefs.h"
#include "platform/text/translations.h"
#include "profile/pref_keys.h"
#include "profile/shared_variables.h"
#include "profile/stored_values.h"
#include "stage/daily_records.h"
#include "stage/daily_stage.h"
#include "stage/game_manager.h"
#include "stage/object_helpers.h"

namespace sky {

using stage::objectOf;
using stage::setActive;
using stage::trigger;

namespace {
const char* const kContinuePlacement = "rewardedVideo";
// Continues bought with a video between two daily resets: at most 31.
constexpr int kMostSaveAdsBeforeOffer = 30;
constexpr double kJudgeDelaySeconds = 2;
constexpr float kTickSeconds = 1;
constexpr int kCountdownStart = 10;

}  // namespace

bool GameManager::stageFailing() const {
  return (level().currentKnifeCount() == 0 && level().batInstantDeath() != phaseTargets()) ||
         level().pigeonDead();
}

bool GameManager::continueOfferAvailable() const {
  // A video that is showing is not "ready", yet it is the offer being taken up.
  return !level().gotChance() && (ads().isReady(kContinuePlacement) || ads().showing()) &&
         sharedVariables().maxSaveAd <= kMostSaveAdsBeforeOffer;
}

Sequence GameManager::RestartButtonHold() {
  // The last knife thrown may still strike meanwhile.
  co_await waitSeconds(kJudgeDelaySeconds);
  if (stageWon || !stageFailing()) {
    knifeHitCheck = false;
    co_return;
  }
  if (continueOfferAvailable()) {
    setActive(shade.get(), true);
    setActive(objectOf(countText), true);
    // What the video keeps: the run's score and the coins this stage's targets gave, which a
    // lost run takes back.
    if (UIText* t = keepCoinsText.get())
      t->text = level().batCoins() > 0
                    ? withNumbers(level().batCoins() == 1 ? N_("You keep your score and %d coin")
                                                          : N_("You keep your score and %d coins"),
                                  {level().batCoins()})
                    : N_("You keep your score");
  }
  playOnce(loseAudio);
  if (UIText* label = message.get())
    label->text = level().pigeonDead() ? N_("Wrong hit !") : N_("Out of Knives !");
  countDownTimer();
}

void GameManager::countDownTimer() {
  // A tick still scheduled when the stage was won: the offer is already withdrawn.
  if (stageWon) return;
  // The targets left meanwhile and the phase change brought knives: a false alarm after all, as
  // within the first two seconds. The stage goes on.
  if (!continueBool && !stageFailing()) {
    withdrawFailure();
    return;
  }
  if (countDownStartValue >= 1 && !continueBool && !skipBool && continueOfferAvailable()) {
    if (UIText* label = countText.get()) label->text = std::to_string(countDownStartValue);
    countDownStartValue -= 1;
    invoke("countDownTimer", kTickSeconds);
    return;
  }

  if (continueBool) {
    level().continueGranted(recordKnifeCount);
    continueBool = false;
    setActive(objectOf(countText), false);
    setActive(shade.get(), false);
    // Play goes on: the failure's verdict is over.
    if (UIText* label = message.get()) label->text.clear();
    stopKnifeHit = false;
    knifeHitCheck = false;
    colourAvailableKnifeIcons();
    run_keeper::afterContinue();
    return;
  }

  runLost = true;
  run_keeper::afterLoss();
  level().runLost();
  setActive(objectOf(countText), false);
  setActive(shade.get(), true);
  if (level().batCoins() > 0) setActive(loseCoinUI.get(), true);
  setActive(restartButton.get(), true);
  trigger(restartButton.get(), "Start");
  setActive(backButton.get(), true);
  trigger(backButton.get(), "Start");
  trigger(stageText.get(), "Lost");
  trigger(phaseIcons.get(), "Lost");
  trigger(objectOf(currentScoreText), "Lost");
}

void GameManager::withdrawFailure() {
  stopSequence("RestartButtonHold");
  knifeHitCheck = false;
  countDownStartValue = kCountdownStart;  // a later failure of this stage gets the whole offer
  setActive(objectOf(countText), false);
  setActive(shade.get(), false);
  if (UIText* label = message.get()) label->text.clear();
}

void GameManager::ContinueButton() {
  if (ads().isReady(kContinuePlacement)) ads().show(kContinuePlacement);
}

void GameManager::SkipButton() {
  skipBool = true;
}

void GameManager::OnAdsDidFinish(const std::string& placementId, ShowResult showResult) {
  // Controllers of stage scenes already left stay registered; they ignore the call.
  if (!isLive()) return;
  if (placementId != kContinuePlacement) return;
  if (showResult == ShowResult::Failed || showResult == ShowResult::Skipped) {
    skipBool = true;
  } else if (showResult == ShowResult::Finished) {
    continueBool = true;
    sharedVariables().maxSaveAd = saturatingAdd(sharedVariables().maxSaveAd, 1);
    prefs().setInt(pref_keys::kMaxSaveAd, sharedVariables().maxSaveAd);
  }
}

void GameManager::RestartButton() {
  noteDailyAttempt(engine().activeSceneName(), level().currentScore());
  level().restarted();
  // A lost daily challenge is tried again; a lost campaign run starts over.
  if (auto date = dailyDateOf(engine().activeSceneName())) {
    level().dailyOpened(dailyStageNumber(*date));
    startSequence(AsyncLoadScene(dailySceneName(*date)));
    return;
  }
  startSequence(AsyncLoadScene("Stage1"));
}

}  // namespace sky
