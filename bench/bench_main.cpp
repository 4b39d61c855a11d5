// The benchmarks' entry point: the game's sprites and clips are registered, as in the game.
#include <benchmark/benchmark.h>

#include "content/register.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  sky::content::registerContent();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
