// The stage controller: loading the stage, the per-frame bookkeeping and the navigation buttons.
#include "stage/game_manager.h"

#include <string>

#include "level/run_keeper.h"
#include "platform/core/components/audio.h"
#include "platform/core/components/render.h"
#include "platform/core/components/ui.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/prefs.h"
#include "profile/pref_keys.h"
#include "profile/shared_variables.h"
#include "profile/weapon_catalogue.h"
#include "services/analytics.h"
#include "stage/background_manager.h"
#include "stage/daily_records.h"
#include "stage/daily_stage.h"
#include "stage/endless_stages.h"
#include "stage/stage_map.h"

namespace sky {

void GameManager::describe(Schema<GameManager>& s) {
  s.field("restartButton", &GameManager::restartButton)
      .field("backButton", &GameManager::backButton)
      .field("nextButton", &GameManager::nextButton)
      .field("phases", &GameManager::phases)
      .field("betweenPhases", &GameManager::betweenPhases)
      .field("phaseIcons", &GameManager::phaseIcons)
      .field("colors", &GameManager::colors)
      .field("stageText", &GameManager::stageText)
      .field("winLight", &GameManager::winLight)
      .field("stageClear", &GameManager::stageClear)
      .field("payoutText", &GameManager::payoutText)
      .field("perfectText", &GameManager::perfectText)
      .field("keepCoinsText", &GameManager::keepCoinsText)
      .field("shade", &GameManager::shade)
      .field("finale", &GameManager::finale)
      .field("finaleBestText", &GameManager::finaleBestText)
      .field("finaleClearedText", &GameManager::finaleClearedText)
      .field("finaleGoOnLabel", &GameManager::finaleGoOnLabel)
      .field("celebration", &GameManager::celebration)
      .field("knifesAddedText", &GameManager::knifesAddedText)
      .field("message", &GameManager::message)
      .field("currentScoreText", &GameManager::currentScoreText)
      .field("knifeIconColor", &GameManager::knifeIconColor)
      .field("loseCoinUI", &GameManager::loseCoinUI)
      .field("winAudio", &GameManager::winAudio)
      .field("loseAudio", &GameManager::loseAudio)
      .field("countText", &GameManager::countText)
      .field("knifeCount", &GameManager::knifeCount)
      .field("backgroundSet", &GameManager::backgroundSet)
      .field("resolution", &GameManager::resolution)
      .op("NextScene", &GameManager::NextScene)
      .op("BackButton", &GameManager::BackButton)
      .op("NewRun", &GameManager::NewRun)
      .op("ContinueButton", &GameManager::ContinueButton)
      .op("SkipButton", &GameManager::SkipButton)
      .op("RestartButton", &GameManager::RestartButton)
      .op("countDownTimer", &GameManager::countDownTimer);
}

// The next stage's set by the usual rule is drawn while this stage plays (with `names`, this
// stage's pictures shown later): a new set's big pictures would otherwise be drawn in the frame
// that loads it. (A map naming another set has its pictures drawn at its load, as before.)
void GameManager::expectNextSet(const BackgroundManager& manager, std::size_t set,
                                std::vector<std::string> names) {
  const auto next = static_cast<std::size_t>(level().stageNumber() / 5);
  if (next != set) {
    if (next < manager.sets.size() && manager.sets[next])
      names.push_back(manager.sets[next].name);
    else if (next < manager.back.size() && next < manager.mount.size())
      names.insert(names.end(), {manager.back[next].name, manager.mount[next].name});
    for (const auto* rage : {&manager.glow, &manager.raging})
      if (next < rage->size() && (*rage)[next]) names.push_back((*rage)[next].name);
  }
  if (!names.empty()) engine().expectSprites(std::move(names));
}

// Fits the background to the stage's set (by default one set of layers per five stages) and to
// the screen's aspect ratio.
void GameManager::load() {
  // A bad catalogue fails the stage's load with the file and field named.
  const auto weapons = weaponCatalogue();
  weaponsName.clear();
  for (const Weapon& w : weapons) weaponsName.push_back(w.templateName);
  GameObject* holder = findWithTag("resolution");
  background = holder;
  if (!holder) return;
  const int set = backgroundSet >= 0 ? backgroundSet : (level().stageNumber() - 1) / 5;
  Sprite backSprite, mountSprite, glowSprite, ragingSprite;
  if (auto* manager = holder->get<BackgroundManager>(); manager && set >= 0) {
    const auto k = static_cast<std::size_t>(set);
    if (k < manager->back.size()) backSprite = manager->back[k];
    if (k < manager->mount.size()) mountSprite = manager->mount[k];
    if (k < manager->sets.size() && manager->sets[k]) {
      backSprite = manager->sets[k];
      mountSprite = {};
    }
    if (k < manager->glow.size()) glowSprite = manager->glow[k];
    if (k < manager->raging.size()) ragingSprite = manager->raging[k];
    std::vector<std::string> later;
    for (const Sprite& s : {glowSprite, ragingSprite})
      if (s) later.push_back(s.name);
    expectNextSet(*manager, k, std::move(later));
  }
  if (GameObject* fit = resolution.get()) {
    Vec3 scale = fit->localScale();
    scale.x =
        static_cast<float>(engine().screenWidth()) / static_cast<float>(engine().screenHeight());
    fit->setLocalScale(scale);
  }
  if (GameObject* menuBackground = holder->child(0)) menuBackground->setActive(false);
  GameObject* stageBackground = holder->child(1);
  if (!stageBackground) return;
  stageBackground->setActive(true);
  if (GameObject* layer = stageBackground->child(0)) {
    if (auto* sprite = layer->get<SpriteRenderer>()) sprite->sprite = backSprite;
    // A streak shows these instead of the layer; a set without them shows its sky.
    rageLayer = layer;
    rageGlow = glowSprite ? glowSprite : backSprite;
    rageRaging = ragingSprite ? ragingSprite : backSprite;
    rageGiven = false;
  }
  if (GameObject* layer = stageBackground->child(1))
    if (auto* sprite = layer->get<SpriteRenderer>()) sprite->sprite = mountSprite;
}

void GameManager::start() {
  perfectObject = findWithTag("perfect");
  ads().addListener(*this, *this);
  Analytics::LogAchievedLevelEvent("Stage:" + std::to_string(level().stageNumber()));
  weaponSelection();
  level().stageStarted(knifeCount);
  knifeIconsObject = findWithTag("KnifeIcons");
  if (GameObject* icons = knifeIconsObject.get())
    for (GameObject* icon : icons->children()) knifeIcons.emplace_back(icon->get<UIImage>());
  if (GameObject* title = stageText.get())
    if (auto* label = title->get<UIText>()) label->text = engine().activeSceneName();
  stopKnifeHit = true;
  startSequence("spawnBats", spawnBats());
  recordKnifeCount = knifeCount;
  for (std::size_t i = 0; i < knifeIcons.size(); ++i) {
    if (static_cast<int>(i) < knifeCount) continue;
    if (UIImage* icon = knifeIcons[i].get()) icon->color.a = 0;
  }
  run_keeper::atStageStart(isDailyStage(engine().activeSceneName()));
}

void GameManager::giveRagePictures() {
  rageGiven = true;
  GameObject* layer = rageLayer.get();
  if (!layer) return;
  const std::pair<const char*, Sprite> rage[] = {{"Glow", rageGlow}, {"Raging", rageRaging}};
  for (const auto& [name, picture] : rage)
    if (GameObject* child = layer->findChild(name))
      if (auto* sprite = child->get<SpriteRenderer>()) sprite->sprite = picture;
}

void GameManager::update() {
  // After the frames that make the stage's pictures (its load frame and the one after it).
  if (!rageGiven && engine().frameCount() >= engine().sceneLoadFrame() + 2) giveRagePictures();
  if (level().currentScore() > sharedVariables().bestScore) {
    sharedVariables().bestScore = level().currentScore();
    prefs().setInt(pref_keys::kBestScore, sharedVariables().bestScore);
  }
  showScore();
  startSequence("ShootAKnife", ShootAKnife());
  if (!stageWon && !knifeHitCheck && stageFailing()) {
    stopKnifeHit = true;
    knifeHitCheck = true;
    startSequence("RestartButtonHold", RestartButtonHold());
  }
}

void GameManager::weaponSelection() {
  int weapon = sharedVariables().weaponSelected;
  // A stored weapon outside the catalogue (a damaged store) would leave the stage without knives.
  if (weapon < 0 || weapon >= static_cast<int>(weaponsName.size())) {
    logError("weaponSelected " + std::to_string(weapon) + " is not a weapon; throwing weapon 0");
    weapon = 0;
  }
  knife = engine().loadTemplate(weaponsName[static_cast<std::size_t>(weapon)]);
}

void GameManager::EndPhase() {
  if (phaseCount < 0 || phaseCount >= static_cast<int>(phases.size())) return;
  if (GameObject* phase = phases[static_cast<std::size_t>(phaseCount)].get())
    phase->setActive(false);
}

// Ends the run; the stage number goes back to 1 as well.
void GameManager::BackButton() {
  noteDailyAttempt(engine().activeSceneName(), level().currentScore());
  level().leftToMenu();
  startSequence(AsyncLoadScene("FirstScene"));
}

void GameManager::NextScene() {
  // After the daily challenge, back to the menu.
  if (dailyDateOf(engine().activeSceneName())) {
    BackButton();
    return;
  }
  sceneName = "Stage" + std::to_string(level().stageNumber());
  // After the last stage the run is complete: the finale's button starts a new one.
  if (!stageExists(sceneName)) {
    NewRun();
    return;
  }
  startSequence(AsyncLoadScene(sceneName));
}

void GameManager::NewRun() {
  noteDailyAttempt(engine().activeSceneName(), level().currentScore());
  level().newRun();
  startSequence(AsyncLoadScene("Stage1"));
}

Sequence GameManager::AsyncLoadScene(std::string scene) {
  auto loading = engine().loadSceneAsync(scene);
  // A scene that cannot be loaded is logged by the engine; nothing more to wait for then.
  while (!loading->done && !loading->failed) co_await nextFrame();
}

void GameManager::showScore() {
  if (UIText* label = currentScoreText.get())
    label->text = "Score:" + std::to_string(level().currentScore());
}

void GameManager::colourAvailableKnifeIcons() {
  for (int i = 0; i < level().currentKnifeCount() && i < static_cast<int>(knifeIcons.size()); ++i)
    if (UIImage* icon = knifeIcons[static_cast<std::size_t>(i)].get()) icon->color = knifeIconColor;
}

void GameManager::playOnce(const AudioClip& clip) {
  if (auto* audio = gameObject().get<AudioSource>()) audio->playOneShot(clip, 1);
}

}  // namespace sky
