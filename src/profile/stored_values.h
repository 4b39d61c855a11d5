#pragma once
// Checked reads of stored profile values and counters that cannot overflow.
#include <climits>
#include <string_view>

#include "platform/data/prefs.h"

namespace sky {

/// a + b, held at the ends of the int range instead of wrapping.
int saturatingAdd(int a, int b);

/// The stored int under `key` when it is one within [lo, hi]; otherwise `def`. A value of another
/// type or out of range is logged (once per key and process) and left in the store, untouched,
/// until the game next changes that key.
int readCheckedInt(const Prefs& prefs, std::string_view key, int def, int lo, int hi = INT_MAX);

/// Forgets which keys were already reported (tests).
void resetCheckedReadLog();

}  // namespace sky
