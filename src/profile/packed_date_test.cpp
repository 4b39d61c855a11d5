/*
 * Checks that dates survive packing into one signed 64-bit number and back, and that decimal text
 * is parsed strictly. The date tests pass in a clock with a chosen offset, so results do not
 * depend on the zone or time of the machine. Local dates are also read back through a second zone,
 * near year 1 and across an offset change, where the stored UTC instant and the wall time differ
 * most visibly.
 */
#include "profile/packed_date.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

namespace sky {

// GoogleTest finds this by argument-dependent lookup, so it must stay in sky itself and not move
// into the unnamed namespace below. The kind is cast because a scoped enum has no stream output.
void PrintTo(const DateTime& d, std::ostream* os) {
  *os << "{ticks " << d.ticks << ", kind " << static_cast<int>(d.kind) << "}";
}

namespace {

constexpr std::int64_t kHour = 3'600 * kTicksPerSecond;
constexpr std::int64_t kLocalBit = std::numeric_limits<std::int64_t>::min();  // bit 63

TEST(PackedDateTest, UnspecifiedAndUtcDatesPackAsTicksWithKindBits) {
  const FixedClock clock(0, 7 * kHour);  // the zone must not matter for these kinds
  const DateTime init{ticksFromCivil(2019, 8, 8), DateKind::Unspecified};
  EXPECT_EQ(std::to_string(packDate(init, clock)), "637008192000000000");
  EXPECT_EQ(unpackDate(637'008'192'000'000'000, clock), init);

  const DateTime utc{ticksFromCivil(2020, 2, 29, 23, 59, 59), DateKind::Utc};
  const std::int64_t packed = packDate(utc, clock);
  // Kind Utc is 1, so shifting it by 62 sets bit 62 alone and the number stays positive.
  EXPECT_EQ(packed, utc.ticks | (std::int64_t{1} << 62));
  EXPECT_EQ(unpackDate(packed, clock), utc);
}

TEST(PackedDateTest, LocalDatePacksAsUtcInstantWithBit63) {
  const FixedClock plusTwo(0, 2 * kHour);
  const DateTime local{ticksFromCivil(2021, 6, 1, 12), DateKind::Local};
  const std::int64_t packed = packDate(local, plusTwo);
  EXPECT_LT(packed, 0);
  // 12:00 at +2 h is stored as 10:00 UTC, which the -5 h zone below reads as 05:00.
  EXPECT_EQ(packed, (local.ticks - 2 * kHour) | kLocalBit);
  EXPECT_EQ(unpackDate(packed, plusTwo), local);

  // Read in another zone: same instant, that zone's wall time.
  const FixedClock minusFive(0, -5 * kHour);
  EXPECT_EQ(unpackDate(packed, minusFive),
            (DateTime{ticksFromCivil(2021, 6, 1, 5), DateKind::Local}));
}

TEST(PackedDateTest, NegativePackedTextIsALocalDate) {
  // 2019-08-08 00:00 UTC with bit 63 set: 637008192000000000 - 2^63.
  const auto packed = parseDecimalInt64("-8586363844854775808");
  ASSERT_TRUE(packed.has_value());
  const FixedClock plusThree(0, 3 * kHour);
  EXPECT_EQ(unpackDate(*packed, plusThree),
            (DateTime{ticksFromCivil(2019, 8, 8, 3), DateKind::Local}));
}

TEST(PackedDateTest, LocalDateBeforeYearOneInUtcWrapsAndComesBack) {
  const FixedClock plusTwo(0, 2 * kHour);
  const DateTime local{ticksFromCivil(1, 1, 1, 1), DateKind::Local};  // UTC is an hour before 0
  const std::int64_t packed = packDate(local, plusTwo);
  // The instant is -1 h, so packing adds 2^62 to fit it into the tick bits. The result lies less
  // than a day below 2^62, which is how unpacking knows to subtract it again.
  EXPECT_EQ(packed, ((std::int64_t{1} << 62) - kHour) | kLocalBit);
  EXPECT_EQ(unpackDate(packed, plusTwo), local);
}

// Offset +1 h before `change`, +2 h from it on (a DST start).
struct StepClock : Clock {
  std::int64_t change = 0;
  // Packing and unpacking ask only for offsets, so the current time plays no part here.
  std::int64_t nowUtcTicks() const override { return 0; }
  std::int64_t utcOffsetTicks(std::int64_t utc) const override {
    return utc < change ? kHour : 2 * kHour;
  }
};

TEST(PackedDateTest, LocalOffsetIsTheOneOfTheUtcInstant) {
  StepClock clock;
  clock.change = ticksFromCivil(2021, 3, 28, 1);
  // 01:30 local is still +1 h (00:30 UTC), although 01:30 read as UTC lies past the change.
  const DateTime local{ticksFromCivil(2021, 3, 28, 1, 30), DateKind::Local};
  // The first guess reads 01:30 as UTC and gets +2 h. 01:30 less 2 h is 23:30 the day before,
  // where the offset is +1 h, so 00:30 UTC is stored.
  EXPECT_EQ(packDate(local, clock), ticksFromCivil(2021, 3, 28, 0, 30) | kLocalBit);
  EXPECT_EQ(unpackDate(packDate(local, clock), clock), local);
}

TEST(PackedDateTest, NowIsLocalWallTime) {
  const FixedClock clock(ticksFromCivil(2024, 5, 6, 22), 3 * kHour);
  EXPECT_EQ(nowLocal(clock), (DateTime{ticksFromCivil(2024, 5, 7, 1), DateKind::Local}));
}

TEST(PackedDateTest, DecimalParsingIsStrict) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> expected;
  };
  // The two numbers just outside the 64-bit range pass the digit check and fail only in the
  // conversion.
  const Case cases[] = {
      {"0", 0},
      {"-0", 0},
      {"637008192000000000", 637'008'192'000'000'000},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"--1", std::nullopt},
      {"+1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"12a", std::nullopt},
      {"0x10", std::nullopt},
      {"1.5", std::nullopt},
      {"1e5", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseDecimalInt64(c.text), c.expected) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace sky
