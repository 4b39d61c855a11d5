#pragma once
// Plays by itself: it predicts where each target will fly (by running its path follower ahead),
// taps under the target its knife can reach soonest, and never throws where a pigeon would be in
// the knife's way. A skill profile makes it play like a person: it sees a target only a reaction
// time after it appears, taps no faster than a thumb does, and its taps land off in place and in
// time. Benchmarks, soak runs and the difficulty chart use it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/core/headless.h"

namespace sky {

/// How well the autoplayer plays. The perfect profile has no errors and taps at its own pace.
struct SkillProfile {
  std::string name;
  float aimError = 0;         ///< standard deviation of the tap's x, world units
  double timingError = 0;     ///< standard deviation of the tap's moment, seconds
  double minTapInterval = 0;  ///< least time between two taps, seconds
  double reactionTime = 0;    ///< from a target's (re)appearance to the first shot at it, seconds
  bool perfect = true;
};

/// "perfect", "skilled" or "casual"; nullopt for any other name.
std::optional<SkillProfile> skillProfileNamed(std::string_view name);

/// How the stage being played stands.
enum class StageOutcome { Undecided, Won, Lost };
/// `stageAtStart` is the stage number the stage was opened with.
StageOutcome stageOutcome(const Engine& engine, int stageAtStart);

class Autoplayer {
 public:
  explicit Autoplayer(Engine& engine, SkillProfile profile = *skillProfileNamed("perfect"),
                      std::uint64_t seed = 0);
  /// Looks at the scene and maybe schedules a tap for the coming frame.
  void beforeFrame(HeadlessDriver& driver);
  int taps() const { return taps_; }
  /// Entries it remembers (buttons, claimed and visible targets): no more than the scene holds.
  std::size_t remembered() const {
    return shownSince_.size() + claimedUntil_.size() + visibleSince_.size();
  }
  const SkillProfile& profile() const { return profile_; }

  /// Moves on by itself as well: taps the menu's play button, the next-stage button after a
  /// win, and skip and restart after a loss, once each has been shown for a second (soak runs).
  bool keepPlaying = false;
  /// Takes the continue video a lost stage offers (tapping its button once shown for a second),
  /// as a player who wants to go on does.
  bool takeContinue = false;

 private:
  bool tapWhenShown(HeadlessDriver& driver, std::span<const std::string_view> names);
  struct PlannedTap {
    double time;
    float x;
  };
  void perfectFrame(HeadlessDriver& driver);
  void humanFrame(HeadlessDriver& driver);
  void noteAppearances();
  bool seen(std::uint64_t id) const;
  double gaussian();
  void tapAt(HeadlessDriver& driver, float worldX);

  /// Taps a shown button that moves the session on; true if it tapped.
  bool proceed(HeadlessDriver& driver);

  Engine& engine_;
  std::unordered_map<std::uint64_t, double> shownSince_;  ///< buttons, by object id
  double proceedAfter_ = 0;
  SkillProfile profile_;
  std::uint64_t rngState_;
  std::unordered_map<std::uint64_t, double> claimedUntil_;  ///< targets a knife is already on
  std::unordered_map<std::uint64_t, double> visibleSince_;  ///< when each flyer last appeared
  std::optional<PlannedTap> planned_;
  std::optional<double> blockedSince_;  ///< since when a pigeon has kept the planned shot back
  double nextTapTime_ = 0;
  int taps_ = 0;
  std::uint64_t sceneLoads_ = 0;  ///< the scene load shownSince_ belongs to
};

}  // namespace sky
