// A whole stage played by the autoplayer, headless at 60 Hz: how many times faster than real time,
// and what the busiest frame costs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "app/app.h"
#include "app/autoplay.h"
#include "level/level_event_delivery.h"
#include "level/level_state.h"
#include "platform/anim/animation_system.h"
#include "platform/anim/effects_system.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/headless.h"
#include "platform/core/random.h"
#include "platform/physics/physics_system.h"
#include "platform/ui/ui_system.h"

namespace sky {
namespace {

void BM_Stage1ByAutoplay(benchmark::State& state) {
  registerGame();
  double gameSeconds = 0, busiest = 0, startFrames = 0;
  int won = 0, runs = 0;
  for (auto _ : state) {
    setLevelState(std::make_shared<LevelState>());
    seedRandom(1);
    Engine engine;
    engine.addSystem(std::make_unique<PhysicsSystem>());
    engine.addSystem(std::make_unique<UISystem>());
    engine.addSystem(std::make_unique<AnimationSystem>());
    engine.addSystem(std::make_unique<EffectsSystem>());
    engine.addSystem(std::make_unique<AudioSystem>());
    engine.addSystem(std::make_unique<LevelEventDelivery>());
    engine.loadScene("Stage1");
    HeadlessDriver driver(engine);
    Autoplayer player(engine);
    int frames = 0;
    // Until the win's payout has flown (stage number advanced and a few seconds more), or a cap.
    int afterWin = -1;
    while (frames < 9000 && afterWin != 0) {
      player.beforeFrame(driver);
      auto t0 = std::chrono::steady_clock::now();
      driver.run(1);
      double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      // The first frames start the scene (start steps, the weapon's template); play comes after.
      if (frames >= 2)
        busiest = std::max(busiest, spent);
      else
        startFrames = std::max(startFrames, spent);
      ++frames;
      if (afterWin < 0 && levelState().stageNumber() == 2) afterWin = 300;
      if (afterWin > 0) --afterWin;
    }
    won += levelState().stageNumber() == 2;
    ++runs;
    gameSeconds += frames / 60.0;
  }
  state.counters["game_s_per_run"] = gameSeconds / runs;
  state.counters["x_real_time"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
  state.counters["busiest_frame_ms"] = busiest * 1000;
  state.counters["busiest_share_120Hz_%"] = busiest / (1.0 / 120) * 100;
  state.counters["start_frame_ms"] = startFrames * 1000;
  state.counters["won"] = static_cast<double>(won) / runs;
}
BENCHMARK(BM_Stage1ByAutoplay)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace sky
