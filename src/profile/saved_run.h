#pragma once
// The run in progress, kept in the stored preferences so that a closed app or a discarded browser
// tab does not cost it: where the current stage began and what its interrupted attempt earned.
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/prefs.h"

namespace sky {

struct SavedRun {
  int stage = 1;              ///< the stage to play, Stage<stage>
  int score = 0;              ///< the run's score when that stage began
  bool continueUsed = false;  ///< the run's one continue is spent
  int correctHits = 0;        ///< the rage streak when that stage began
  bool onFire = false;        ///< rage was running when that stage began
  int coins = 0;              ///< coins credited so far by the current attempt at that stage
  bool operator==(const SavedRun&) const = default;
};

/// The key whose presence says a run is stored, and the key of the attempt's coins.
inline constexpr const char* kSavedRunStageKey = "savedRunStage";
inline constexpr const char* kSavedRunCoinsKey = "savedRunCoins";

/// What a stored or imported run must keep to.
inline constexpr int kMostSavedStage = 1'000'000;
inline constexpr int kMostSavedStreak = 4;

/// One field of a run: its stored key, its name in an exported profile and its range (a flag is
/// 0..1).
struct SavedRunField {
  const char* key;
  const char* name;
  int lo, hi;
  bool flag;
  int SavedRun::*intField;
  bool SavedRun::*flagField;
};
const std::vector<SavedRunField>& savedRunFields();

/// The stored run, or none. A run whose stored fields are missing, of another type or out of
/// range is logged and taken as none.
std::optional<SavedRun> readSavedRun(const Prefs& prefs);
/// The changes that store `run` (every field in one go), or that remove it (nullopt).
std::vector<Prefs::Change> savedRunChanges(const std::optional<SavedRun>& run);
/// Why `run` is not a run that could have been stored, or empty.
std::string savedRunProblem(const SavedRun& run);

}  // namespace sky
