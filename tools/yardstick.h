#pragma once
// What the bare windows among the yardsticks share: the one sprite they may draw, and the time
// to the first frame, printed as the game prints its own.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace yardstick {

/// Draws one blended 32x32 sprite in the middle of a 540x960 output: the least a game that
/// shows any picture asks of the GL driver.
inline void drawOneSprite(SDL_Renderer* r) {
  const std::vector<std::uint32_t> pixels(32 * 32, 0x80ff8040u);
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 32, 32);
  SDL_UpdateTexture(t, nullptr, pixels.data(), 32 * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  const SDL_Rect to{254, 464, 32, 32};
  SDL_RenderCopy(r, t, nullptr, &to);
}

/// With SKYBLADE_LAUNCH_NS set (CLOCK_REALTIME nanoseconds at launch), prints the milliseconds
/// since then on stderr.
inline void reportFirstFrame() {
  const char* launched = std::getenv("SKYBLADE_LAUNCH_NS");
  if (!launched || !*launched) return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const double ns = static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
  std::fprintf(stderr, "first_frame_ms %.1f\n", (ns - std::strtod(launched, nullptr)) / 1e6);
}

}  // namespace yardstick
