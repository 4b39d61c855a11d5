// The service stand-ins: what each records, read back from the log as a player's run leaves it.
#include "platform/services/service_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/services/analytics_service.h"
#include "platform/data/data_dir.h"
#include "platform/services/social_sdk.h"
#include "platform/testing/temp_dir.h"

namespace sky {
namespace {

using nlohmann::json;

class ServiceLogTest : public ::testing::Test {
 protected:
  ServiceLogTest() : previous_(persistentDataPath()) { setPersistentDataPath(dir_.path()); }
  ~ServiceLogTest() override { setPersistentDataPath(previous_); }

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

TEST_F(ServiceLogTest, AnalyticsInitIsRecordedEachTime) {
  EXPECT_EQ(serviceLogPath(), dir_ / "services.log.jsonl");
  analyticsServiceInitialize();
  analyticsServiceInitialize();
  const json expected = {{"service", "analytics"}, {"call", "initialize"}};
  EXPECT_EQ(lines(), (std::vector<json>{expected, expected}));
}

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
  sdk.pumpFrame();  // no init yet: nothing completes
  EXPECT_FALSE(sdk.isInitialized());
  sdk.logAppEvent(std::string(kEventNameAchievedLevel), std::nullopt,
                  {{std::string(kParamLevel), "Stage:12"}});
  sdk.logAppEvent("purchase", 2.5, {});

  const auto l = lines();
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
  socialSdk().init(nullptr);
  socialSdk().pumpFrame();
  EXPECT_TRUE(socialSdk().isInitialized());
  resetSocialSdk();
  EXPECT_FALSE(socialSdk().isInitialized());
  EXPECT_EQ(socialSdk().frame(), 0);
}

}  // namespace
}  // namespace sky
