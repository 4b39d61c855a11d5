#pragma once
// Wall clock of the game: the only place that reads the system time, so tests can fix it.
// Times are 100 ns ticks counted from 0001-01-01 00:00:00 (proleptic Gregorian calendar).
#include <cstdint>
#include <memory>

namespace sky {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
/// 1970-01-01 00:00:00 in ticks.
constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;

/// Ticks of a calendar date and time of day (no validation of the fields beyond the arithmetic).
std::int64_t ticksFromCivil(int year, int month, int day, int hour = 0, int minute = 0,
                            int second = 0);

struct Clock {
  virtual ~Clock() = default;
  /// Current UTC time.
  virtual std::int64_t nowUtcTicks() const = 0;
  /// Offset of local time from UTC at the UTC instant given: local = utc + offset.
  virtual std::int64_t utcOffsetTicks(std::int64_t utcTicks) const = 0;
};

/// The real clock: system time, and the local zone of the process (TZ) through localtime_r.
struct SystemClock : Clock {
  std::int64_t nowUtcTicks() const override;
  std::int64_t utcOffsetTicks(std::int64_t utcTicks) const override;
};

/// A clock that says what it is told; tests move `utc` and `offset` freely.
struct FixedClock : Clock {
  std::int64_t utc = 0;
  std::int64_t offset = 0;

  FixedClock() = default;
  FixedClock(std::int64_t utcTicks, std::int64_t offsetTicks)
      : utc(utcTicks), offset(offsetTicks) {}
  std::int64_t nowUtcTicks() const override { return utc; }
  std::int64_t utcOffsetTicks(std::int64_t) const override { return offset; }
};

/// The process-wide clock; a SystemClock until something else is installed.
Clock& clock();
/// Installs a clock (nullptr restores the system clock).
void setClock(std::unique_ptr<Clock> c);

}  // namespace sky
