// Waves and phase changes: each phase shows one wave, knives are added between phases, a phase or
// stage cleared with a single knife earns the perfect bonus, and clearing phase 3 wins the stage.
#include <string>

#include "level/level_rules.h"
#include "level/run_keeper.h"
#include "platform/core/components/animator.h"
#include "platform/core/components/audio.h"
#include "platform/core/components/ui.h"
#include "platform/core/engine.h"
#include "platform/data/prefs.h"
#include "platform/text/translations.h"
#include "profile/pref_keys.h"
#include "profile/shared_variables.h"
#include "stage/daily_stage.h"
#include "stage/game_manager.h"
#include "stage/hint_guide.h"
#include "stage/object_helpers.h"
#include "stage/phase.h"
#include "stage/stage_map.h"

namespace sky {

using stage::setActive;
using stage::trigger;

namespace {
constexpr double kWaveDelaySeconds = 2;
constexpr double kPerfectBadgeSeconds = 1;
constexpr double kPanelSeconds = 2;
// Between phases, the perfect bonus is paid from this stage on; the won stage pays it always.
constexpr int kFirstStageWithPhasePerfect = 4;

GameObject* perfectBadge(const ObjectRef& holder) {
  GameObject* o = holder.get();
  return o ? o->child(0) : nullptr;
}
}  // namespace

Sequence GameManager::spawnBats() {
  level().wavePrepared();
  maxBats = 0;
  const auto index = static_cast<std::size_t>(phaseCount);
  if (GameObject* icons = phaseIcons.get())
    if (GameObject* icon = icons->child(index))
      if (auto* image = icon->get<UIImage>(); image && !colors.empty()) image->color = colors[0];
  GameObject* phase = index < phases.size() ? phases[index].get() : nullptr;
  if (phase)
    if (GameObject* targets = phase->child(0)) maxBats = static_cast<int>(targets->childCount());
  stop = false;
  co_await waitSeconds(kWaveDelaySeconds);
  // A newcomer's hint about this wave may hold it a moment, so that it is read before it flies.
  if (auto* guide = engine().findObjectOfType<HintGuide>()) {
    const auto next = static_cast<std::size_t>(phaseCount);
    if (GameObject* wave = next < phases.size() ? phases[next].get() : nullptr)
      if (const double hold = guide->beforeWave(*wave); hold > 0) co_await waitSeconds(hold);
  }
  stopKnifeHit = false;
  // The phase current by now: phases without targets may have passed meanwhile.
  const auto current = static_cast<std::size_t>(phaseCount);
  if (GameObject* shown = current < phases.size() ? phases[current].get() : nullptr)
    shown->setActive(true);
}

void GameManager::changePhase() {
  stop = true;
  stopKnifeHit = true;
  EndPhase();
  phaseCount += 1;
  startSequence("betweenPhasesAnim", betweenPhasesAnim());
  startSequence("spawnBats", spawnBats());
  recordKnifeCount = level().currentKnifeCount();
}

Sequence GameManager::betweenPhasesAnim() {
  const auto index = static_cast<std::size_t>(phaseCount);
  GameObject* phaseObject = index < phases.size() ? phases[index].get() : nullptr;
  Phase* phase = phaseObject ? phaseObject->get<Phase>() : nullptr;
  const int added = phase ? phase->knifesToAdd : 0;
  if (phase && betweenPhases) phase->ActivateKnifesIcons(*betweenPhases);
  if (UIText* label = knifesAddedText.get()) label->text = std::to_string(added);
  level().phaseCleared(added);
  colourAvailableKnifeIcons();
  if (!level().detectedWrongHit() && knifeUsed == 1 &&
      level().stageNumber() >= kFirstStageWithPhasePerfect) {
    awardPerfect();
    co_await waitSeconds(kPerfectBadgeSeconds);
    showPerfectBadge(false);
  }
  knifeUsed = 0;
  level().perfectChecked();
  setActive(betweenPhases.get(), true);
  co_await waitSeconds(kPanelSeconds);
  setActive(betweenPhases.get(), false);
}

// What the won stage pays, said in words beside the counting coins: the knives left and, when
// earned, the perfect bonus (which WinAnim is about to award).
void GameManager::explainPayout() {
  const int knives = level().currentKnifeCount();
  if (UIText* t = payoutText.get())
    t->text = withNumbers(
        knives == 1 ? N_("%d knife left x %d = %d coins") : N_("%d knives left x %d = %d coins"),
        {knives, kCoinsPerKnifeLeft, knives * kCoinsPerKnifeLeft});
  if (UIText* t = perfectText.get()) {
    t->text = withNumbers(N_("Perfect! +%d points"), {kPerfectBonus});
    t->gameObject().setActive(!level().detectedWrongHit() && knifeUsed == 1);
  }
}

void GameManager::awardPerfect() {
  level().addScore(kPerfectBonus);
  showScore();
  showPerfectBadge(true);
}

void GameManager::showPerfectBadge(bool shown) {
  if (GameObject* badge = perfectBadge(perfectObject)) badge->setActive(shown);
}

void GameManager::winStage() {
  stageWon = true;
  withdrawFailure();
  playOnce(winAudio);
  level().stageWon();
  // The daily challenge stands beside the campaign: winning it opens no campaign stage.
  if (sharedVariables().bestStage < level().stageNumber() &&
      !dailyDateOf(engine().activeSceneName())) {
    sharedVariables().bestStage = level().stageNumber();
    prefs().setInt(pref_keys::kBestStage, sharedVariables().bestStage);
  }
  // No stage after this one: the run is complete. The last authored stage ends with the finale
  // too, though the endless stages go on after it.
  const int next = level().stageNumber();
  const bool runComplete = !stageExists("Stage" + std::to_string(next));
  finaleWon = finale && !dailyDateOf(engine().activeSceneName()) &&
              (runComplete || next - 1 == lastStageNumber());
  if (finaleWon) showFinale();
  explainPayout();
  stopKnifeHit = true;
  startSequence("WinAnim", WinAnim());
  run_keeper::afterWin(runComplete);
  EndPhase();
  stop = true;
}

Sequence GameManager::WinAnim() {
  if (!level().detectedWrongHit() && knifeUsed == 1) {
    awardPerfect();
    co_await waitSeconds(kPerfectBadgeSeconds);
    showPerfectBadge(false);
  }
  knifeUsed = 0;
  level().perfectChecked();
  setActive(phaseIcons.get(), false);
  trigger(stageText.get(), "Start");
  co_await waitSeconds(0.9);
  if (finaleWon) {
    // The finale's own wash, light, title and buttons stand in for the stage-clear ones. The
    // best score counts the payout, paid by now.
    if (UIText* t = finaleBestText.get())
      t->text = withNumbers(N_("Best score: %d"), {sharedVariables().bestScore});
    setActive(finale.get(), true);
    setActive(celebration.get(), true);
    co_return;
  }
  setActive(winLight.get(), true);
  setActive(stageClear.get(), true);
  co_await waitSeconds(1.5);
  setActive(nextButton.get(), true);
  setActive(backButton.get(), true);
  co_await waitSeconds(0.4);
  trigger(nextButton.get(), "Start");
}

void GameManager::showFinale() {
  endRageVisuals();
  const int next = level().stageNumber();
  if (UIText* t = finaleClearedText.get())
    t->text = withNumbers(N_("All %d stages cleared"), {next - 1});
  if (UIText* t = finaleGoOnLabel.get())
    t->text = stageExists("Stage" + std::to_string(next))
                  ? withNumbers(N_("Go on to Stage%d"), {next})
                  : std::string(N_("New run"));
}

// The flames and the red sky end at once: the finale is no time for rage.
void GameManager::endRageVisuals() {
  if (!level().onFire() && !warmUpOrRage(level().correctHits())) return;
  level().rageEnded();
  for (const char* tag : {"background", "rageTint", "fire"}) trigger(findWithTag(tag), "end");
  if (GameObject* fire = findWithTag("fire"))
    if (GameObject* flames = fire->child(0)) {
      if (auto* audio = flames->get<AudioSource>()) audio->stop();
      flames->setActive(false);
    }
}

}  // namespace sky
