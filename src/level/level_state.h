#pragma once
// The level state: what the behaviours of a running stage share (the stage number, the knives
// left, the run's score, the rage streak, the phase's counters and the requests one behaviour
// makes of another), carried from one stage scene to the next. One object per game session,
// reached through levelState(); fields are read by name and changed only through the verbs
// below, which post the events that other behaviours act on. Events are delivered at one point
// of the frame, just before the frame steps (LevelEventDelivery), to the listeners whose
// behaviour would run its frame step.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/component.h"

namespace sky {

class Behaviour;

/// Every field under its name, with the values of a fresh game.
struct LevelFields {
  bool detectedWrongHit = false;     ///< a miss or a stuck-knife strike since the last phase end
  int stageNumber = 1;               ///< stage being played; after a win, the next one
  int currentKnifeCount = 0;         ///< knives the player may still throw in this stage
  bool endStageAnim = false;         ///< request: the coin counter pays out the knives left
  bool pigeonDead = false;           ///< a pigeon was struck in this stage
  int batCoins = 0;                  ///< coins credited from this stage's targets
  bool startLoseCoinScript = false;  ///< request: the coin-loss counter takes batCoins back
  int correctHits = 0;               ///< the rage streak
  bool onFire = false;               ///< rage is on
  bool stopRage = false;             ///< request: a knife at the warm-up or in rage ends it at once
  int currentScore = 0;              ///< score of the run
  bool gotChance = false;            ///< the run's continue is used
  int batCount = 0;         ///< targets of the phase that have left the play, killed or alive
  int batInstantDeath = 0;  ///< targets of the phase killed by a knife
  int addedTargets = 0;     ///< targets the phase gained during play (pieces of a split target)
};

enum class LevelEventKind {
  StageWon,         ///< the stage is won; endStageAnim is raised
  RunLost,          ///< the continue offer is over; startLoseCoinScript and stopRage are raised
  RageStarted,      ///< the streak reached rage
  RageEnded,        ///< rage or the warm-up ended, the streak is 0
  CoinsEarned,      ///< a target's coin was credited (amount: 1)
  PhaseCleared,     ///< a phase ended and its knives were added (amount: the knives added)
  ContinueGranted,  ///< the continue video was watched; the phase's knives are back
  KnifeThrown,      ///< a knife was thrown
  KnifeBounced,     ///< a rising knife bounced off a knife stuck in a big bat
  PigeonStruck,     ///< a knife struck a pigeon
};

struct LevelEvent {
  LevelEventKind kind;
  int amount = 0;
};

class LevelState {
 public:
  explicit LevelState(LevelFields start = {}) : f_(start) {}

  const LevelFields& fields() const { return f_; }
  /// Every field at once, for a run taken up again (or a test's case); posts nothing.
  void restore(const LevelFields& fields) { f_ = fields; }
  bool detectedWrongHit() const { return f_.detectedWrongHit; }
  int stageNumber() const { return f_.stageNumber; }
  int currentKnifeCount() const { return f_.currentKnifeCount; }
  bool endStageAnim() const { return f_.endStageAnim; }
  bool pigeonDead() const { return f_.pigeonDead; }
  int batCoins() const { return f_.batCoins; }
  bool startLoseCoinScript() const { return f_.startLoseCoinScript; }
  int correctHits() const { return f_.correctHits; }
  bool onFire() const { return f_.onFire; }
  bool stopRage() const { return f_.stopRage; }
  int currentScore() const { return f_.currentScore; }
  bool gotChance() const { return f_.gotChance; }
  int batCount() const { return f_.batCount; }
  int batInstantDeath() const { return f_.batInstantDeath; }
  int addedTargets() const { return f_.addedTargets; }

