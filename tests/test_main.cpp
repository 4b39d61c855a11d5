// The suite's entry point: the game's sprites and clips are known to the engine in every test,
// as they are in the game, every component and behaviour is registered, and each test starts
// from and leaves the process-start state (so the suite also runs in one process, shuffled).
#include <gtest/gtest.h>

#include "app/app.h"
#include "content/register.h"
#include "process_state.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  sky::content::registerContent();
  sky::registerGame();
  ::testing::UnitTest::GetInstance()->listeners().Append(new sky::testing::ProcessStateGuard);
  return RUN_ALL_TESTS();
}
