// The yardstick for start-up time: a bare SDL2 program that opens a window, presents one frame
// and quits.
#include <SDL.h>

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                   SDL_WINDOW_SHOWN);
  if (!w) return 1;
  SDL_Renderer* r = SDL_CreateRenderer(w, -1, 0);
  SDL_SetRenderDrawColor(r, 10, 10, 30, 255);
  SDL_RenderClear(r);
  SDL_RenderPresent(r);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
