/*
 * Draws an engine's frame without a window, into an SDL surface in memory, and gives it out as
 * pixel words or a PNG file. The constructor builds surface, SDL renderer and Renderer in turn,
 * each needing the one before. savePng() writes whatever the surface holds, so a draw must come
 * first; the two free functions keep that order with a temporary renderer.
 */
#include <SDL.h>

#include <cstring>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/image_library.h"
#include "platform/render/renderer.h"

namespace sky {

OffscreenRenderer::OffscreenRenderer(int width, int height, RenderSettings settings)
    : width_(std::max(1, width)), height_(std::max(1, height)) {
  // 0xAARRGGBB, the layout SDL's software blitters are fastest with (see the sprite textures).
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface_) {
    logError(std::string("offscreen surface: ") + SDL_GetError());
    return;
  }
  sdl_ = SDL_CreateSoftwareRenderer(surface_);
  if (!sdl_) {
    logError(std::string("software renderer: ") + SDL_GetError());
    return;
  }
  renderer_ = std::make_unique<Renderer>(sdl_, std::move(settings));
}

OffscreenRenderer::~OffscreenRenderer() {
  renderer_.reset();  // its textures belong to sdl_
  if (sdl_) SDL_DestroyRenderer(sdl_);
  // Freed last, since sdl_ draws into it.
  if (surface_) SDL_FreeSurface(surface_);
}

bool OffscreenRenderer::draw(Engine& engine) {
  if (!renderer_) return false;
  renderer_->draw(engine, width_, height_);
  // SDL may queue render commands; without the flush the surface could lack part of this frame
  // when its pixels are read.
  SDL_RenderFlush(sdl_);
  return true;
}

// The reference is to pixels_, so the next call overwrites the result; it is empty if draw()
// fails.
const std::vector<std::uint32_t>& OffscreenRenderer::render(Engine& engine) {
  if (!draw(engine)) {
    pixels_.clear();
    return pixels_;
  }
  pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
  if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
  // 0xAARRGGBB words to 0xRRGGBBAA.
  const auto* src = static_cast<const std::uint8_t*>(surface_->pixels);
  for (int y = 0; y < height_; ++y) {
    // Rows are stepped by pitch, in bytes, since SDL may pad them; the output is packed.
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        src + static_cast<std::size_t>(y) * static_cast<std::size_t>(surface_->pitch));
    std::uint32_t* out =
        pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
    // 0xFF102030 gives 0x10203000 | 0xFF = 0x102030FF.
    for (int x = 0; x < width_; ++x) out[x] = (row[x] << 8) | (row[x] >> 24);
  }
  if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  return pixels_;
}

bool OffscreenRenderer::savePng(const std::string& file) const {
  if (!surface_) return false;
  // The browser build links no image writer: screenshots are a desktop feature.
  std::string missing;
  const ImageLibrary* img = imageLibrary(&missing);
  if (!img) {
    logError("could not write '" + file + "': " + missing);
    return false;
  }
  if (img->SavePNG(surface_, file.c_str()) != 0) {
    logError("could not write '" + file + "': " + SDL_GetError());
    return false;
  }
  return true;
}

bool renderToPng(Engine& engine, const std::string& file, int w, int h, RenderSettings settings) {
  OffscreenRenderer r(w, h, std::move(settings));
  if (!r.ok()) return false;
  r.render(engine);
  return r.savePng(file);
}

std::vector<std::uint32_t> renderToPixels(Engine& engine, int w, int h, RenderSettings settings) {
  OffscreenRenderer r(w, h, std::move(settings));
  if (!r.ok()) return {};
  // Copied into the return value before r, which owns the pixels, is destroyed.
  return r.render(engine);
}

}  // namespace sky
