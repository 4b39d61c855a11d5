// The game's side of the social-network SDK: activation after initialisation and at resume, and
// one level event per stage start.
#include "services/analytics.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/headless.h"
#include "platform/data/data_dir.h"
#include "platform/services/service_log.h"
#include "platform/services/social_sdk.h"
#include "platform/testing/temp_dir.h"

namespace sky {
namespace {

class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override { setPersistentDataPath(dir.path()); }
  // The calls the SDK received, in order.
  std::vector<std::string> calls() {
    std::vector<std::string> out;
    std::ifstream in(serviceLogPath());
    for (std::string line; std::getline(in, line);) {
      auto j = nlohmann::json::parse(line);
      if (j.value("service", "") == "social") out.push_back(j.value("call", ""));
    }
    return out;
  }
  void pump() { socialSdk().pumpFrame(); }
  sky::testing::TempDir dir;
  Engine engine;
};

TEST_F(AnalyticsTest, ActivatesOnceInitialisedAndAgainAtEachResume) {
  engine.loadSceneFromJson(
      "A", R"({"objects": [{"name": "Analytics", "components": [{"type": "Analytics"}]}]})");
  auto* a = engine.findObjectOfType<Analytics>();
  ASSERT_NE(a, nullptr);
  a->onPause(false);  // before the initialisation completed: no activation
  auto before = calls();
  EXPECT_EQ(std::count(before.begin(), before.end(), "activateApp"), 0);
  pump();            // completes, and the callback activates
  a->onPause(true);  // pausing sends nothing
  a->onPause(false);
  auto after = calls();
  EXPECT_EQ(std::count(after.begin(), after.end(), "activateApp"), 2);
}

TEST_F(AnalyticsTest, LogsTheLevelEventWithItsText) {
  Analytics::LogAchievedLevelEvent("Stage:12");
  std::ifstream in(serviceLogPath());
  std::string line, last;
  while (std::getline(in, line)) last = line;
  auto j = nlohmann::json::parse(last);
  EXPECT_EQ(j.value("call", ""), "logAppEvent");
  EXPECT_NE(last.find("fb_mobile_level_achieved"), std::string::npos);
  EXPECT_NE(last.find("Stage:12"), std::string::npos);
}

}  // namespace
}  // namespace sky
