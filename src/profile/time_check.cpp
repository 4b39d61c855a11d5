/*
 * Zeroes the stored video counters once the last reset is over a day old. It changes only the
 * store and `oldDateTime`, so the counters must be read after it, as SharedVariables::load does.
 */
#include "profile/time_check.h"

#include <string>

#include "platform/core/log.h"
#include "profile/pref_keys.h"

namespace sky {

void runTimeCheck(Prefs& prefs, const Clock& clock, DateTime& oldDateTime) {
  const std::int64_t initPacked = packDate(kInitDateTime, clock);
  const std::string stored = prefs.getString(pref_keys::kOldDateTime, std::to_string(initPacked));
  auto packed = parseDecimalInt64(stored);
  if (!packed) {
    logWarning("stored oldDateTime '" + stored +
               "' is not a decimal number; taken as absent, so the video counters reset");
    packed = initPacked;
  }
  oldDateTime = unpackDate(*packed, clock);

  const DateTime now = nowLocal(clock);
  std::int64_t elapsed = 0;
  // A stored moment far out of range must not wrap the difference into a small number.
  if (__builtin_sub_overflow(now.ticks, oldDateTime.ticks, &elapsed)) {
    elapsed = now.ticks > oldDateTime.ticks ? INT64_MAX : INT64_MIN;
  }
  const double elapsedDays = static_cast<double>(elapsed) / static_cast<double>(kTicksPerDay);
  // Exactly one day does not reset, nor does a negative span after the clock was set back; in both
  // cases the stored moment stays, so the window keeps its start.
  if (elapsedDays > 1.0) {
    prefs.setInt(pref_keys::kMaxRewardedAd, 0);
    prefs.setInt(pref_keys::kMaxSaveAd, 0);
    oldDateTime = now;
    prefs.setString(pref_keys::kOldDateTime, std::to_string(packDate(now, clock)));
  }
}

}  // namespace sky
