// The suite's entry point: the game's sprites and clips are known to the engine in every test,
// as they are in the game, every component and behaviour is registered, and each test starts
// from and leaves the process-start state (so the suite also runs in one process, shuffled).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/app.h"
#include "content/register.h"
#include "process_state.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The player's own settings file must not steer the tests: this process gets its own folder.
  const std::filesystem::path config =
      std::filesystem::temp_directory_path() / ("skyblade-config-" + std::to_string(::getpid()));
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  // Windowed runs of the game open SDL's dummy video and sound drivers, whoever starts the
  // suite (ctest's per-test environment holds only the first of the two it is given).
  ::setenv("SDL_VIDEODRIVER", "dummy", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  sky::content::registerContent();
  sky::registerGame();
  ::testing::UnitTest::GetInstance()->listeners().Append(new sky::testing::ProcessStateGuard);
  const int failed = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(config, ec);
  return failed;
}
