#include "app/daily_replay_export.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "app/replay.h"
#include "platform/data/prefs.h"
#include "stage/daily_records.h"
#include "stage/daily_stage.h"

namespace sky {

bool exportDailyReplay(const std::string& date, const std::string& file, std::string& message) {
  auto text = dailyReplayText(date, message);
  if (!text) return false;
  const std::string where = prefs().file().string() + ": field '" + dailyReplayKey(date) + "'";
  std::string error;
  const auto replay = parseRecording(*text, error, where);
  if (!replay) {
    message = "the kept replay is damaged and is not exported: " + error;
    return false;
  }
  const auto day = parseDailyDate(date);
  if (!replay->claims || !day || replay->scene != dailySceneName(*day)) {
    message = where + " is not a replay of the daily stage of " + date + "; not exported";
    return false;
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << *text;
  out.close();
  if (!out) {
    message = "cannot write " + file + ": " + std::strerror(errno);
    return false;
  }
  message = "wrote the replay of the best daily attempt of " + date + " (score " +
            std::to_string(replay->claims->score) + ") to " + file;
  return true;
}

}  // namespace sky
