#pragma once
// How well the autoplayer plays, as figures read from assets/catalogues/autoplay_profiles.json.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/data/schema.h"

namespace sky {

/// The profiles the data file must hold, in order of skill.
inline constexpr std::array<std::string_view, 4> kSkillProfileNames = {"perfect", "skilled",
                                                                       "casual", "novice"};

/// How well the autoplayer plays. The perfect profile has no errors and taps at its own pace.
/// Times are in seconds, distances in world units; a figure left out of the file is zero (a
/// scale: one).
struct SkillProfile {
  std::string name;
  float aimError = 0;         ///< standard deviation of the tap's x
  double timingError = 0;     ///< standard deviation of the tap's moment
  double minTapInterval = 0;  ///< least time between two taps
  /// From a target's (re)appearance to the first shot at it; with `reactionSpread` or
  /// `reactionTail` the mean of the normal part of an ex-Gaussian drawn per appearance.
  double reactionTime = 0;
  bool perfect = true;

  double reactionSpread = 0;    ///< the ex-Gaussian's normal deviation (sigma)
  double reactionTail = 0;      ///< the mean of its exponential part (tau): the slow tail
  double hesitationChance = 0;  ///< share of appearances met with a hesitation on top
  double hesitationMin = 0, hesitationMax = 0;  ///< a hesitation lasts uniformly this long
  /// Its hesitations are lapses of attention (a look elsewhere), not doubts over which target to
  /// take: a pigeon that shows meanwhile goes unseen as long as a target would.
  bool attentionLapses = false;
  /// The lead given to a moving target is the true lead times 1 + bias + a normal error of this
  /// deviation: it grows with the target's speed.
  double leadBias = 0, leadError = 0;
  float fingerOffset = 0;  ///< deviation of a sideways offset drawn once per run (the finger's)
  /// At this many knives left or fewer a person panics: reacts and taps faster, aims worse.
  int panicKnives = 0;
  double panicReactionScale = 1, panicIntervalScale = 1;
  float panicAimScale = 1;
  /// Knows that pigeons must not be hit and that a knife bounces off a stuck one only once a
  /// hint has shown it or it has failed by it once.
  bool learnsRules = false;

  /// A player with a spread, a slow tail or lapses draws each reaction; the others react in
  /// their fixed time and draw nothing, so their runs stay as they were.
  bool drawsReaction() const {
    return reactionSpread > 0 || reactionTail > 0 || hesitationChance > 0;
  }
};

/// Parses the profiles file; throws LoadError naming the file and the field.
std::optional<SkillProfile> parseSkillProfile(const Json& doc, std::string_view name,
                                              const std::string& file);

/// The named profile from the assets' data file; nullopt for a name it does not hold. A bad
/// file throws LoadError naming the file and the field.
std::optional<SkillProfile> skillProfileNamed(std::string_view name);

}  // namespace sky
