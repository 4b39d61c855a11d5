#pragma once
// The daily reset of the video counters: a rolling window that starts at the last reset.
#include "platform/core/clock.h"
#include "platform/data/prefs.h"
#include "profile/packed_date.h"

namespace sky {

/// 2019-08-08 00:00:00, kind unspecified: the "last reset" of a profile that never had one.
inline constexpr DateTime kInitDateTime{637'008'192'000'000'000, DateKind::Unspecified};

/// Reads the stored moment of the last reset into `oldDateTime`; when more than one day has
/// passed since, stores 0 under both video counters and the current local time as the new
/// moment. A stored moment that is not a decimal number counts as absent (and is logged).
void runTimeCheck(Prefs& prefs, const Clock& clock, DateTime& oldDateTime);

}  // namespace sky
