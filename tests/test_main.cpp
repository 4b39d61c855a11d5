// The suite's entry point: the game's sprites and clips are known to the engine in every test,
// as they are in the game.
#include <gtest/gtest.h>

#include "content/register.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  sky::content::registerContent();
  return RUN_ALL_TESTS();
}
