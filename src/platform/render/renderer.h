#pragma once
// Draws one frame of the engine's live objects with SDL: world sprites, world texts, trails and
// particles sorted by sorting order (then creation order), then the UI canvases in canvas order
// and tree order. Something is hidden when its component is disabled or its object is inactive
// in the hierarchy.
//
// Sprite pictures are drawn for a whole scene at its first draw (see prepare) and kept; each
// gets its texture when it is first drawn, or one per frame after the scene's first frames. A
// sprite nothing in the scene named is drawn the first time it is seen.
// Texts are rasterised once per (text, pixel size, bold, alignment), on the workers, and kept
// while they are drawn; an entry unused for `textCacheFrames` frames is dropped. A scene's texts
// are asked for when it is prepared. A changed text may show its previous value for a frame
// while the new one is rasterised; a new one is waited for (see TextCache). A missing font is
// logged once and texts are not drawn.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/paint/image.h"
#include "platform/paint/sprite_source.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace sky {

class Engine;
class SpritePrefetch;
class TextCache;
class WorkerPool;

/// A rectangle in output pixels, origin at the top left (SDL's convention).
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

/// The game keeps a 9:16 portrait area on any output; the rest is black bars.
inline constexpr float kGameAspect = 9.0f / 16.0f;
/// The largest rectangle of the game's aspect centred in an output of w x h pixels.
PixelRect letterbox(int w, int h, float aspect = kGameAspect);

using art::SpriteSource;

struct RenderSettings {
  /// A TrueType font file; empty: $SKYBLADE_FONT, then DejaVu Sans from the system fonts.
  std::string fontPath;
  /// The colour behind everything inside the game area.
  Color background{0.06f, 0.07f, 0.12f, 1};
  /// Frames a rasterised text may go undrawn before it is dropped.
  int textCacheFrames = 120;
  /// Smooth (linear) scaling of textures; off gives hard pixel edges (and is slower on the
  /// software renderer, whose blended nearest scaling takes a generic path).
  bool smoothScaling = true;
  /// Empty: the catalogue registered with art::setSpriteSource().
  SpriteSource sprites;
  /// Pictures drawn ahead (start-up); the renderer takes them from here instead of drawing.
  std::shared_ptr<SpritePrefetch> prefetch;
  /// Texts asked for ahead (start-up, made with no target); the renderer draws with this cache
  /// instead of making its own.
  std::shared_ptr<TextCache> texts;
  /// Where texts are rasterised; null: the process's pool.
  WorkerPool* textWorkers = nullptr;
  /// 0: a scene's pictures are drawn all at once when it is prepared (on the worker pool). Else
  /// they are drawn over the frames that follow, about this many pixels a frame (at least one
  /// picture), and those frames show nothing new (see Renderer::loading): for a build with no
  /// worker threads, where drawing them all at once would be one long frame.
  long loadPixelsPerFrame = 0;
};

class Renderer {
 public:
  /// Draws with `target`, which must outlive the renderer.
  explicit Renderer(SDL_Renderer* target, RenderSettings settings = {});
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Clears the whole output to black and draws the game into `area` (output pixels). The world
  /// is fitted to `area` through the main camera; UI rectangles, laid out for the engine's screen
  /// size, are scaled to `area`.
  void draw(Engine& engine, PixelRect area);
  /// The same, letterboxing the game into an output of w x h pixels.
  void draw(Engine& engine, int outputW, int outputH);

  /// Draws the pictures of every sprite the scene may show (see assetsInUse) on the worker
  /// pool; they wait for their textures, made when first drawn. The first draw after a scene
  /// load does this by itself, so no later frame of that scene draws art.
  void prepare(Engine& engine);
  /// A scene's pictures are still being drawn over frames (loadPixelsPerFrame): until it is
  /// false, draw() draws the next of them instead of the frame, and the caller holds the game's
  /// steps so that the scene is first shown whole.
  bool loading() const;
  /// Sprites whose pictures prepare drew (or took drawn ahead).
  std::size_t preparedSpriteCount() const;
  /// Sprites made ahead of the scene that shows them (Engine::expectSprites), one per frame.
  std::size_t spritesDrawnAhead() const;
  /// Sprites made later, at first sight (prepare missed them), in that order.
  const std::vector<std::string>& lateSprites() const;

  bool hasFont() const;
  std::size_t textCacheSize() const;
  /// Sprite textures made so far.
  std::size_t spriteCacheSize() const;
  /// Prepared pictures still waiting for their texture.
  std::size_t waitingSpriteCount() const;
  bool hasSpriteTexture(const std::string& name) const;
  /// Texts rasterised so far (cache misses).
  std::uint64_t textRasterCount() const;
  /// The renderer's texts (counts of texts waited for, stand-ins shown, still rasterising).
  const TextCache& texts() const;
  const RenderSettings& settings() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// Draws into memory with SDL's software renderer; needs no display.
class OffscreenRenderer {
 public:
  OffscreenRenderer(int width, int height, RenderSettings settings = {});
  ~OffscreenRenderer();
  OffscreenRenderer(const OffscreenRenderer&) = delete;
  OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

  /// False if SDL could not make the surface or the renderer (logged).
  bool ok() const { return renderer_ != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }
  /// Draws a frame and reads its pixels back: 0xRRGGBBAA, top row first.
  const std::vector<std::uint32_t>& render(Engine& engine);
  /// Draws a frame without reading it back (savePng still sees it); false if not ok().
  bool draw(Engine& engine);
  /// The last frame's pixels.
  const std::vector<std::uint32_t>& pixels() const { return pixels_; }
  /// Writes the last frame as a PNG file.
  bool savePng(const std::string& file) const;
  Renderer* renderer() { return renderer_.get(); }

 private:
  int width_, height_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  std::vector<std::uint32_t> pixels_;
};

/// One frame of the engine, drawn offscreen at w x h and written as a PNG file.
bool renderToPng(Engine& engine, const std::string& file, int w, int h,
                 RenderSettings settings = {});
/// One frame of the engine, drawn offscreen: w * h pixels, 0xRRGGBBAA, top row first (empty if
/// SDL failed).
std::vector<std::uint32_t> renderToPixels(Engine& engine, int w, int h,
                                          RenderSettings settings = {});

}  // namespace sky
