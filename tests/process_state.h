#pragma once
// Every test starts from the process-start state and leaves it behind: the asset and data
// folders, stored preferences, ads, clock, audio backend and pause, log sink and quiet flag,
// profile, the services' instances and the random seed; the session's level state is let go
// (a test builds its own, see level_fixture.h). Installed once by the suite's main,
// so a whole suite can run in one process in any order.
#include <gtest/gtest.h>

#include <filesystem>

namespace sky::testing {

/// Puts every process-wide service and the profile back to its process-start value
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
