// The busiest frame of a stage, drawn the way the game draws it. The autoplayer plays the stage
// headless (seed 1, 60 Hz) and the frame with the most live objects is kept; then
//   busiest_frame [--stage N] --gl [FRAMES]   draws and presents it in a window: process CPU per
//                                              frame
//   busiest_frame [--stage N] --software       draws it once more with the software renderer
//                                              (callgrind measures sky_bench_frame)
//   busiest_frame [--stage N] --software --png FILE   also writes that frame as a PNG file
//   --glowing   only frames where the rage backdrop shows (alpha above 0) are candidates
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/autoplay.h"
#include "level/level_state.h"
#include "platform/core/components/render.h"
#include "platform/core/engine.h"
#include "platform/core/headless.h"
#include "platform/core/random.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"

namespace {

double processCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

/// The alpha of the rage backdrop's top edge, which shows whenever the glow does (0 when it is
/// hidden or there is none).
float backdropAlpha(const sky::Engine& e) {
  for (const auto& o : e.objects())
    if (auto* s = o->get<sky::SpriteRenderer>();
        s && s->sprite.name == "rage_backdrop_top" && s->enabled() && o->activeInHierarchy())
      return s->color.a;
  return 0;
}

std::size_t liveObjects(const sky::Engine& e) {
  std::size_t n = 0;
  for (const auto& o : e.objects()) n += !o->destroying() && o->activeInHierarchy();
  return n;
}

/// Plays the stage from its start; stops after `stopAt` frames (0: the whole stage, up to a
/// cap) and returns the frame with the most live objects (`glowing`: of those where the rage
/// backdrop shows).
std::uint64_t play(sky::Engine& engine, int stage, std::uint64_t stopAt, std::size_t& most,
                   bool glowing = false) {
  sky::setLevelState(std::make_shared<sky::LevelState>(sky::LevelFields{.stageNumber = stage}));
  sky::seedRandom(1);
  engine.loadScene("Stage" + std::to_string(stage));
  sky::HeadlessDriver driver(engine);
  sky::Autoplayer player(engine);
  driver.beforeFrame = [&](sky::HeadlessDriver& d) { player.beforeFrame(d); };
  std::uint64_t best = 0;
  most = 0;
  const std::uint64_t cap = stopAt ? stopAt : 9000;
  while (engine.frameCount() < cap) {
    driver.run(1);
    if (std::size_t n = liveObjects(engine); n > most && (!glowing || backdropAlpha(engine) > 0)) {
      most = n;
      best = engine.frameCount();
    }
    if (!stopAt && sky::levelState().stageNumber() != stage) break;
  }
  return best;
}

}  // namespace

// Not inlined, so a profiler can count exactly one frame: the drawing, as in the yardstick (reading
// the pixels back is a test's concern, not a frame's).
extern "C" __attribute__((noinline)) void sky_bench_frame(sky::OffscreenRenderer& out,
                                                          sky::Engine& engine) {
  out.draw(engine);
}

int main(int argc, char** argv) {
  int stage = 18, frames = 300;
  bool gl = false, software = false, glowing = false;
  std::string png;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--stage") == 0 && i + 1 < argc)
      stage = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--gl") == 0)
      gl = true;
    else if (std::strcmp(argv[i], "--software") == 0)
      software = true;
    else if (std::strcmp(argv[i], "--glowing") == 0)
      glowing = true;
    else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc)
      png = argv[++i];
    else if (gl && std::atoi(argv[i]) > 0)
      frames = std::atoi(argv[i]);
  }
  if (gl == software) {
    std::fprintf(
        stderr,
        "usage: busiest_frame [--stage N] [--glowing] --gl [FRAMES] | --software [--png FILE]\n");
    return 2;
  }
  sky::registerGame();
  std::size_t most = 0;
  std::uint64_t at = 0;
  {
    sky::Engine scout;
    sky::installSystems(scout);
    scout.setScreenSize(540, 960);
    at = play(scout, stage, 0, most, glowing);
  }
  sky::Engine engine;
  sky::installSystems(engine);
  std::unique_ptr<sky::Window> window;
  if (gl) {
    sky::WindowOptions wo;
    wo.vsync = false;
    window = sky::Window::open(engine, wo);
    if (!window) return 1;
  } else {
    engine.setScreenSize(540, 960);
  }
  std::size_t n = 0;
  play(engine, stage, at, n);
  const float glow = backdropAlpha(engine);
  bool rage = false;
  for (const auto& o : engine.objects())
    if (auto* s = o->get<sky::SpriteRenderer>();
        s && s->sprite.name == "rage_backdrop_top" && s->enabled() && o->activeInHierarchy())
      rage = true;
  std::printf("stage %d frame %llu: %zu live objects, rage %s (backdrop alpha %.2f)\n", stage,
              static_cast<unsigned long long>(at), n, rage ? "on" : "off", glow);
  if (software) {
    sky::OffscreenRenderer out(540, 960);
    if (!out.ok()) return 1;
    out.render(engine);  // textures and texts are made here
    sky_bench_frame(out, engine);
    return png.empty() || out.savePng(png) ? 0 : 1;
  }
  for (int i = 0; i < 10; ++i) window->present();
  double t0 = processCpuSeconds();
  for (int i = 0; i < frames; ++i) window->present();
  std::printf("cpu_ms_per_frame %.3f\n", (processCpuSeconds() - t0) / frames * 1000);
  return 0;
}
