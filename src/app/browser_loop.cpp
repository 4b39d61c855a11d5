#include "app/browser_loop.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/log.h"

namespace sky {
namespace {

EM_JS(void, tellScene, (const char* name), {
  if (Module.skybladeScene) Module.skybladeScene(UTF8ToString(name));
});

EM_JS(int, laterFilesHere, (), { return Module.skybladeLaterFilesHere ? 1 : 0; });

BrowserLoop g_loop;
double g_lastMs = -1;  // page time of the previous frame
std::uint64_t g_frames = 0;
std::uint64_t g_drawn = 0;  // of those, the frames stepped and drawn
// The game's own work per frame (ms) over the last frames: events, steps, drawing calls.
std::array<double, 1024> g_workMs{};
double g_workMaxAllMs = 0;  // the most of any frame since the start, scene loads included
std::uint64_t g_workMaxAllFrame = 0;
std::string g_reply;  // what the last exported call handed to the page

void browserFrame() {
  const double start = emscripten_get_now();
  const double elapsed = g_lastMs < 0 ? 0.0 : (start - g_lastMs) / 1000.0;
  g_lastMs = start;
  try {
    if (g_loop.frame(elapsed, start / 1000.0) && ++g_drawn == 1) {
      EM_ASM({
        if (Module.skybladeFirstFrame) Module.skybladeFirstFrame();
      });
    }
  } catch (const std::exception& e) {
    // Native builds end the program here; the page is told and the last picture stays.
    logError(std::string("the game stopped: ") + e.what());
    emscripten_cancel_main_loop();
    EM_ASM({
      if (Module.skybladeStopped) Module.skybladeStopped();
    });
    return;
  }
  const double work = emscripten_get_now() - start;
  g_workMs[g_frames % g_workMs.size()] = work;
  if (g_loop.sceneName) {
    // The page keeps the screen awake in a stage and lets it sleep in the menu.
    static std::string shown;
    if (const std::string& name = g_loop.sceneName(); name != shown) {
      shown = name;
      tellScene(shown.c_str());
    }
  }
  if (work > g_workMaxAllMs) {
    g_workMaxAllMs = work;
    g_workMaxAllFrame = g_frames;
  }
  ++g_frames;
}

}  // namespace

bool pageFilesArrived() {
  return laterFilesHere() != 0;
}

void runBrowserLoop(BrowserLoop loop) {
  g_loop = std::move(loop);
  // 0: at the browser's display rate (requestAnimationFrame); the game keeps its own fixed steps.
  emscripten_set_main_loop(browserFrame, 0, 1);
  std::abort();  // not reached: the call above unwinds to the page
}

}  // namespace sky

using sky::g_reply;

/// The game state as JSON (the same fields as --dump-state); "{}" before the first frame.
extern "C" EMSCRIPTEN_KEEPALIVE const char* skyblade_dump_state() {
  g_reply = sky::g_loop.dumpState ? sky::g_loop.dumpState() : "{}";
  return g_reply.c_str();
}

/// Frames offered and drawn, and the game's own work per frame (ms) over the last ones: median,
/// 95th percentile and maximum; and the most of any frame since the start, with its number.
extern "C" EMSCRIPTEN_KEEPALIVE const char* skyblade_frame_stats() {
  const std::size_t n = std::min<std::size_t>(sky::g_frames, sky::g_workMs.size());
  std::vector<double> w(sky::g_workMs.begin(), sky::g_workMs.begin() + static_cast<long>(n));
  std::sort(w.begin(), w.end());
  auto at = [&](double q) { return n == 0 ? 0.0 : w[static_cast<std::size_t>(q * (n - 1))]; };
  nlohmann::json j;
  j["frames"] = sky::g_frames;
  j["drawn"] = sky::g_drawn;
  j["samples"] = n;
  j["workMedianMs"] = at(0.5);
  j["workP95Ms"] = at(0.95);
  j["workMaxMs"] = at(1.0);
  j["workMaxAllMs"] = sky::g_workMaxAllMs;
  j["workMaxAllFrame"] = sky::g_workMaxAllFrame;
  // The start's frames one by one (a scene's load frames among them), while the ring holds them.
  std::vector<double> first;
  if (sky::g_frames <= sky::g_workMs.size())
    first.assign(sky::g_workMs.begin(),
                 sky::g_workMs.begin() + static_cast<long>(std::min<std::size_t>(n, 120)));
  j["workFirstMs"] = first;
  g_reply = j.dump();
  return g_reply.c_str();
}
#endif
