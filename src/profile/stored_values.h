#pragma once
// Checked reads of stored profile values and counters that cannot overflow.
#include <climits>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "platform/data/prefs.h"

namespace sky {

/// a + b, held at the ends of the int range instead of wrapping.
int saturatingAdd(int a, int b);

/// Stored keys already reported as unreadable.
using ReportedKeys = std::set<std::string, std::less<>>;

/// The stored int under `key` when it is one within [lo, hi]; otherwise `def`. A value of another
/// type or out of range is logged (once per key in `reported`) and left in the store, untouched,
/// until the game next changes that key.
int readCheckedInt(const Prefs& prefs, ReportedKeys& reported, std::string_view key, int def,
                   int lo, int hi = INT_MAX);

}  // namespace sky
