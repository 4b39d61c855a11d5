#pragma once
// The main menu's controller: profile display, settings, the weapon list and its shop, and the
// way out to the first stage. One per menu scene; each visit to the menu builds a new one.
#include <array>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/components/animator.h"
#include "platform/core/components/audio.h"
#include "platform/core/components/ui.h"
#include "platform/data/schema.h"
#include "platform/services/ads_service.h"
#include "profile/weapon_catalogue.h"

namespace sky {

class MainScript final : public Behaviour, public AdsListener {
 public:
  /// Coins paid by one finished extra-coins video, and the daily cap on those videos.
  static constexpr int kVideoReward = 500;
  static constexpr int kMaxRewardedAdsPerDay = 6;

  MainScript();

  // ---- Authored: profile display.
  Ref<UIText> coinScoreText;     ///< its parent carries an animator
  Ref<UIText> highestStageText;  ///< its object carries an animator
  Ref<UIText> bestScore;         ///< its object carries an animator

  // ---- Authored: weapon list, title, play button.
  Ref<Animator> weaponsAnim;
  Ref<ScrollSnap> weaponsScroll;
  ObjectRef weaponsScrollContent;  ///< child i is the panel of weapon i
  Ref<Animator> titleAnim;
  Ref<Animator> buttonAnim;  ///< the play button's UI button sits on the same object

  // ---- Authored: settings.
  ObjectRef soundButton;     ///< carries a UI image
  ObjectRef vibrateButton;   ///< carries a UI image
  ObjectRef settingsButton;  ///< it and its parent carry animators
  ObjectRef settingPanel;
  std::array<Sprite, 2> soundSprites;    ///< [0] on, [1] off
  std::array<Sprite, 2> vibrateSprites;  ///< [0] on, [1] off
  Ref<AudioSource> backgroundAudioSource;

  // ---- Found by tag.
  ObjectRef resolution;  ///< the background holder: child 0 menu, child 1 stage background
  ObjectRef background;  ///< the rage backdrop
  ObjectRef fire;        ///< the rage flames holder; child 0 holds the flames

  // ---- Shop.
  std::vector<int> prices;  ///< coins, one per weapon of the catalogue (load step)
  int weaponCount() const { return static_cast<int>(prices.size()); }
  Ref<UIText> price;            ///< authored: the price shown in the buy panel
  ObjectRef BuyPanel;           ///< authored: child 1 carries the buy button
  ObjectRef extraCoins;         ///< authored: child 0 carries the video button
  ObjectRef priceReduceObject;  ///< authored: the price-change label (a UI text)
  ObjectRef buyMessage;  ///< authored, optional: shown on the buy panel when a purchase fails
  Ref<UIImage> buyWeaponImage;  ///< authored, optional: the weapon on offer in the buy panel
  Ref<UIText> buyWeaponName;    ///< authored, optional: its name
  /// Authored, optional: a short line that says why a press was refused; hidden after
  /// kToastSeconds.
  Ref<UIText> toast;
  static constexpr double kToastSeconds = 1.6;
  /// The extra-coins video finished: the next frame step shows the reward.
  bool runCoroutines = false;

  void load() override;
  void start() override;
  void update() override;

  // ---- Operations bound to buttons.
  void Settings();
  void ExitSettings();
  void Sound();
  void Vibrate();
  void PlayButton();
  void BlockPlayButton();
  void ItemButton();
  void BuyButton();
  void ExitBuyPanel();
  void ExtraCoinsByAdVideo();
  /// Presses on the play button while it is not usable: the weapon is not owned.
  void RefusedPlay();
  /// Presses on the buy button while it is not usable: the coins do not reach the price.
  void RefusedBuy();

  // ---- Advertising callbacks.
  void OnAdsReady(const std::string& placementId) override;
  void OnAdsDidError(const std::string& message) override;
  void OnAdsDidStart(const std::string& placementId) override;
  void OnAdsDidFinish(const std::string& placementId, ShowResult result) override;

  Sequence EndRage();
  Sequence ChangeSceneDelay();
  Sequence WaitItemsButtonAnim();
  Sequence WaitReduceTextAnim();
  Sequence HideToast();

  /// True once the play button has sent the menu on its way to the first stage.
  bool leaving() const { return leaving_; }
  /// Leaves as the play button does, for `scene` instead of the first stage (a continued run).
  void PlayFrom(std::string scene);
  /// The play button can be used: the weapon the list rests on is owned.
  bool playable() const;

  static void describe(Schema<MainScript>& s);

 private:
  void SoundAtStart();
  void VibrateAtStart();
  void RunCoroutines();

  int targetPanel() const;
  int priceOf(int panel) const;
  GameObject* panel(int index) const;
  UIButton* panelButton(int index) const;
  UIButton* buyButton() const;
  UIButton* videoButton() const;
  void showSoundState();
  void showVibrateState();
  /// Freezes the weapon list while a purchase is being offered, so that the weapon whose price
  /// is shown is the weapon bought.
  void lockWeaponList(bool locked);
  void showBuyMessage(bool shown);
  void showToast(const std::string& text);
  void showWeaponOnOffer(int panel);
  std::vector<Weapon> weapons_;  ///< the catalogue, read at the load step

  // A second press of play before the scene change must not start a second load.
  bool leaving_ = false;
  std::string leavingFor_ = "Stage1";
};

}  // namespace sky
