#include "platform/render/pipeline_warmup.h"

#include <SDL.h>

#include <cstdint>

namespace sky {
namespace {

// A driver may tell sides of a power of two from others (llvmpipe does): texts and sprites come
// in every mix of them.
constexpr SDL_Point kSizes[] = {{1, 1}, {3, 3}, {2, 3}, {3, 2}};
constexpr SDL_BlendMode kModes[] = {SDL_BLENDMODE_NONE, SDL_BLENDMODE_BLEND, SDL_BLENDMODE_ADD};
constexpr int kSizeCount = 4, kModeCount = 3;
// Textured ways: size x scaling x blend mode.
constexpr int kTextured = kSizeCount * 2 * kModeCount;

const SDL_FRect kPixel{0, 0, 1, 1};
const int kQuad[6] = {0, 1, 2, 0, 2, 3};

void drawOne(SDL_Renderer* r, SDL_Texture* t) {
  const SDL_Vertex quad[4] = {{{0, 0}, {255, 255, 255, 200}, {0, 0}},
                              {{1, 0}, {255, 255, 255, 200}, {1, 0}},
                              {{1, 1}, {255, 255, 255, 200}, {1, 1}},
                              {{0, 1}, {255, 255, 255, 200}, {0, 1}}};
  if (t)
    SDL_RenderCopyF(r, t, nullptr, &kPixel);
  else
    SDL_RenderFillRectF(r, &kPixel);
  SDL_RenderGeometry(r, t, quad, 4, kQuad, 6);
}

}  // namespace

PipelineWarmup::~PipelineWarmup() {
  for (SDL_Texture* t : textures_)
    if (t) SDL_DestroyTexture(t);
}

void PipelineWarmup::step(SDL_Renderer* r, bool smooth) {
  if (done_) return;
  if (textures_.empty()) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(r, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE)) {
      done_ = true;  // nothing is made at first use there
      return;
    }
    const std::uint32_t white[9] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
    for (SDL_Point size : kSizes) {
      // Sprites and texts are ARGB8888 textures.
      SDL_Texture* t =
          SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, size.x, size.y);
      if (t) SDL_UpdateTexture(t, nullptr, white, size.x * 4);
      textures_.push_back(t);
    }
  }
  if (next_ == 0) {
    // Untextured fills first, at start-up: llvmpipe takes 4 ms for one of them even from its
    // cache, too long for a frame of the menu.
    for (SDL_BlendMode m : kModes) {
      SDL_SetRenderDrawBlendMode(r, m);
      SDL_SetRenderDrawColor(r, 255, 255, 255, 128);
      drawOne(r, nullptr);
    }
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  }
  for (; next_ < kTextured; ++next_) {
    const int size = next_ / (2 * kModeCount), nearest = next_ / kModeCount % 2;
    SDL_Texture* t = textures_[static_cast<std::size_t>(size)];
    if (!t || (nearest && smooth)) continue;  // texts are always smooth
    SDL_SetTextureScaleMode(t, nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(t, kModes[next_ % kModeCount]);
    SDL_SetTextureColorMod(t, 200, 200, 200);
    SDL_SetTextureAlphaMod(t, 200);
    drawOne(r, t);
    ++next_;
    return;  // one textured way per frame
  }
  // The fills again once the textures have been used: llvmpipe makes them anew after that.
  if (next_ < kTextured + kModeCount) {
    SDL_SetRenderDrawBlendMode(r, kModes[next_ - kTextured]);
    SDL_SetRenderDrawColor(r, 255, 255, 255, 128);
    drawOne(r, nullptr);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    ++next_;
    return;
  }
  done_ = true;
}

}  // namespace sky
