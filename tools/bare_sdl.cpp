// The yardstick for start-up time: a bare SDL2 program that opens a window, presents one frame
// and quits. With SKYBLADE_LAUNCH_NS set (CLOCK_REALTIME nanoseconds at launch) it prints the
// time to that frame on stderr, as the game does.
// With --sprite the frame also draws one blended 32x32 texture: the least a game that shows any
// picture asks of the GL driver (on Mesa's llvmpipe that alone compiles a textured pipeline).
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

int main(int argc, char** argv) {
  const bool sprite = argc > 1 && std::strcmp(argv[1], "--sprite") == 0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                   SDL_WINDOW_SHOWN);
  if (!w) return 1;
  SDL_Renderer* r = SDL_CreateRenderer(w, -1, 0);
  SDL_SetRenderDrawColor(r, 10, 10, 30, 255);
  SDL_RenderClear(r);
  if (sprite) {
    const std::vector<std::uint32_t> pixels(32 * 32, 0x80ff8040u);
    SDL_Texture* t =
        SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 32, 32);
    SDL_UpdateTexture(t, nullptr, pixels.data(), 32 * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    const SDL_Rect to{254, 464, 32, 32};
    SDL_RenderCopy(r, t, nullptr, &to);
  }
  SDL_RenderPresent(r);
  if (const char* launched = std::getenv("SKYBLADE_LAUNCH_NS"); launched && *launched) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const double ns = static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
    std::fprintf(stderr, "first_frame_ms %.1f\n", (ns - std::strtod(launched, nullptr)) / 1e6);
  }
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
