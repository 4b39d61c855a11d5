// The service stand-ins: what each records, read back from the log as a player's run leaves it.
#include "platform/services/service_log.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/data/data_dir.h"
#include "platform/services/analytics_service.h"
#include "platform/services/social_sdk.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/temp_dir.h"

namespace sky {
namespace {

using nlohmann::json;

// Points the process-wide data path at a fresh folder for each test, so the log starts empty.
// Member order matters: previous_ reads the old path before the constructor body replaces it, and
// the destructor body restores it before dir_ deletes the folder.
class ServiceLogTest : public ::testing::Test {
 protected:
  ServiceLogTest() : previous_(persistentDataPath()) { setPersistentDataPath(dir_.path()); }
  ~ServiceLogTest() override { setPersistentDataPath(previous_); }

  // A malformed line makes json::parse throw and fails the test; parseAll counts such lines
  // instead. A missing file gives an empty list.
  std::vector<json> lines() const {
    std::vector<json> out;
    std::ifstream in(dir_ / "services.log.jsonl");
    for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
    return out;
  }
  std::vector<std::string> calls() const {
    std::vector<std::string> out;
    for (const auto& l : lines()) out.push_back(l.at("call").get<std::string>());
    return out;
  }

  testing::TempDir dir_;
  std::filesystem::path previous_;
};

// Every line of both files parses, whatever was written and however the last run ended.
std::vector<json> parseAll(const std::filesystem::path& file, int& bad) {
  std::vector<json> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    auto j = json::parse(line, nullptr, false);
    if (j.is_discarded()) {
      ++bad;
    } else {
      out.push_back(j);
    }
  }
  return out;
}

// A FIFO under the log's name: far more than its buffer is logged, and nothing waits.
TEST_F(ServiceLogTest, AFifoInPlaceOfTheLogNeverBlocksTheCaller) {
  const auto fifo = dir_ / "services.log.jsonl";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  testing::LogCapture log;
  const std::string payload(1000, 'x');
  for (int i = 0; i < 500; ++i) recordServiceCall({{"call", "test"}, {"payload", payload}});
  EXPECT_EQ(log.count(LogLevel::Warning, {fifo.string(), "is not a regular file"}), 1)
      << log.dump();
  EXPECT_EQ(log.lines().size(), 1u) << log.dump();
}

// In compact form an entry with a three-digit n takes 27 bytes with its newline, so 500 entries
// come to about 13,390 bytes, enough to pass the 4096 limit three times.
TEST_F(ServiceLogTest, TheLogStaysOpenIsBoundedAndRotatesToOneOldFile) {
  setServiceLogLimit(4096);
  const int opensBefore = serviceLogOpenCount();
  for (int i = 0; i < 500; ++i) recordServiceCall({{"service", "test"}, {"n", i}});
  // Put back before the checks, because a failing ASSERT returns early and would leave the small
  // limit to later tests.
  setServiceLogLimit(kServiceLogDefaultLimit);
  // Opened once, and once more per rotation: about 13 KB of lines make three or four.
  EXPECT_GE(serviceLogOpenCount() - opensBefore, 3);
  EXPECT_LE(serviceLogOpenCount() - opensBefore, 6);
  const auto file = dir_ / "services.log.jsonl";
  auto old = file;
  // += appends to the file name without a separator, giving services.log.jsonl.1.
  old += ".1";
  // Holds only if rotation comes before the write that would cross the limit, not after it.
  EXPECT_LE(std::filesystem::file_size(file), 4096u);
  EXPECT_LE(std::filesystem::file_size(old), 4096u);
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
    files += e.is_regular_file();
  // Several rotations still leave two files, so each must replace the old file, not add another.
  EXPECT_EQ(files, 2);
  int bad = 0;
  auto older = parseAll(old, bad);
  auto newer = parseAll(file, bad);
  EXPECT_EQ(bad, 0);
  ASSERT_FALSE(newer.empty());
  EXPECT_EQ(newer.back()["n"], 499);
  // The two files hold the latest events, in order, without a gap.
  EXPECT_EQ(older.back()["n"].get<int>() + 1, newer.front()["n"].get<int>());
}

TEST_F(ServiceLogTest, ATornLastLineIsCutOffWhenTheLogIsOpened) {
  // The temporary stream closes at the end of this statement, so the torn text is on disk before
  // the log opens the file.
  std::ofstream(dir_ / "services.log.jsonl") << R"({"service":"a"})"
                                             << "\n"
                                             << R"({"serv)";
  setPersistentDataPath(dir_ / "elsewhere");  // the open log lets go of this folder
  std::filesystem::create_directories(dir_ / "elsewhere");
  recordServiceCall({{"service", "elsewhere"}});
  // Coming back makes the next record reopen the file, which is when the torn tail is cut.
  // Otherwise "b" would be glued to the fragment and the joined line would not parse.
  setPersistentDataPath(dir_.path());
  recordServiceCall({{"service", "b"}});
  int bad = 0;
  const auto entries = parseAll(dir_ / "services.log.jsonl", bad);
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(entries, (std::vector<json>{{{"service", "a"}}, {{"service", "b"}}}));
}

