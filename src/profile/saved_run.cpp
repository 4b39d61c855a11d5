#include "profile/saved_run.h"

#include "platform/core/log.h"

namespace sky {

const std::vector<SavedRunField>& savedRunFields() {
  static const std::vector<SavedRunField> fields = {
      {kSavedRunStageKey, "stage", 1, kMostSavedStage, false, &SavedRun::stage, nullptr},
      {"savedRunScore", "score", 0, INT_MAX, false, &SavedRun::score, nullptr},
      {"savedRunContinueUsed", "continueUsed", 0, 1, true, nullptr, &SavedRun::continueUsed},
      {"savedRunCorrectHits", "correctHits", 0, kMostSavedStreak, false, &SavedRun::correctHits,
       nullptr},
      {"savedRunOnFire", "onFire", 0, 1, true, nullptr, &SavedRun::onFire},
      {kSavedRunCoinsKey, "coins", 0, INT_MAX, false, &SavedRun::coins, nullptr},
  };
  return fields;
}

std::optional<SavedRun> readSavedRun(const Prefs& prefs) {
  const auto& fields = savedRunFields();
  if (!prefs.hasKey(kSavedRunStageKey)) return std::nullopt;
  SavedRun run;
  for (const SavedRunField& f : fields) {
    const Prefs::Stored v = prefs.get(f.key);
    if (v.kind != Prefs::Stored::Kind::Int || v.number < f.lo || v.number > f.hi) {
      logError(std::string("stored run: '") + f.key + "' is missing or out of range; the run " +
               "cannot be continued");
      return std::nullopt;
    }
    if (f.flag)
      run.*f.flagField = v.number == 1;
    else
      run.*f.intField = static_cast<int>(v.number);
  }
  return run;
}

std::vector<Prefs::Change> savedRunChanges(const std::optional<SavedRun>& run) {
  std::vector<Prefs::Change> changes;
  for (const SavedRunField& f : savedRunFields()) {
    if (!run)
      changes.push_back({f.key, std::monostate{}});
    else
      changes.push_back(
          {f.key, std::int64_t{f.flag ? ((*run).*f.flagField ? 1 : 0) : (*run).*f.intField}});
  }
  return changes;
}

std::string savedRunProblem(const SavedRun& run) {
  for (const SavedRunField& f : savedRunFields()) {
    if (f.flag) continue;
    const int v = run.*f.intField;
    if (v < f.lo || v > f.hi)
      return std::string(f.name) + " is " + std::to_string(v) + ", outside " +
             std::to_string(f.lo) + ".." + std::to_string(f.hi);
  }
  return {};
}

}  // namespace sky
