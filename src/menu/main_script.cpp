// The menu's own side: showing the profile, settings, ending a rage brought back from a stage,
// and leaving for the first stage. The shop is in main_script_shop.cpp.
#include "menu/main_script.h"

#include <algorithm>
#include <string>

#include "level/level_rules.h"
#include "level/level_state.h"
#include "platform/core/engine.h"
#include "platform/data/prefs.h"
#include "profile/pref_keys.h"
#include "profile/shared_variables.h"
#include "profile/weapon_catalogue.h"
#include "stage/background_manager.h"
#include "stage/stage_map.h"

namespace sky {
namespace {

// A null animator drops the trigger quietly, so callers can pass an unset reference or a failed
// lookup without checking it first.
void trigger(Animator* a, const std::string& name) {
  if (a) a->setTrigger(name);
}

Animator* animatorOf(GameObject* o) {
  return o ? o->get<Animator>() : nullptr;
}

// Does nothing when the object or the child is missing, so a scene that lacks one of these parts
// still runs the rest of the step.
void setChildActive(GameObject* o, std::size_t index, bool active) {
  if (!o) return;
  if (GameObject* c = o->child(index)) c->setActive(active);
}

void setImage(GameObject* o, const Sprite& sprite) {
  if (!o) return;
  if (auto* img = o->get<UIImage>()) img->sprite = sprite;
}

// Shows the menu background; the stage background behind a returning rage goes away.
void showMenuBackground(GameObject* holder) {
  setChildActive(holder, 0, true);
  setChildActive(holder, 1, false);
}

}  // namespace

MainScript::MainScript() = default;

void MainScript::load() {
  // A bad catalogue fails the menu's load with the file and field named.
  weapons_ = weaponCatalogue();
  prices.clear();
  for (const Weapon& w : weapons_) prices.push_back(w.price);
  resolution = ObjectRef(findWithTag("resolution"));
  if (GameObject* r = resolution.get()) {
    Vec3 s = r->localScale();
    s.x = static_cast<float>(engine().screenWidth()) / static_cast<float>(engine().screenHeight());
    r->setLocalScale(s);
    // The background of the stage the play button opens is drawn while the menu shows, as a
    // stage has the next one's drawn.
    if (const auto* backgrounds = r->get<BackgroundManager>()) {
      const auto set = static_cast<std::size_t>(std::max(0, levelState().stageNumber() - 1) / 5);
      if (set < backgrounds->sets.size() && backgrounds->sets[set])
        engine().expectSprites({backgrounds->sets[set].name});
    }
  }
}

void MainScript::start() {
  runCoroutines = false;
  leaving_ = false;
  ads().addListener(*this, *this);
  sharedVariables().Load();

  const auto& items = sharedVariables().playerItems;
  const int panels = weaponsScroll ? weaponsScroll->panelCount() : 0;
  for (int i = 0; i < panels; ++i) {
    if (static_cast<std::size_t>(i) >= items.size() || !items[static_cast<std::size_t>(i)])
      continue;
    setChildActive(panel(i), 0, false);
    if (UIButton* b = panelButton(i)) b->setEnabled(false);
  }
  if (weaponsScroll) weaponsScroll->goToPanel(sharedVariables().weaponSelected);

  if (bestScore) bestScore->text = "BestScore:" + std::to_string(sharedVariables().bestScore);

  background = ObjectRef(findWithTag("background"));
  fire = ObjectRef(findWithTag("fire"));
  if (warmUpOrRage(levelState().correctHits()))
    startSequence("EndRage", EndRage());
  else
    showMenuBackground(resolution.get());
  levelState().menuStarted();

  VibrateAtStart();
  SoundAtStart();
  if (coinScoreText) coinScoreText->text = std::to_string(sharedVariables().coinScore);
  if (highestStageText) {
    // A completed run has opened the stage after the last: name the last one instead.
    int best = sharedVariables().bestStage;
    if (!stageExists("Stage" + std::to_string(best)))
      if (int last = lastStageNumber(); last > 0) best = std::clamp(best, 1, last);
    highestStageText->text = "Stage " + std::to_string(best);
  }
  trigger(buttonAnim.get(), "Start");
}

Sequence MainScript::EndRage() {
  trigger(animatorOf(background.get()), "end");
  trigger(animatorOf(fire.get()), "end");
  co_await waitSeconds(0.3);
  showMenuBackground(resolution.get());
  // A trigger that no transition has consumed stays pending, and could fire at a later, unrelated
  // moment. The objects are looked up again because the wait lies between.
  if (Animator* a = animatorOf(background.get())) a->resetTrigger("end");
  if (Animator* a = animatorOf(fire.get())) a->resetTrigger("end");
  setChildActive(fire.get(), 0, false);
}

void MainScript::VibrateAtStart() {
  showVibrateState();
}

void MainScript::SoundAtStart() {
  showSoundState();
}

void MainScript::showSoundState() {
  const bool on = sharedVariables().soundEnable == 1;
  setImage(soundButton.get(), soundSprites[on ? 0 : 1]);
  setAudioPaused(!on);
}

void MainScript::showVibrateState() {
  setImage(vibrateButton.get(), vibrateSprites[sharedVariables().vibrateEnable == 1 ? 0 : 1]);
}

void MainScript::Settings() {
  if (GameObject* p = settingPanel.get()) p->setActive(true);
}

void MainScript::ExitSettings() {
  if (GameObject* p = settingPanel.get()) p->setActive(false);
}

void MainScript::Sound() {
  sharedVariables().soundEnable = sharedVariables().soundEnable == 1 ? 0 : 1;
  prefs().setInt(pref_keys::kSoundEnable, sharedVariables().soundEnable);
  showSoundState();
}

void MainScript::Vibrate() {
  sharedVariables().vibrateEnable = sharedVariables().vibrateEnable == 1 ? 0 : 1;
  prefs().setInt(pref_keys::kVibrateEnable, sharedVariables().vibrateEnable);
  showVibrateState();
}

void MainScript::PlayButton() {
  if (leaving_) return;
  leaving_ = true;
  sharedVariables().weaponSelected = targetPanel();
  prefs().setInt(pref_keys::kWeaponSelected, sharedVariables().weaponSelected);
  startSequence("ChangeSceneDelay", ChangeSceneDelay());
  if (backgroundAudioSource) backgroundAudioSource->volume = 0;
}

void MainScript::PlayFrom(std::string scene) {
  if (leaving_) return;
  leavingFor_ = std::move(scene);
  PlayButton();
}

bool MainScript::playable() const {
  const UIButton* play = buttonAnim ? buttonAnim->gameObject().get<UIButton>() : nullptr;
  return !play || play->interactable;
}

// The test is inverted on purpose: a panel's button is enabled while its weapon is for sale, so
// play is usable only when that button is disabled. A missing panel or button leaves play
// unusable.
void MainScript::BlockPlayButton() {
  UIButton* play = buttonAnim ? buttonAnim->gameObject().get<UIButton>() : nullptr;
  if (!play) return;
  UIButton* target = panelButton(targetPanel());
  play->interactable = target && !target->enabled();
}

Sequence MainScript::ChangeSceneDelay() {
  trigger(weaponsAnim.get(), "Start");
  trigger(titleAnim.get(), "Start");
  trigger(buttonAnim.get(), "End");
  if (highestStageText) trigger(highestStageText->gameObject().get<Animator>(), "hide");
  if (bestScore) trigger(bestScore->gameObject().get<Animator>(), "hide");
  if (coinScoreText) trigger(animatorOf(coinScoreText->gameObject().parent()), "hide");
  if (GameObject* s = settingsButton.get()) {
    trigger(s->get<Animator>(), "End");
    trigger(animatorOf(s->parent()), "End");
  }
  co_await waitSeconds(0.4);
  auto load = engine().loadSceneAsync(leavingFor_);
  // A scene that fails to load is logged by the engine; there is nothing left to wait for.
  while (!load->done && !load->failed) co_await nextFrame();
}

int MainScript::targetPanel() const {
  return weaponsScroll ? weaponsScroll->targetPanel() : 0;
}

GameObject* MainScript::panel(int index) const {
  GameObject* content = weaponsScrollContent.get();
  // A negative index is turned away before the cast, which would make it a very large unsigned
  // number.
  if (!content || index < 0) return nullptr;
  return content->child(static_cast<std::size_t>(index));
}

UIButton* MainScript::panelButton(int index) const {
  GameObject* p = panel(index);
  return p ? p->get<UIButton>() : nullptr;
}

// Fields and operations are bound by these strings, so a renamed member must keep its string for
// authored data to find it. The references found by tag and the prices are absent because load and
// start fill them.
void MainScript::describe(Schema<MainScript>& s) {
  s.field("coinScoreText", &MainScript::coinScoreText)
      .field("highestStageText", &MainScript::highestStageText)
      .field("bestScore", &MainScript::bestScore)
      .field("weaponsAnim", &MainScript::weaponsAnim)
      .field("weaponsScroll", &MainScript::weaponsScroll)
      .field("weaponsScrollContent", &MainScript::weaponsScrollContent)
      .field("titleAnim", &MainScript::titleAnim)
      .field("buttonAnim", &MainScript::buttonAnim)
      .field("soundButton", &MainScript::soundButton)
      .field("vibrateButton", &MainScript::vibrateButton)
      .field("settingsButton", &MainScript::settingsButton)
      .field("settingPanel", &MainScript::settingPanel)
      .field("soundSprites", &MainScript::soundSprites)
      .field("vibrateSprites", &MainScript::vibrateSprites)
      .field("backgroundAudioSource", &MainScript::backgroundAudioSource)
      .field("price", &MainScript::price)
      .field("BuyPanel", &MainScript::BuyPanel)
      .field("extraCoins", &MainScript::extraCoins)
      .field("priceReduceObject", &MainScript::priceReduceObject)
      .field("buyMessage", &MainScript::buyMessage)
      .field("buyWeaponImage", &MainScript::buyWeaponImage)
      .field("buyWeaponName", &MainScript::buyWeaponName)
      .field("toast", &MainScript::toast)
      .op("Settings", &MainScript::Settings)
      .op("ExitSettings", &MainScript::ExitSettings)
      .op("Sound", &MainScript::Sound)
      .op("Vibrate", &MainScript::Vibrate)
      .op("PlayButton", &MainScript::PlayButton)
      .op("BlockPlayButton", &MainScript::BlockPlayButton)
      .op("ItemButton", &MainScript::ItemButton)
      .op("BuyButton", &MainScript::BuyButton)
      .op("ExitBuyPanel", &MainScript::ExitBuyPanel)
      .op("ExtraCoinsByAdVideo", &MainScript::ExtraCoinsByAdVideo)
      .op("RefusedPlay", &MainScript::RefusedPlay)
      .op("RefusedBuy", &MainScript::RefusedBuy);
}

}  // namespace sky
