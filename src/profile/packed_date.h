#pragma once
// Dates as the profile stores them: a signed 64-bit number, written as decimal text.
// Bits 0-61 hold ticks, bits 62-63 the kind. A local date is stored as its UTC instant with
// bit 63 set (so its text is negative) and turned back into local time of the reading zone.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/core/clock.h"

namespace sky {

enum class DateKind : std::uint8_t { Unspecified = 0, Utc = 1, Local = 2 };

struct DateTime {
  std::int64_t ticks = 0;  ///< 100 ns ticks since 0001-01-01 00:00:00, in the date's own kind
  DateKind kind = DateKind::Unspecified;

  friend bool operator==(const DateTime&, const DateTime&) = default;
};

/// Packs a date; `clock` gives the local zone for local dates.
std::int64_t packDate(DateTime date, const Clock& clock);
/// Unpacks a stored number; a local date comes back in the zone of `clock`.
DateTime unpackDate(std::int64_t packed, const Clock& clock);
/// The current local date and time.
DateTime nowLocal(const Clock& clock);

/// Strict decimal: an optional leading '-', then one or more digits, nothing else, within range.
std::optional<std::int64_t> parseDecimalInt64(std::string_view text);

}  // namespace sky
