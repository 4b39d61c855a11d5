// Runs recorded once and kept: each replay is played headless from a fresh data folder and must
// end in exactly the state, stored preferences, profile file and service calls it ended in when
// it was recorded. A change inside the game that alters any throw, hit, coin or stored value shows
// here, naming the run and the frame count.
//
// The runs (tests/replays/record.sh says how each was made): Stage1 won; a pigeon stage won;
// a stage of big bats won; the menu to Stage8 by a skilled player, with rage stretches, one of
// them carried into the next stage; a casual player's loss, coin loss and restart from the menu;
// a failed stage that takes the continue video, fails again and restarts.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "app/app.h"
#include "platform/testing/temp_dir.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kReplays = fs::path(SKY_SOURCE_DIR) / "tests" / "replays";

struct RecordedRun {
  const char* replay;  ///< file in tests/replays, without ".replay"
  int frames;          ///< frames played before the state is taken
};

// Several moments of the long runs: in rage, rage carried over a scene change, the end.
const RecordedRun kRuns[] = {
    {"stage1_won", 1288},
    {"stage3_pigeon_won", 1512},
    {"stage10_big_bats_won", 1800},
    {"menu_to_stage8_skilled", 1950},
    {"menu_to_stage8_skilled", 10350},
    {"menu_to_stage8_skilled", 12000},
    {"casual_loss_and_restart", 6300},
    {"casual_loss_and_restart", 9000},
    {"stage12_continue_then_lost", 1500},
    {"stage12_continue_then_lost", 2700},
    {"stage12_continue_then_lost", 3000},
};

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

/// Every stored preference but the moment of the daily reset (the wall clock's, not the game's).
json storedPreferences(const fs::path& file) {
  json prefs = json::object();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return "cannot open " + file.string();
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs ORDER BY key", -1, &st, nullptr) ==
      SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      const unsigned char* value = sqlite3_column_text(st, 1);
      if (key != "oldDateTime") prefs[key] = value ? reinterpret_cast<const char*>(value) : "";
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return prefs;
}

/// What a run leaves behind: its state dump, the stored preferences, the files of the data
/// folder (the profile file in full) and the calls made to the outside services.
json playRecorded(const RecordedRun& run) {
  testing::TempDir data;
  const fs::path replay = kReplays / (std::string(run.replay) + ".replay");
  std::vector<std::string> args = {
      "--headless", "--replay",           replay.string(), "--frames", std::to_string(run.frames),
      "--data-dir", data.path().string(), "--dump-state",  "--quiet"};
  ::testing::internal::CaptureStdout();
  const int code = runApp(args);
  const std::string out = ::testing::internal::GetCapturedStdout();
  json result;
  result["exit"] = code;
  const auto start = out.rfind('\n', out.find_last_not_of('\n'));
  json state = json::parse(out.substr(start == std::string::npos ? 0 : start + 1), nullptr, false);
  if (state.is_object()) state.erase("oldDateTime");
  result["state"] = state;
  result["prefs"] = storedPreferences(data / "prefs.sqlite3");
  std::set<std::string> files;
  // The store's side files come and go with its connection; the store itself is compared above.
  for (const auto& entry : fs::directory_iterator(data.path())) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with("-wal") && !name.ends_with("-shm")) files.insert(name);
  }
  result["files"] = files;
  if (fs::exists(data / "playerInfo.dat"))
    result["playerInfo"] = hex(readAll(data / "playerInfo.dat"));
  json services = json::array();
  std::istringstream log(readAll(data / "services.log.jsonl"));
  for (std::string line; std::getline(log, line);)
    if (!line.empty()) services.push_back(json::parse(line, nullptr, false));
  result["services"] = services;
  return result;
}

fs::path expectationFile(const RecordedRun& run) {
  return kReplays / (std::string(run.replay) + "." + std::to_string(run.frames) + ".json");
}

// SKYBLADE_WRITE_RECORDED_STATES=1 writes the expectations instead (tests/replays/record.sh):
// only for a change meant to alter play, never to make this test pass.
TEST(RecordedRunsTest, EveryRecordedRunEndsAsItDidWhenRecorded) {
  const bool write = std::getenv("SKYBLADE_WRITE_RECORDED_STATES") != nullptr;
  for (const RecordedRun& run : kRuns) {
    SCOPED_TRACE(std::string(run.replay) + " after " + std::to_string(run.frames) + " frames");
    const json actual = playRecorded(run);
    if (write) {
      std::ofstream(expectationFile(run)) << actual.dump(1) << '\n';
      continue;
    }
    const std::string stored = readAll(expectationFile(run));
    ASSERT_FALSE(stored.empty()) << "no expectation " << expectationFile(run);
    const json expected = json::parse(stored);
    EXPECT_EQ(actual["exit"], 0);
    // Field by field first, so a failure names what moved.
    for (const char* part : {"state", "prefs", "files", "services"}) {
      if (!actual[part].is_object()) {
        EXPECT_EQ(actual[part], expected[part]) << part;
        continue;
      }
      for (const auto& [key, value] : expected[part].items())
        EXPECT_EQ(actual[part].value(key, json()), value) << part << "." << key;
      // The dump may gain fields (a later feature's, such as the settings in force); every
      // stored value and file must stay as recorded.
      // The stored run (kept since these were recorded) is the only store that may be new.
      if (std::string(part) != "state") {
        for (const auto& [key, value] : actual[part].items())
          EXPECT_TRUE(expected[part].contains(key) ||
                      (std::string(part) == "prefs" && key.starts_with("savedRun")))
              << part << " has another field " << key;
      }
    }
    EXPECT_EQ(actual.value("playerInfo", json()), expected.value("playerInfo", json()));
  }
}

// The expectations are not trivially met: the runs differ from each other, win, lose, continue
// and rage, so a game that ignored its input could not pass.
TEST(RecordedRunsTest, TheRecordedRunsCoverWinsLossesTheContinueAndRage) {
  bool won = false, lost = false, continued = false, inRage = false, pigeons = false;
  std::set<int> scores;
  for (const RecordedRun& run : kRuns) {
    const json expected = json::parse(readAll(expectationFile(run)), nullptr, false);
    ASSERT_TRUE(expected.is_object()) << expectationFile(run);
    const json& s = expected["state"];
    scores.insert(s["currentScore"].get<int>());
    if (s.contains("stage")) {
      won = won || s["stage"]["stageWon"].get<bool>();
      lost = lost || s["stage"]["runLost"].get<bool>();
    }
    continued = continued || s["gotChance"].get<bool>();
    inRage = inRage || s["onFire"].get<bool>();
    pigeons = pigeons || s["bestStage"].get<int>() >= 4;  // pigeons fly from Stage3 on
  }
  EXPECT_TRUE(won);
  EXPECT_TRUE(lost);
  EXPECT_TRUE(continued);
  EXPECT_TRUE(inRage);
  EXPECT_TRUE(pigeons);
  EXPECT_GE(scores.size(), 6u);
}

}  // namespace
}  // namespace sky
