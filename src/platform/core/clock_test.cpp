#include "platform/core/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace sky {
namespace {

constexpr std::int64_t kHour = 3'600 * kTicksPerSecond;

TEST(ClockTest, CivilDatesCountFromYearOne) {
  EXPECT_EQ(ticksFromCivil(1, 1, 1), 0);
  EXPECT_EQ(ticksFromCivil(1970, 1, 1), kUnixEpochTicks);
  EXPECT_EQ(ticksFromCivil(2019, 8, 8), 637'008'192'000'000'000);
  EXPECT_EQ(ticksFromCivil(2000, 3, 1) - ticksFromCivil(2000, 2, 28), 2 * kTicksPerDay);  // leap
  EXPECT_EQ(ticksFromCivil(1900, 3, 1) - ticksFromCivil(1900, 2, 28), 1 * kTicksPerDay);  // not
  EXPECT_EQ(ticksFromCivil(2019, 8, 8, 13, 5, 9) - ticksFromCivil(2019, 8, 8),
            (13 * 3'600 + 5 * 60 + 9) * kTicksPerSecond);
}

// Sets TZ for one test and puts the old value back.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

struct OffsetCase {
  const char* name;
  std::int64_t utc;
  std::int64_t expectedOffset;
};

TEST(ClockTest, SystemClockFollowsTheLocalZone) {
  // A rule-based zone string needs no zone database: US Eastern with its DST rule.
  ScopedTimeZone zone("EST5EDT,M3.2.0,M11.1.0");
  const OffsetCase cases[] = {
      {"winter", ticksFromCivil(2021, 1, 15, 12), -5 * kHour},
      {"summer", ticksFromCivil(2021, 7, 1, 12), -4 * kHour},
      {"last tick before DST", ticksFromCivil(2021, 3, 14, 7) - 1, -5 * kHour},
      {"DST start", ticksFromCivil(2021, 3, 14, 7), -4 * kHour},
      // Before 1970 the seconds are negative: rounding toward zero would land past the change.
      {"last tick before DST, 1969", ticksFromCivil(1969, 3, 9, 7) - 1, -5 * kHour},
  };
  const SystemClock clock;
  for (const auto& c : cases) {
    EXPECT_EQ(clock.utcOffsetTicks(c.utc), c.expectedOffset) << c.name;
  }
}

TEST(ClockTest, InstalledClockIsUsedAndNullRestoresTheSystemClock) {
  setClock(std::make_unique<FixedClock>(123, 456));
  EXPECT_EQ(clock().nowUtcTicks(), 123);
  EXPECT_EQ(clock().utcOffsetTicks(0), 456);
  setClock(nullptr);
  EXPECT_NE(dynamic_cast<SystemClock*>(&clock()), nullptr);
}

}  // namespace
}  // namespace sky
