#include "profile/time_check.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/log_capture.h"
#include "profile/pref_keys.h"

namespace sky {
namespace {

constexpr std::int64_t kHour = 3'600 * kTicksPerSecond;

// A store whose counters show videos watched, and a clock in a zone two hours east of UTC.
class TimeCheckTest : public ::testing::Test {
 protected:
  TimeCheckTest() : clock_(ticksFromCivil(2024, 3, 10, 18), 2 * kHour) {
    prefs_->setInt(pref_keys::kMaxRewardedAd, 6);
    prefs_->setInt(pref_keys::kMaxSaveAd, 4);
  }
  // Stores `last` as the moment of the last reset, as a reset would have.
  void lastResetAt(DateTime last) {
    prefs_->setString(pref_keys::kOldDateTime, std::to_string(packDate(last, clock_)));
  }
  bool countersWereReset() const {
    return prefs_->getInt(pref_keys::kMaxRewardedAd, -1) == 0 &&
           prefs_->getInt(pref_keys::kMaxSaveAd, -1) == 0;
  }
  bool countersUntouched() const {
    return prefs_->getInt(pref_keys::kMaxRewardedAd, -1) == 6 &&
           prefs_->getInt(pref_keys::kMaxSaveAd, -1) == 4;
  }

  std::unique_ptr<Prefs> prefs_ = Prefs::inMemory();
  FixedClock clock_;
  DateTime oldDateTime_;
};

TEST_F(TimeCheckTest, FirstLaunchResetsAndStoresNow) {
  runTimeCheck(*prefs_, clock_, oldDateTime_);
  EXPECT_TRUE(countersWereReset());
  const DateTime now = nowLocal(clock_);
  EXPECT_EQ(oldDateTime_, now);
  const std::string stored = prefs_->getString(pref_keys::kOldDateTime, "");
  EXPECT_EQ(stored, std::to_string(packDate(now, clock_)));
  EXPECT_EQ(stored.front(), '-');  // a local date
}

TEST_F(TimeCheckTest, ResetOnlyWhenMoreThanADayHasPassed) {
  const DateTime now = nowLocal(clock_);
  struct Case {
    const char* name;
    std::int64_t lastResetBeforeNow;
    bool reset;
  };
  const Case cases[] = {
      {"an hour ago", kHour, false},
      {"exactly one day", kTicksPerDay, false},
      {"one day and one tick", kTicksPerDay + 1, true},
      {"clock set back before the last reset", -3 * kTicksPerDay, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prefs_->setInt(pref_keys::kMaxRewardedAd, 6);
    prefs_->setInt(pref_keys::kMaxSaveAd, 4);
    const DateTime last{now.ticks - c.lastResetBeforeNow, DateKind::Local};
    lastResetAt(last);
    const std::string storedBefore = prefs_->getString(pref_keys::kOldDateTime, "");

    runTimeCheck(*prefs_, clock_, oldDateTime_);
    if (c.reset) {
      EXPECT_TRUE(countersWereReset());
      EXPECT_EQ(oldDateTime_, now);
      EXPECT_EQ(prefs_->getString(pref_keys::kOldDateTime, ""),
                std::to_string(packDate(now, clock_)));
    } else {
      EXPECT_TRUE(countersUntouched());
      EXPECT_EQ(oldDateTime_, last);
      EXPECT_EQ(prefs_->getString(pref_keys::kOldDateTime, ""), storedBefore);
    }
  }
}

TEST_F(TimeCheckTest, WindowFollowsTheInstantAcrossAZoneChange) {
  // Reset 20 hours ago at -10 h; the player flew to +12 h. Wall times differ by 42 hours, but
  // the window counts real time: no reset.
  clock_.offset = -10 * kHour;
  lastResetAt({nowLocal(clock_).ticks - 20 * kHour, DateKind::Local});
  clock_.offset = 12 * kHour;
  runTimeCheck(*prefs_, clock_, oldDateTime_);
  EXPECT_TRUE(countersUntouched());
}

TEST_F(TimeCheckTest, TextThatIsNoNumberCountsAsAbsent) {
  for (const char* text : {"yesterday", "", "12 34", "99999999999999999999"}) {
    SCOPED_TRACE(text);
    prefs_->setInt(pref_keys::kMaxRewardedAd, 6);
    prefs_->setString(pref_keys::kOldDateTime, text);
    testing::LogCapture log;
    runTimeCheck(*prefs_, clock_, oldDateTime_);
    EXPECT_EQ(prefs_->getInt(pref_keys::kMaxRewardedAd, -1), 0);
    EXPECT_EQ(oldDateTime_, nowLocal(clock_));
    EXPECT_EQ(log.count(LogLevel::Warning, {"oldDateTime", "not a decimal number"}), 1)
        << log.dump();
  }
}

TEST_F(TimeCheckTest, DefaultMomentIsTheInitialDate) {
  // With the clock just after the initial date, the default is what keeps the counters.
  clock_ = FixedClock(ticksFromCivil(2019, 8, 8, 12), 0);
  runTimeCheck(*prefs_, clock_, oldDateTime_);
  EXPECT_EQ(oldDateTime_, kInitDateTime);
  EXPECT_TRUE(countersUntouched());
}

}  // namespace
}  // namespace sky