  // ---- A stage and its phases.
  /// The stage controller's start: requests and the stage's counters cleared, its knives given.
  void stageStarted(int knifeCount);
  /// A phase's targets are being prepared: both phase counters back to 0.
  void wavePrepared();
  /// The between-phases panel is filled: the kill counter back to 0.
  void killsCleared();
  /// A phase ended and the next adds `knives`.
  void phaseCleared(int knives);
  /// The perfect bonus of a phase end or a won stage was decided: wrong hits are forgotten.
  void perfectChecked();
  void stageWon();
  /// The coin counter took the payout request.
  void payoutTaken();

  // ---- Knives and targets.
  /// Only while a knife is left.
  void knifeThrown();
  /// An ordinary knife's first rising hit: the streak grows, up to rage.
  void hit();
  /// The streak reached rage.
  void rageStarted();
  /// A knife ended the rage or the warm-up.
  void rageEnded();
  /// A struck pigeon: the streak is 0 (rage itself is the knife's to end).
  void streakBroken();
  /// A knife missed, or struck a knife stuck in a big bat.
  void wrongHit();
  /// A rising knife bounced off a knife stuck in a big bat: a wrong hit.
  void knifeBounced();
  void pigeonStruck();
  void targetKilled();
  /// A killed target left `count` more targets for its phase.
  void addTargets(int count);
  /// A target left the play band, killed or alive.
  void targetLeft();
  void addScore(int points);
  /// One of this stage's target coins was credited to the player.
  void coinCredited();

  // ---- Failure and the run.
  /// The continue was watched: the phase starts again with `knives`.
  void continueGranted(int knives);
  void runLost();
  /// The coin-loss counter took its request.
  void coinLossTaken();
  /// A knife took the request to end the rage at once.
  void rageStopTaken();
  /// The restart button: a new run from Stage1 (the stage number is already 1).
  void restarted();
  /// A new run after a completed one: from Stage1, with no score, streak or continue used.
  void newRun();
  /// The back button: the run ends at the menu.
  void leftToMenu();
  /// A daily challenge opens (from the menu, or again after a loss): the run starts afresh (no
  /// score, no streak, its continue unused) at the level its date gives it.
  void dailyOpened(int stageNumber);
  /// The menu's start step: the streak is 0.
  void menuStarted();

  // ---- The session's newcomer's hints (a run option, not a field of the stage: off unless the
  // program turns them on).
  bool hintsOn() const { return hintsOn_; }
  void setHintsOn(bool on) { hintsOn_ = on; }

  // ---- The stored run's bookkeeping between the menu and the stage (level/run_keeper's; not
  // fields of the stage, so never dumped or replayed).
  struct RunKeeping {
    std::optional<int> resumedCoins;  ///< coins a resumed attempt starts with, until its stage
    bool attemptOpen = false;         ///< a stage is played: its coins belong to the stored run
    bool daily = false;               ///< the stage is a daily challenge: no part of the stored run
  };
  RunKeeping& runKeeping() { return keeping_; }

  // ---- Events.
  using Listener = std::function<void(const LevelEvent&)>;
  /// `listener` hears every event delivered while `owner` would run its frame step; it is
  /// forgotten with `owner`'s object.
  void listen(Behaviour& owner, Listener listener);
  /// Events posted and not yet delivered, oldest first.
  const std::vector<LevelEvent>& queued() const { return queue_; }
  /// Hands the queued events to the listeners; events posted meanwhile wait for the next time.
  void deliver();

 private:
  void post(LevelEventKind kind, int amount = 0) { queue_.push_back({kind, amount}); }

  struct Entry {
    Ref<Component> owner;
    Listener listener;
  };
  LevelFields f_;
  std::vector<LevelEvent> queue_;
  std::vector<Entry> listeners_;
  bool hintsOn_ = false;
  RunKeeping keeping_;
};

/// The level state of the game session (made at its start; a fresh one if none was given).
LevelState& levelState();
void setLevelState(std::shared_ptr<LevelState> state);
/// Installs `state` and hands back the one it replaces (a watched replay plays on its own).
std::shared_ptr<LevelState> swapLevelState(std::shared_ptr<LevelState> state);

}  // namespace sky