TEST_F(ServiceLogTest, AKillWhileLoggingLeavesOnlyWholeLines) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    setServiceLogLimit(64 * 1024);
    for (int i = 0;; ++i) {
      recordServiceCall({{"service", "test"}, {"n", i}, {"pad", std::string(i % 300, 'x')}});
      if (write(fds[1], &i, sizeof i) != sizeof i) _exit(1);
    }
  }
  close(fds[1]);
  int last = -1;
  while (last < 2000 && read(fds[0], &last, sizeof last) == sizeof last) {
  }
  kill(child, SIGKILL);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  // The kill may land inside a write and tear the last line; the next start's open cuts it off.
  recordServiceCall({{"service", "next start"}});
  int bad = 0;
  auto old = dir_ / "services.log.jsonl";
  old += ".1";
  const auto older = parseAll(old, bad);
  const auto newer = parseAll(dir_ / "services.log.jsonl", bad);
  EXPECT_EQ(bad, 0);
  ASSERT_FALSE(newer.empty());
  EXPECT_EQ(newer.back()["service"], "next start");
  // The kill may come just after a rotation, with the child's newest lines all in the old file.
  int latest = -1;
  for (const auto* file : {&older, &newer}) {
    for (const auto& e : *file) latest = std::max(latest, e.value("n", -1));
  }
  EXPECT_GE(latest, 2000);
  EXPECT_FALSE(older.empty());
}

TEST_F(ServiceLogTest, AnalyticsInitIsRecordedEachTime) {
  EXPECT_EQ(serviceLogPath(), dir_ / "services.log.jsonl");
  analyticsServiceInitialize();
  analyticsServiceInitialize();
  const json expected = {{"service", "analytics"}, {"call", "initialize"}};
  // Whole objects are compared, so an extra field would fail too.
  EXPECT_EQ(lines(), (std::vector<json>{expected, expected}));
}

// Each callback adds a different amount (1, 10, 100, 1000), so the final sum shows which ones ran:
// 1 means the first alone.
TEST_F(ServiceLogTest, SocialInitCompletesOnTheNextFrameOnlyOnce) {
  SocialSdk sdk;
  int completions = 0;
  bool initializedInCallback = false;
  sdk.init([&] {
    ++completions;
    initializedInCallback = sdk.isInitialized();
    sdk.activateApp();
    sdk.init([&] { completions += 100; });  // from inside the callback: ignored too
  });
  EXPECT_FALSE(sdk.isInitialized());
  EXPECT_EQ(completions, 0);
  sdk.init([&] { completions += 10; });  // before completion: ignored

  sdk.pumpFrame();
  EXPECT_TRUE(sdk.isInitialized());
  EXPECT_TRUE(initializedInCallback);
  sdk.init([&] { completions += 1000; });  // after completion: ignored
  sdk.pumpFrame();
  sdk.pumpFrame();
  EXPECT_EQ(completions, 1);

  // The fourth and fifth entries come from inside the callback, after initComplete, and the last
  // from the init that follows the pump.
  EXPECT_EQ(calls(), (std::vector<std::string>{"init", "init", "initComplete", "activateApp",
                                               "init", "init"}));
  const auto l = lines();
  EXPECT_EQ(l[0].at("frame"), 0);
  EXPECT_EQ(l[0].at("args").at("repeat"), false);
  EXPECT_EQ(l[1].at("args").at("repeat"), true);
  EXPECT_EQ(l[2].at("frame"), 1);
  EXPECT_EQ(l[3].at("initialized"), true);
  for (const auto& line : l) EXPECT_EQ(line.at("service"), "social");
}

TEST_F(ServiceLogTest, SocialCallsCarryTheirArgumentsAndFrame) {
  SocialSdk sdk;
  sdk.activateApp();  // before init: still recorded, marked as not initialised
  sdk.pumpFrame();
  // Frames count without an init too, which is why the events below carry frame 2.
  sdk.pumpFrame();  // no init yet: nothing completes
  EXPECT_FALSE(sdk.isInitialized());
  sdk.logAppEvent(std::string(kEventNameAchievedLevel), std::nullopt,
                  {{std::string(kParamLevel), "Stage:12"}});
  sdk.logAppEvent("purchase", 2.5, {});

  const auto l = lines();
  // ASSERT, because the indexing below needs three entries.
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0].at("call"), "activateApp");
  EXPECT_EQ(l[0].at("initialized"), false);
  EXPECT_EQ(l[1].at("frame"), 2);
  EXPECT_EQ(l[1].at("args"), (json{{"name", "fb_mobile_level_achieved"},
                                   {"valueToSum", nullptr},
                                   {"params", {{"fb_level", "Stage:12"}}}}));
  EXPECT_EQ(l[2].at("args").at("valueToSum"), 2.5);
  EXPECT_EQ(l[2].at("args").at("params"), json::object());
}

TEST_F(ServiceLogTest, ProcessSdkCanBeReset) {
  // An empty callback is allowed: the pump tests it before calling.
  socialSdk().init(nullptr);
  socialSdk().pumpFrame();
  EXPECT_TRUE(socialSdk().isInitialized());
  resetSocialSdk();
  EXPECT_FALSE(socialSdk().isInitialized());
  EXPECT_EQ(socialSdk().frame(), 0);
}

}  // namespace
}  // namespace sky
