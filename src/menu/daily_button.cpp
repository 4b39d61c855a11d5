#include "menu/daily_button.h"

#include "level/level_state.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "profile/shared_variables.h"
#include "stage/daily_records.h"
#include "stage/daily_stage.h"
#include "stage/game_manager.h"

namespace sky {

namespace {
DailyDate utcDate(std::int64_t ticks) {
  const long long days = (ticks - kUnixEpochTicks) / kTicksPerDay;
  // Civil from days (integer arithmetic only).
  const long long z = days + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}
}  // namespace

void DailyButton::load() {
  const DailyDate date = utcDate(clock().nowUtcTicks());
  today_ = formatDailyDate(date);
  if (UIText* t = bestText.get()) {
    const auto best = dailyBest(today_);
    t->text = best ? "Best today: " + std::to_string(*best) : "Today's stage";
  }
}

void DailyButton::Play() {
  if (leaving_) return;
  const auto date = parseDailyDate(today_);
  if (!date) return;
  leaving_ = true;
  levelState().dailyOpened(dailyStageNumber(*date));
  startSequence("Open", Open(dailySceneName(*date)));
}

Sequence DailyButton::Open(std::string scene) {
  auto load = engine().loadSceneAsync(scene);
  while (!load->done && !load->failed) co_await nextFrame();
  leaving_ = false;
}

void DailyButton::describe(Schema<DailyButton>& s) {
  s.field("bestText", &DailyButton::bestText).op("Play", &DailyButton::Play);
}

}  // namespace sky
