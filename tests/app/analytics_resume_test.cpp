// App activations on the real game: the social SDK stand-in records every call in the service
// log; each resume of the application activates once, whichever scene is up, and the SDK is
// initialised once per launch.
#include <fstream>
#include <nlohmann/json.hpp>

#include "game_fixture.h"
#include "platform/services/service_log.h"

namespace sky {
namespace {

class AnalyticsResume : public testing::GameFixture {
 protected:
  int calls(const std::string& name) {
    int n = 0;
    std::ifstream in(serviceLogPath());
    for (std::string line; std::getline(in, line);) {
      auto j = nlohmann::json::parse(line);
      if (j.value("service", "") == "social" && j.value("call", "") == name) ++n;
    }
    return n;
  }
  /// The application goes to the background and comes back; the activations that sent.
  int activationsOfOneResume() {
    const int before = calls("activateApp");
    engine.setPaused(true);
    engine.setPaused(false);
    return calls("activateApp") - before;
  }
  bool waitForScene(const std::string& scene) {
    return runUntil([&] { return engine.activeSceneName() == scene; }, 2);
  }
};

TEST_F(AnalyticsResume, EveryResumeActivatesOnceInAnySceneAndTheSdkStartsOnce) {
  launch("FirstScene");
  driver.run(2);  // the SDK's initialisation completes and activates
  EXPECT_EQ(calls("init"), 1);
  EXPECT_EQ(calls("activateApp"), 1);
  EXPECT_EQ(activationsOfOneResume(), 1) << "in the menu";

  tapOn("PlayButton");
  ASSERT_TRUE(waitForScene("Stage1"));
  driver.run(2);
  EXPECT_EQ(activationsOfOneResume(), 1) << "during a stage";

  controller()->BackButton();
  ASSERT_TRUE(waitForScene("FirstScene"));
  driver.run(2);
  EXPECT_EQ(activationsOfOneResume(), 1) << "in the menu visited again";
  EXPECT_EQ(calls("init"), 1) << "the SDK starts once per launch";
}

TEST_F(AnalyticsResume, AStageOpenedDirectlyStartsTheSdkAndActivatesAtResume) {
  launch("Stage4");
  driver.run(2);
  EXPECT_EQ(calls("init"), 1);
  EXPECT_EQ(calls("activateApp"), 1);
  EXPECT_EQ(activationsOfOneResume(), 1);
}

}  // namespace
}  // namespace sky
