// The yardstick for start-up time: a bare SDL2 program that opens a window, presents one frame
// and quits. With SKYBLADE_LAUNCH_NS set (CLOCK_REALTIME nanoseconds at launch) it prints the
// time to that frame on stderr, as the game does.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                   SDL_WINDOW_SHOWN);
  if (!w) return 1;
  SDL_Renderer* r = SDL_CreateRenderer(w, -1, 0);
  SDL_SetRenderDrawColor(r, 10, 10, 30, 255);
  SDL_RenderClear(r);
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
