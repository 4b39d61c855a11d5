// The weapon shop of the menu: the buy panel, purchases, and the extra-coins video.
#include <string>

#include "menu/main_script.h"
#include "platform/core/log.h"
#include "platform/data/prefs.h"
#include "platform/text/translations.h"
#include "profile/pref_keys.h"
#include "profile/shared_variables.h"
#include "profile/stored_values.h"
#include "services/ad_controller.h"

namespace sky {

int MainScript::priceOf(int panel) const {
  if (panel < 0 || panel >= weaponCount()) return 0;
  return prices[static_cast<std::size_t>(panel)];
}

UIButton* MainScript::buyButton() const {
  GameObject* p = BuyPanel.get();
  GameObject* c = p ? p->child(1) : nullptr;
  return c ? c->get<UIButton>() : nullptr;
}

UIButton* MainScript::videoButton() const {
  GameObject* o = extraCoins.get();
  GameObject* c = o ? o->child(0) : nullptr;
  return c ? c->get<UIButton>() : nullptr;
}

void MainScript::lockWeaponList(bool locked) {
  // A disabled list takes no drags, so its target panel stays put until the panel closes.
  if (weaponsScroll) weaponsScroll->setEnabled(!locked);
}

void MainScript::ItemButton() {
  // Locked from the tap on, not from the opening 0.2 s later: the panel judges the target
  // panel's price again when it opens.
  lockWeaponList(true);
  if (price) price->text = std::to_string(priceOf(targetPanel()));
  showWeaponOnOffer(targetPanel());
  startSequence("WaitItemsButtonAnim", WaitItemsButtonAnim());
}

void MainScript::showWeaponOnOffer(int panel) {
  if (panel < 0 || panel >= static_cast<int>(weapons_.size())) return;
  const Weapon& w = weapons_[static_cast<std::size_t>(panel)];
  if (buyWeaponImage) buyWeaponImage->sprite = Sprite{w.sprite};
  if (buyWeaponName) buyWeaponName->text = w.displayName;
}

void MainScript::RefusedPlay() {
  showToast(N_("Buy this blade first"));
}

void MainScript::RefusedBuy() {
  showToast(N_("Not enough coins"));
}

void MainScript::showToast(const std::string& text) {
  if (!toast) return;
  toast->text = text;
  toast->gameObject().setActive(true);
  stopSequence("HideToast");  // a second refusal shows the line for its full time again
  startSequence("HideToast", HideToast());
}

Sequence MainScript::HideToast() {
  co_await waitSeconds(kToastSeconds);
  if (toast) toast->gameObject().setActive(false);
}

Sequence MainScript::WaitItemsButtonAnim() {
  co_await waitSeconds(0.2);
  UIButton* buy = buyButton();
  if (sharedVariables().coinScore < priceOf(targetPanel())) {
    if (buy) buy->interactable = false;
    if (GameObject* e = extraCoins.get()) e->setActive(true);
  } else if (buy) {
    buy->interactable = true;
  }
  showBuyMessage(false);
  if (GameObject* p = BuyPanel.get()) p->setActive(true);
  if (UIButton* video = videoButton())
    video->interactable = sharedVariables().maxRewardedAd < kMaxRewardedAdsPerDay;
}

void MainScript::BuyButton() {
  const int target = targetPanel();
  const int cost = priceOf(target);
  // All or nothing: a purchase that cannot be stored leaves coins and weapon as they were and
  // says so on the panel, which stays open.
  if (!sharedVariables().Purchase(target, cost)) {
    showBuyMessage(true);
    return;
  }
  if (GameObject* label = priceReduceObject.get())
    if (auto* t = label->get<UIText>()) t->text = "-" + std::to_string(cost);
  startSequence("WaitReduceTextAnim", WaitReduceTextAnim());
  if (coinScoreText) coinScoreText->text = std::to_string(sharedVariables().coinScore);

  if (GameObject* p = panel(target))
    if (GameObject* mark = p->child(0)) mark->setActive(false);
  if (UIButton* b = panelButton(target)) b->setEnabled(false);

  BlockPlayButton();
  if (GameObject* e = extraCoins.get()) e->setActive(false);
  if (GameObject* p = BuyPanel.get()) p->setActive(false);
  lockWeaponList(false);
}

void MainScript::showBuyMessage(bool shown) {
  if (GameObject* m = buyMessage.get()) m->setActive(shown);
}

void MainScript::ExitBuyPanel() {
  showBuyMessage(false);
  if (GameObject* p = BuyPanel.get()) p->setActive(false);
  if (GameObject* e = extraCoins.get()) e->setActive(false);
  lockWeaponList(false);
}

Sequence MainScript::WaitReduceTextAnim() {
  co_await waitSeconds(0.1);
  if (GameObject* label = priceReduceObject.get()) label->setActive(true);
  co_await waitSeconds(1.0);
  if (GameObject* label = priceReduceObject.get()) label->setActive(false);
}

void MainScript::ExtraCoinsByAdVideo() {
  const std::string& placement = AdController::extra_coins_rewardVideo;
  if (ads().isReady(placement)) ads().show(placement);
}

void MainScript::OnAdsReady(const std::string&) {}
void MainScript::OnAdsDidError(const std::string&) {}
void MainScript::OnAdsDidStart(const std::string&) {}

void MainScript::OnAdsDidFinish(const std::string& placementId, ShowResult result) {
  // Every visit to the menu registers again; only the menu on screen may pay.
  if (!isLive()) return;
  if (placementId != AdController::extra_coins_rewardVideo) return;
  switch (result) {
    case ShowResult::Failed:
      logWarning("The ad did not finish due to an error.");
      break;
    case ShowResult::Skipped:
      logInfo("skipped AD");
      break;
    case ShowResult::Finished:
      sharedVariables().maxRewardedAd = saturatingAdd(sharedVariables().maxRewardedAd, 1);
      prefs().setInt(pref_keys::kMaxRewardedAd, sharedVariables().maxRewardedAd);
      sharedVariables().coinScore = saturatingAdd(sharedVariables().coinScore, kVideoReward);
      prefs().setInt(pref_keys::kCoinScore, sharedVariables().coinScore);
      runCoroutines = true;
      break;
  }
}

void MainScript::update() {
  if (!runCoroutines) return;
  runCoroutines = false;
  if (coinScoreText) coinScoreText->text = std::to_string(sharedVariables().coinScore);
  if (GameObject* label = priceReduceObject.get())
    if (auto* t = label->get<UIText>()) t->text = "+" + std::to_string(kVideoReward);
  RunCoroutines();
}

void MainScript::RunCoroutines() {
  // The buy panel opens again for the same weapon; keep the list still until it closes.
  lockWeaponList(true);
  if (price) price->text = std::to_string(priceOf(targetPanel()));
  startSequence("WaitReduceTextAnim", WaitReduceTextAnim());
  startSequence("WaitItemsButtonAnim", WaitItemsButtonAnim());
}

}  // namespace sky
