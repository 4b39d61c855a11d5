// Engine costs: a busy frame, sequences, templates, and a write-through preference.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "platform/core/engine.h"
#include "platform/core/headless.h"
#include "platform/core/platform.h"
#include "platform/data/prefs.h"
#include "platform/data/registry.h"

namespace sky {
namespace {

class Busy : public Behaviour {
 public:
  float acc = 0;
  void update() override { acc += deltaTime(); }
  Sequence Wait() {
    for (;;) co_await waitSeconds(0.5);
  }
  Sequence Short() { co_await nextFrame(); }
  static void describe(Schema<Busy>& s) { s.field("acc", &Busy::acc); }
};

void registerBench() {
  registerPlatformComponents();
  if (!Registry::instance().has<Busy>()) Registry::instance().add<Busy>("Busy");
}

// One frame of 1,000 objects, each with a behaviour and a waiting sequence.
void BM_FrameOf1000Objects(benchmark::State& state) {
  registerBench();
  Engine engine;
  for (int i = 0; i < 1000; ++i) {
    auto& o = engine.createObject("o");
    auto& b = o.add<Busy>();
    b.startSequence(b.Wait());
  }
  engine.step(1.0 / 120);
  for (auto _ : state) engine.step(1.0 / 120);
}
BENCHMARK(BM_FrameOf1000Objects);

// Starting a sequence and finishing it a frame later.
void BM_SequenceStartAndFinish(benchmark::State& state) {
  registerBench();
  Engine engine;
  auto& b = engine.createObject("o").add<Busy>();
  engine.step(1.0 / 60);
  for (auto _ : state) {
    b.startSequence(b.Short());
    engine.step(1.0 / 60);
  }
}
BENCHMARK(BM_SequenceStartAndFinish);

void BM_EmptyFrame(benchmark::State& state) {
  Engine engine;
  for (auto _ : state) engine.step(1.0 / 60);
}
BENCHMARK(BM_EmptyFrame);

// Creating an object from a template and destroying it.
void BM_InstantiateAndDestroy(benchmark::State& state) {
  registerBench();
  Engine engine;
  engine.loadSceneFromJson("B", R"({"objects": []})");
  auto proto = std::make_shared<GameObject>("knife");
  proto->add<Busy>();
  auto child = std::make_shared<GameObject>("flames");
  child->setParentKeepLocal(proto.get());
  auto holder = std::make_shared<std::vector<std::shared_ptr<GameObject>>>(
      std::vector<std::shared_ptr<GameObject>>{proto, child});
  auto tpl = std::make_shared<Template>();
  tpl->prototype = std::shared_ptr<GameObject>(holder, proto.get());
  for (auto _ : state) {
    GameObject* o = engine.instantiate(tpl, {0, -5, 0});
    engine.destroy(*o);
    engine.step(1.0 / 60);
  }
}
BENCHMARK(BM_InstantiateAndDestroy);

// A write-through preference set on a real file store (what crediting a coin costs).
void BM_PreferenceSet(benchmark::State& state) {
  auto dir =
      std::filesystem::temp_directory_path() / ("sky_bench_prefs_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto prefs = Prefs::open(dir / "prefs.sqlite3");
  int v = 0;
  for (auto _ : state) prefs->setInt("coinScore", ++v);
  prefs.reset();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PreferenceSet);

}  // namespace
}  // namespace sky
