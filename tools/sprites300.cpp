// The yardstick for drawing cost: 300 alpha-blended 32x32 sprites on a 540x960 frame, the way a
// plain SDL2 game would draw them.
//   sprites300 [FRAMES]   window, SDL's default (GL) renderer: prints the process CPU per frame
//   sprites300 --software one frame with the software renderer into memory (callgrind measures
//                         sky_bench_frame)
#include <SDL.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 540, kHeight = 960, kSprites = 300, kSize = 32;

struct Placed {
  float x, y;
};

// The seed is fixed, so every run draws the same layout and the costs can be compared.
std::vector<Placed> placements() {
  std::vector<Placed> out;
  std::uint32_t s = 12345;
  auto next = [&] {
    s = s * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly, so the result stays below 1.
    return static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
  };
  for (int i = 0; i < kSprites; ++i)
    out.push_back({next() * (kWidth - kSize), next() * (kHeight - kSize)});
  return out;
}

SDL_Texture* makeSprite(SDL_Renderer* r) {
  std::vector<std::uint32_t> px(kSize * kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // 15.5 is the middle of pixels 0 to 31. Alpha falls linearly from there: 243 at the four
      // innermost pixels, 0 from a distance of 16 on, so the corners are clear.
      float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 15.5f;
      float a = std::fmax(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) / 16.0f);
      auto alpha = static_cast<std::uint32_t>(a * 255.0f);
      // Alpha is the low byte in this format. The colour is not multiplied by it, which is what
      // SDL_BLENDMODE_BLEND expects.
      px[static_cast<std::size_t>(y * kSize + x)] = 0xe0a04000u | alpha;  // RGBA8888
    }
  SDL_Texture* t =
      SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_STATIC, kSize, kSize);
  SDL_UpdateTexture(t, nullptr, px.data(), kSize * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return t;
}

// User plus system time over all threads of the process, so driver threads count as well.
double processCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

}  // namespace

// Not inlined, so a profiler can count exactly one frame.
extern "C" __attribute__((noinline)) void sky_bench_frame(SDL_Renderer* r, SDL_Texture* t,
                                                          const std::vector<Placed>& at) {
  SDL_SetRenderDrawColor(r, 10, 10, 30, 255);
  SDL_RenderClear(r);
  for (const Placed& p : at) {
    SDL_FRect dst{p.x, p.y, kSize, kSize};
    SDL_RenderCopyF(r, t, nullptr, &dst);
  }
  // SDL may queue draw calls; without the flush the drawing could happen after this function
  // returns and escape the profiler's count.
  SDL_RenderFlush(r);
}

int main(int argc, char** argv) {
  const auto at = placements();
  if (argc > 1 && std::strcmp(argv[1], "--software") == 0) {
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA8888);
    SDL_Renderer* r = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
    if (!r) return 1;
    SDL_Texture* t = makeSprite(r);
    // A first clear and flush ahead of the measured call keep their one-off work out of
    // sky_bench_frame.
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderFlush(r);
    sky_bench_frame(r, t, at);
    std::printf("frame drawn\n");
    return 0;
  }
  int frames = argc > 1 ? std::atoi(argv[1]) : 300;
  // atoi gives 0 for text that is no number, so that falls back to 300 too, as do negative counts.
  if (frames < 1) frames = 300;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* w = SDL_CreateWindow("sprites300", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   kWidth, kHeight, SDL_WINDOW_SHOWN);
  // Vsync is not requested here.
  SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (!r) return 1;
  SDL_Texture* t = makeSprite(r);
  for (int i = 0; i < 10; ++i) {  // warm up: shaders and the texture reach the driver
    sky_bench_frame(r, t, at);
    SDL_RenderPresent(r);
  }
  // The clock starts after the warm-up, so set-up work is left out of the average.
  double t0 = processCpuSeconds();
  for (int i = 0; i < frames; ++i) {
    sky_bench_frame(r, t, at);
    SDL_RenderPresent(r);
  }
  // The presents are included: 0.6 CPU seconds over 300 frames print as 2.000 ms.
  double perFrame = (processCpuSeconds() - t0) / frames;
  std::printf("cpu_ms_per_frame %.3f\n", perFrame * 1000);
  // The texture goes first, because destroying the renderer frees its textures as well.
  SDL_DestroyTexture(t);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
