#pragma once
// Every test starts from the process-start state of the engine's services and leaves it behind:
// the asset and data folders, stored preferences, ads, clock, audio backend and pause, log sink
// and quiet flag, language, vibration, the social SDK and the random seed. The game's own state
// (profile, level state, settings) is the session's: a test builds what its case needs (see
// level_fixture.h, game_fixture.h). Installed once by the suite's main, so a whole suite can
// run in one process in any order.
#include <gtest/gtest.h>

#include <filesystem>

namespace sky::testing {

/// Puts every engine service back to its process-start value
/// (folders aside: those are restored to what they were before the test).
void resetProcessState();

class ProcessStateGuard : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override;
  void OnTestEnd(const ::testing::TestInfo&) override;

 private:
  std::filesystem::path assets_, data_;
};

}  // namespace sky::testing
