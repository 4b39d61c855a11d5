#pragma once
// The stage controller: one per stage scene. The level state it plays on (level/level_state.h) is
// the session's, shared with the stage's other behaviours and carried to the next stage scene.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "level/level_state.h"
#include "platform/core/behaviour.h"
#include "platform/core/math.h"
#include "platform/data/assets.h"
#include "platform/data/schema.h"
#include "platform/services/ads_service.h"
#include "profile/weapon_catalogue.h"

namespace sky {

class UIText;
class UIImage;
class BackgroundManager;

class GameManager final : public Behaviour, public AdsListener {
 public:
  // ---- The controller of one stage scene.
  int countDownStartValue = 10;  ///< ticks the continue offer counts down from, one a second
  float distance = 10;           ///< world units from the camera to the plane knives spawn in
  TemplateRef knife;
  ObjectRef restartButton;
  ObjectRef backButton;
  ObjectRef nextButton;
  std::vector<ObjectRef> phases;
  int phaseCount = 0;
  ObjectRef betweenPhases;
  ObjectRef phaseIcons;
  std::vector<Color> colors;
  ObjectRef stageText;
  ObjectRef winLight;
  /// Authored, optional: the "STAGE CLEAR" title, shown with winLight, and its explanation of
  /// the payout (knives left, perfect bonus).
  ObjectRef stageClear;
  Ref<UIText> payoutText;
  Ref<UIText> perfectText;
  /// Authored, optional: says what watching the continue video saves.
  Ref<UIText> keepCoinsText;
  /// Authored, optional: dims the field behind the continue offer, the lost run's panel and the
  /// finale, so that targets flying on do not cross their texts.
  ObjectRef shade;
  /// Authored, optional: the finale, shown instead of the stage-clear title when the last authored
  /// stage is won; its best score, and the label of its button that goes on.
  ObjectRef finale;
  Ref<UIText> finaleBestText;
  Ref<UIText> finaleClearedText;
  Ref<UIText> finaleGoOnLabel;
  /// Authored, optional: the finale's celebration in the field (confetti), shown with it.
  ObjectRef celebration;
  Ref<UIText> knifesAddedText;
  Ref<UIText> message;
  Ref<UIText> currentScoreText;
  Color knifeIconColor;
  ObjectRef loseCoinUI;
  AudioClip winAudio;
  AudioClip loseAudio;
  Ref<UIText> countText;
  int knifeUsed = 0;
  ObjectRef perfectObject;
  int recordKnifeCount = 0;
  bool continueBool = false;
  bool skipBool = false;
  ObjectRef knifeHolder;
  int maxBats = 0;     ///< targets the current phase was made with
  int knifeCount = 0;  ///< knives the stage starts with (set by the stage map)
  /// Background set the stage shows (index into BackgroundManager's layers); below 0: one set per
  /// five stages by `stageNumber`. Stage maps always set it.
  int backgroundSet = -1;
  ObjectRef resolution;
  ObjectRef background;
  /// The set's rage pictures, given to the back layer's Glow and Raging children only after the
  /// stage's first frames: two more big pictures made with the stage's would lengthen its load
  /// frame; they are drawn ahead meanwhile.
  Sprite rageGlow, rageRaging;
  ObjectRef rageLayer;
  bool rageGiven = true;
  ObjectRef knifeIconsObject;
  std::vector<Ref<UIImage>> knifeIcons;
  bool stop = false;
  bool stopKnifeHit = false;
  bool knifeHitCheck = false;
  std::string sceneName;
  bool knifeRelease = true;
  /// The stage was won: no failure test or countdown runs in it any more.
  bool stageWon = false;
  /// The run was lost in this stage: nothing wins it any more.
  bool runLost = false;
  /// The won stage ends with the finale.
  bool finaleWon = false;
  /// The knife template of each weapon, from the weapon catalogue (filled by the load step).
  std::vector<std::string> weaponsName;

  // ---- Load, start, frame and navigation (game_manager.cpp).
  void load() override;
  void start() override;
  void update() override;
  void weaponSelection();
  void EndPhase();
  void BackButton();
  void NextScene();
  /// The finale's button when no stage follows: a new run from Stage1.
  void NewRun();
  Sequence AsyncLoadScene(std::string scene);

  // ---- Launching (game_manager_launch.cpp).
  Sequence ShootAKnife();

  // ---- Waves, phase change and the won stage (game_manager_phases.cpp).
  Sequence spawnBats();
  Sequence betweenPhasesAnim();
  Sequence WinAnim();

  // ---- Failure, countdown and continue (game_manager_failure.cpp).
  Sequence RestartButtonHold();
  void countDownTimer();
  void ContinueButton();
  void SkipButton();
  void RestartButton();
  void OnAdsDidFinish(const std::string& placementId, ShowResult showResult) override;

  static void describe(Schema<GameManager>& s);

 private:
  static LevelState& level() { return levelState(); }
  /// Targets of the current phase: those it was made with and those it gained in play.
  int phaseTargets() const { return maxBats + level().addedTargets(); }
  /// Asks for the next stage's background to be drawn ahead (`set`: this stage's).
  void expectNextSet(const BackgroundManager& manager, std::size_t set,
                     std::vector<std::string> names);
  void giveRagePictures();
  void endOfPhaseTest();
  void changePhase();
  void winStage();
  /// The last authored stage won: the finale instead of the stage-clear title, rage off.
  void showFinale();
  void endRageVisuals();
  void explainPayout();
  /// A won stage takes down a failure panel that is already up (countdown and message).
  void withdrawFailure();
  /// Out of knives with a target of the phase alive, or a pigeon struck.
  bool stageFailing() const;
  /// The continue video may be offered: once per run, while the video is ready and the daily
  /// allowance is not used up.
  bool continueOfferAvailable() const;
  void colourAvailableKnifeIcons();
  void showScore();
  /// The perfect bonus: 100 points, the score shown, the badge shown (hidden again by the caller
  /// after its wait).
  void awardPerfect();
  void showPerfectBadge(bool shown);
  void playOnce(const AudioClip& clip);
};

}  // namespace sky
