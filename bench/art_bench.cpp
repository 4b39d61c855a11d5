// Cost of generating the game's art and sound, which is done lazily on first use.
#include <benchmark/benchmark.h>

#include "content/art/sprites.h"
#include "content/sound/synth.h"

namespace {

void BM_DrawAllSprites(benchmark::State& state) {
  for (auto _ : state)
    for (const auto& info : sky::art::spriteCatalog())
      benchmark::DoNotOptimize(sky::art::drawSprite(info.name));
}
BENCHMARK(BM_DrawAllSprites)->Unit(benchmark::kMillisecond);

void BM_DrawStageSet(benchmark::State& state) {
  // What a stage needs at its start: one background set and the flying targets.
  // (the set's sky and mountains as the one picture a stage shows).
  const char* names[] = {"bg_set_0",  "bat_fly_0",    "bat_fly_1", "bat_fly_2",
                         "bat_fly_3", "weapon_knife", "coin",      "ui_knife_icon"};
  for (auto _ : state)
    for (const char* n : names) benchmark::DoNotOptimize(sky::art::drawSprite(n));
}
BENCHMARK(BM_DrawStageSet)->Unit(benchmark::kMillisecond);

void BM_DrawSprite(benchmark::State& state, const char* name) {
  for (auto _ : state) benchmark::DoNotOptimize(sky::art::drawSprite(name));
}
BENCHMARK_CAPTURE(BM_DrawSprite, bat, "bat_fly_0")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DrawSprite, bigbat, "bigbat_fly_0")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DrawSprite, sky, "bg_back_2")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawSprite, mountains, "bg_mount_1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawSprite, menu, "menu_background")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawSprite, title, "ui_title")->Unit(benchmark::kMillisecond);

void BM_SynthAllClips(benchmark::State& state) {
  for (auto _ : state)
    for (const auto& name : sky::sound::clipCatalog())
      benchmark::DoNotOptimize(sky::sound::synthClip(name));
}
BENCHMARK(BM_SynthAllClips)->Unit(benchmark::kMillisecond);

}  // namespace
