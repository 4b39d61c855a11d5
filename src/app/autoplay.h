#pragma once
// Plays by itself: it predicts where each target will fly (by running its path follower ahead),
// taps under the target its knife can reach soonest, and never throws where a pigeon would be in
// the knife's way. A skill profile makes it play like a person: it sees a target only a reaction
// time after it appears, taps no faster than a thumb does, and its taps land off in place and in
// time. Benchmarks, soak runs and the difficulty chart use it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/human_noise.h"
#include "app/skill_profile.h"
#include "platform/core/headless.h"

namespace sky {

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

  /// What a newcomer knows (the other profiles know every rule): that a pigeon must never be
  /// hit, and that a knife bounces off one stuck in a big bat. Each is learnt once the hint for
  /// it has shown or once it has failed by it, and kept for the rest of the session.
  bool knowsPigeonRule() const { return knowsPigeons_; }
  bool knowsBounceRule() const { return knowsBounce_; }
  /// Starts knowing both rules, as a player the hints have taught.
  void knowRules() { knowsPigeons_ = knowsBounce_ = true; }

  /// Moves on by itself as well: taps the menu's play button, the next-stage button after a
  /// win, and skip and restart after a loss, once each has been shown for a second (soak runs).
  bool keepPlaying = false;

 private:
  struct PlannedTap {
    double time;
    float x;
  };
  void perfectFrame(HeadlessDriver& driver);
  void humanFrame(HeadlessDriver& driver);
  void noteAppearances();
  bool seen(std::uint64_t id) const;
  void learnRules();
  bool panicking() const;
  void tapAt(HeadlessDriver& driver, float worldX);

  /// Taps a shown button that moves the session on; true if it tapped.
  bool proceed(HeadlessDriver& driver);

  Engine& engine_;
  std::unordered_map<std::uint64_t, double> shownSince_;  ///< buttons, by object id
  double proceedAfter_ = 0;
  SkillProfile profile_;
  HumanNoise noise_;
  float fingerOffset_ = 0;  ///< this run's sideways offset of the finger
  bool knowsPigeons_ = true, knowsBounce_ = true;
  std::unordered_map<std::uint64_t, double> claimedUntil_;  ///< targets a knife is already on
  struct Sighting {
    double since;     ///< when the flyer last appeared
    double reaction;  ///< how long until it is seen
  };
  std::unordered_map<std::uint64_t, Sighting> visibleSince_;
  std::optional<PlannedTap> planned_;
  std::optional<double> blockedSince_;  ///< since when a pigeon has kept the planned shot back
  double nextTapTime_ = 0;
  int taps_ = 0;
  std::uint64_t sceneLoads_ = 0;  ///< the scene load shownSince_ belongs to
};

}  // namespace sky
