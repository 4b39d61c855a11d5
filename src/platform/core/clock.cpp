/*
 * Turns calendar dates into ticks through a day count and holds the process-wide clock.
 * SystemClock shifts between the Unix epoch and ticks from year 1. clock() and setClock share one
 * owned instance; installing another destroys the previous one, so a reference from clock() must
 * not be kept across setClock.
 */
#include "platform/core/clock.h"

#include <chrono>
#include <ctime>
#include <utility>

namespace sky {
namespace {

// Rounds toward negative infinity where / truncates: floorDiv(-1, 400) is -1, not 0, so yoe below
// cannot go negative.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Days from 0001-01-01 to the given date (Howard Hinnant's days-from-civil, shifted to year 1).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years start in March here, which puts the leap day last; January and February belong to the
  // year before.
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = floorDiv(y, 400);
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Zero-based day of that year: 1 March gives 0, 1 January gives (153 * 10 + 2) / 5 = 306.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const std::int64_t daysFrom0000_03_01 = era * 146097 + static_cast<std::int64_t>(doe);
  // 0001-01-01 is 306 days after 0000-03-01.
  return daysFrom0000_03_01 - 306;
}

std::unique_ptr<Clock>& current() {
  static std::unique_ptr<Clock> c = std::make_unique<SystemClock>();
  return c;
}

}  // namespace

std::int64_t ticksFromCivil(int year, int month, int day, int hour, int minute, int second) {
  const std::int64_t days =
      daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  const std::int64_t seconds = days * 86'400 + hour * 3'600 + minute * 60 + second;
  return seconds * kTicksPerSecond;
}

std::int64_t SystemClock::nowUtcTicks() const {
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, kTicksPerSecond>>;
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return kUnixEpochTicks + std::chrono::duration_cast<Ticks>(sinceEpoch).count();
}

std::int64_t SystemClock::utcOffsetTicks(std::int64_t utcTicks) const {
  const auto seconds =
      static_cast<std::time_t>(floorDiv(utcTicks - kUnixEpochTicks, kTicksPerSecond));
  // tzset so a zone change (TZ, /etc/localtime) made while the game runs is seen.
  tzset();
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return 0;  // out of the C library's range
  return static_cast<std::int64_t>(local.tm_gmtoff) * kTicksPerSecond;
}

Clock& clock() {
  return *current();
}

void setClock(std::unique_ptr<Clock> c) {
  current() = c ? std::move(c) : std::make_unique<SystemClock>();
}

}  // namespace sky
