// The yardstick for start-up time: a bare SDL2 program that opens a window, presents one frame
// and quits. With SKYBLADE_LAUNCH_NS set (CLOCK_REALTIME nanoseconds at launch) it prints the
// time to that frame on stderr, as the game does.
// With --sprite the frame also draws one blended 32x32 texture: the least a game that shows any
// picture asks of the GL driver (on Mesa's llvmpipe that alone compiles a textured pipeline).
// With --idle it is the yardstick of an idle menu's cost instead: a vsync window that handles its
// events and presents a cleared frame, as the display offers them, until it is closed.
#include <SDL.h>

#include <cstring>

#include "yardstick.h"

namespace {

int idleLoop(SDL_Window* w) {
  SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!r) return 1;
  for (;;) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) return 0;
    SDL_SetRenderDrawColor(r, 10, 10, 30, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool sprite = argc > 1 && std::strcmp(argv[1], "--sprite") == 0;
  const bool idle = argc > 1 && std::strcmp(argv[1], "--idle") == 0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                   SDL_WINDOW_SHOWN);
  if (!w) return 1;
  if (idle) return idleLoop(w);
  SDL_Renderer* r = SDL_CreateRenderer(w, -1, 0);
  SDL_SetRenderDrawColor(r, 10, 10, 30, 255);
  SDL_RenderClear(r);
  if (sprite) yardstick::drawOneSprite(r);
  SDL_RenderPresent(r);
  yardstick::reportFirstFrame();
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
