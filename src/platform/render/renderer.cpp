#include "platform/render/renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <typeinfo>
#include <unordered_map>

#include "platform/core/components/render.h"
#include "platform/core/components/ui.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/worker_pool.h"
#include "platform/data/scene_assets.h"
#include "platform/render/picture_pieces.h"
#include "platform/render/pipeline_warmup.h"
#include "platform/render/scene_texts.h"
#include "platform/render/sprite_prefetch.h"
#include "platform/render/text_cache.h"
#include "platform/text/translations.h"

namespace sky {
namespace {

Uint8 channel(float v) {
  return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
SDL_Color toSdl(Color c) {
  return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}
Color lerp(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}
Color times(Color a, Color b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

void tint(SDL_Texture* t, Color c) {
  SDL_SetTextureColorMod(t, channel(c.r), channel(c.g), channel(c.b));
  SDL_SetTextureAlphaMod(t, channel(c.a));
}

std::uint32_t alphaAt(const art::Image& img, int x, int y) {
  return img.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) +
                    static_cast<std::size_t>(x)] &
         0xffu;
}

// Large pictures keep only the box around their visible pixels (the mountains' empty upper
// half); small ones stay whole, as particles and trails map the whole texture.
SDL_Rect keptPart(const art::Image& img) {
  SDL_Rect all{0, 0, img.width, img.height};
  if (img.width * img.height < 256 * 256) return all;
  int x0 = img.width, y0 = img.height, x1 = -1, y1 = -1;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if (alphaAt(img, x, y) != 0) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  if (x1 < 0) return {0, 0, 1, 1};  // nothing visible
  SDL_Rect box{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  // Not worth a second rectangle for a few rows.
  return box.w * box.h * 10 < all.w * all.h * 9 ? box : all;
}

bool allOpaque(const art::Image& img, SDL_Rect r) {
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x)
      if (alphaAt(img, x, y) != 0xffu) return false;
  return true;
}

enum class WorldKind { Sprite, Text, Trail, Particles };

struct WorldItem {
  int order;
  std::uint64_t object;
  int index;  ///< of the component on its object
  WorldKind kind;
  Component* component;
  friend bool operator<(const WorldItem& a, const WorldItem& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.object != b.object) return a.object < b.object;
    return a.index < b.index;
  }
};

}  // namespace

PixelRect letterbox(int w, int h, float aspect) {
  w = std::max(w, 1);
  h = std::max(h, 1);
  int gw = w, gh = h;
  if (static_cast<float>(w) > static_cast<float>(h) * aspect)
    gw = std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * aspect)));
  else
    gh = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) / aspect)));
  return {(w - gw) / 2, (h - gh) / 2, gw, gh};
}

struct Renderer::Impl {
  struct SpriteTexture {
    SDL_Texture* texture = nullptr;
    art::SpriteInfo info{};
    /// The part of the picture kept in the texture (image pixels): large pictures lose their
    /// fully transparent border, which would only cost fill.
    SDL_Rect crop{};
    /// Every kept pixel is opaque: drawn without blending when its tint is opaque.
    bool opaque = false;
    /// Shaped and waiting for its texture (the crop, 0xAARRGGBB words): uploaded when first drawn,
    /// or in a later frame's spare slot. Freed once the texture holds it.
    art::Image waiting;
  };

  SDL_Renderer* sdl;
  RenderSettings settings;
  std::shared_ptr<TextCache> texts;
  TextCache& text;
  /// Every picture prepared or seen: a texture, or pixels waiting for one, or nothing (unknown).
  std::unordered_map<std::string, SpriteTexture> sprites;
  /// Pictures waiting for their texture, in the order they were prepared (some may be made).
  std::deque<std::string> waiting;
  /// Pictures of the prepared scene still to be drawn, over the next frames (loadPixelsPerFrame),
  /// a large one piece by piece.
  PicturePieces toDraw;
  /// The prepared scene's texts still to rasterise in load frames (no worker threads).
  std::size_t textsQueued = 0;
  /// Pictures drawn before the window (the prefetch) still to shape for their textures, in
  /// load frames like those drawn in them.
  std::deque<std::pair<std::string, art::Image>> toShape;
  std::size_t textureCount = 0;
  std::vector<WorldItem> items;
  std::vector<GameObject*> canvases;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  std::uint64_t preparedFor = ~std::uint64_t{0};  ///< the scene load last prepared for
  std::uint64_t preparedAtFrame = 0;
  std::size_t preparedSprites = 0;
  std::vector<std::string> lateSprites;
  struct Shaped;
  struct Expected {
    WorkerPool::Ticket ticket;
    std::shared_ptr<Shaped> shaped;
  };
  std::unordered_map<std::string, Expected> expected;  ///< drawn ahead, no texture yet
  std::uint64_t expectedVersion = 0;
  std::size_t spritesDrawnAhead = 0;
  PipelineWarmup warmup;

  // This frame.
  PixelRect area;
  Camera camera;
  float pixelsPerUnit = 1;  ///< output pixels per world unit
  float uiScaleX = 1, uiScaleY = 1;
  double now = 0;

  Impl(SDL_Renderer* r, RenderSettings s)
      : sdl(r),
        settings(std::move(s)),
        texts(adoptTexts(r, settings)),
        text(*texts),
        toDraw(settings.sprites) {}

  static std::shared_ptr<TextCache> adoptTexts(SDL_Renderer* r, RenderSettings& s) {
    std::shared_ptr<TextCache> t = std::move(s.texts);  // a later renderer makes its own
    if (!t) t = std::make_shared<TextCache>(r, s.fontPath, s.textCacheFrames, s.textWorkers);
    t->setTarget(r);
    return t;
  }

  ~Impl() {
    for (auto& [name, s] : sprites)
      if (s.texture) SDL_DestroyTexture(s.texture);
  }

  /// A picture about to be drawn: its texture, made now if it was waiting.
  const SpriteTexture* sprite(const std::string& name) {
    SpriteTexture* st = known(name);
    return st && upload(name, *st) ? st : nullptr;
  }

  /// A picture's entry, with or without its texture; one nothing prepared is drawn now (late).
  SpriteTexture* known(const std::string& name) {
    if (name.empty()) return nullptr;
    auto it = sprites.find(name);
    if (it == sprites.end()) {
      // Asked for ahead and still being drawn (the frames ran faster than the workers): it
      // was made ahead all the same, so the frame takes it when done instead of drawing it.
      if (auto a = expected.find(name); a != expected.end()) {
        workers().wait(a->second.ticket);
        it = sprites.emplace(name, makeSprite(name, std::move(*a->second.shaped))).first;
        expected.erase(a);
        ++spritesDrawnAhead;
        return &it->second;
      }
      lateSprites.push_back(name);
      it = sprites.emplace(name, makeSprite(name, shape(draw(name)))).first;
      waiting.push_back(name);  // if it is not drawn now after all
    }
    return &it->second;
  }

  art::Image draw(const std::string& name) const {
    return settings.sprites.info && settings.sprites.draw && settings.sprites.info(name)
               ? settings.sprites.draw(name)
               : art::Image{};
  }

  // The pictures are drawn on the worker pool, all at once (or, with loadPixelsPerFrame, over
  // the next frames: loadStep); each waits for its texture (see upload), made when it is first
  // drawn or in a later frame's spare upload.
  void prepare(Engine& engine) {
    preparedFor = engine.sceneLoadCount();
    preparedAtFrame = engine.frameCount();
    std::vector<std::string> names;
    for (std::string& n : assetsInUse(engine).sprites)
      if (!sprites.contains(n)) names.push_back(std::move(n));
    std::vector<Shaped> shaped(names.size());
    std::vector<std::shared_ptr<Shaped>> drawnAhead(names.size());
    std::vector<WorkerPool::Ticket> jobs;
    WorkerPool& pool = workers();
    SpritePrefetch* ahead = settings.prefetch.get();
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (auto a = expected.find(names[i]); a != expected.end()) {
        jobs.push_back(a->second.ticket);  // asked for ahead: its picture is (being) drawn
        drawnAhead[i] = a->second.shaped;
        expected.erase(a);
      } else if (settings.loadPixelsPerFrame > 0 && (!ahead || !ahead->has(names[i]))) {
        toDraw.add(names[i]);  // drawn by loadStep, over the next frames
      } else if (!ahead || !ahead->has(names[i])) {
        jobs.push_back(
            pool.submit([this, &names, &shaped, i] { shaped[i] = shape(draw(names[i])); }));
      }
    }
    for (std::size_t i = 0; ahead && i < names.size(); ++i)
      if (auto img = ahead->take(names[i]); img && settings.loadPixelsPerFrame > 0)
        toShape.emplace_back(names[i], std::move(*img));
      else if (img)
        jobs.push_back(
            pool.submit([&shaped, i, img = std::make_shared<art::Image>(std::move(*img))] {
              shaped[i] = shape(std::move(*img));
            }));
    pool.waitAll(jobs);
    // Textures are made when the pictures are first drawn: most of a scene's first frame's
    // time was spent uploading pictures it does not show yet.
    // With no workers to draw them ahead while the scene plays, the pictures it says it will
    // show later (a stage's rage, the next stage's set) are drawn with its own, in its load
    // frames: drawn at first sight they would each stall a frame of play.
    if (settings.loadPixelsPerFrame > 0) {
      expectedVersion = engine.expectedSpritesVersion();
      for (const std::string& name : engine.expectedSprites())
        if (!sprites.contains(name) && settings.sprites.info(name) && !toDraw.wants(name) &&
            std::find(names.begin(), names.end(), name) == names.end())
          toDraw.add(name);
      // A stage's rage looks are made from its set, drawn ahead already.
      for (const auto& [name, img] : toShape) toDraw.offer(name, img);
    }
    std::size_t made = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (drawnAhead[i]) shaped[i] = std::move(*drawnAhead[i]);
      if (toDraw.wants(names[i]) || shapesLater(names[i])) continue;
      sprites.emplace(names[i], makeSprite(names[i], std::move(shaped[i])));
      waiting.push_back(names[i]);
      ++made;
    }
    preparedSprites += made;
    settings.prefetch.reset();  // what it drew and this scene did not take is not kept
    // Without workers a scene's texts are rasterised a few a load frame, not all in this one.
    text.queueRequests(settings.loadPixelsPerFrame > 0);
    requestSceneTexts(text, engine, area);
    text.queueRequests(false);
    textsQueued = text.rasteriseQueued(0);
  }

  bool loading() const { return !toDraw.empty() || !toShape.empty() || textsQueued > 0; }

  bool shapesLater(const std::string& name) const {
    return std::any_of(toShape.begin(), toShape.end(),
                       [&](const auto& s) { return s.first == name; });
  }

  /// One load frame: the next pieces of the prepared scene's pictures, up to the frame's pixel
  /// budget (at least one piece).
  void loadStep() {
    long pixels = 0;
    while (!toShape.empty()) {
      auto& [name, img] = toShape.front();
      const long area = std::max(1L, static_cast<long>(img.width) * img.height);
      if (pixels > 0 && pixels + area > settings.loadPixelsPerFrame) break;
      pixels += area;
      sprites.emplace(name, makeSprite(name, shape(std::move(img))));
      waiting.push_back(name);
      ++preparedSprites;
      toShape.pop_front();
    }
    while (!toDraw.empty()) {
      const long area = toDraw.nextArea();
      if (pixels > 0 && pixels + area > settings.loadPixelsPerFrame) break;
      pixels += area;
      auto done = toDraw.step();
      if (!done) continue;
      sprites.emplace(done->first, makeSprite(done->first, shape(std::move(done->second))));
      waiting.push_back(done->first);
      ++preparedSprites;
    }
    // Texts beside the frame's pictures: rasterised with their rim, a pixel of text costs
    // several of a painted picture.
    textsQueued = text.rasteriseQueued(std::max(1L, settings.loadPixelsPerFrame / 8));
  }

  // Pictures a later scene is expected to show are drawn on the workers while this one plays,
  // and their textures made one per frame: a big picture's upload is a millisecond or more.
  void drawExpected(Engine& engine) {
    // Drawn in the load frames instead (see prepare).
    if (settings.loadPixelsPerFrame > 0) return;
    // Not in a scene's first half second: its own start (and the window's) comes first.
    constexpr std::uint64_t kSettleFrames = 30;
    const bool settled = engine.frameCount() >= engine.sceneLoadFrame() + kSettleFrames;
    if (settled && engine.expectedSpritesVersion() != expectedVersion) {
      expectedVersion = engine.expectedSpritesVersion();
      for (const std::string& name : engine.expectedSprites()) {
        if (sprites.contains(name) || expected.contains(name)) continue;
        if (!settings.sprites.info || !settings.sprites.draw || !settings.sprites.info(name))
          continue;  // unknown: logged if a scene ever shows it
        auto shaped = std::make_shared<Shaped>();
        // The job keeps its own copy of the source: it may outlive this renderer.
        auto ticket = workers().submit(
            [shaped, name, source = settings.sprites] { *shaped = shape(source.draw(name)); });
        expected.emplace(name, Expected{std::move(ticket), std::move(shaped)});
      }
    }
  }

  /// One frame's spare upload: the next picture drawn ahead whose drawing is done.
  void uploadExpected() {
    for (auto it = expected.begin(); it != expected.end(); ++it) {
      if (!workers().done(it->second.ticket)) continue;
      SpriteTexture& st =
          sprites.emplace(it->first, makeSprite(it->first, std::move(*it->second.shaped)))
              .first->second;
      upload(it->first, st);
      ++spritesDrawnAhead;
      expected.erase(it);
      return;
    }
  }

  /// One frame's spare upload: the next waiting picture; false if none was waiting.
  bool uploadWaiting() {
    while (!waiting.empty()) {
      auto it = sprites.find(waiting.front());
      waiting.pop_front();
      if (it != sprites.end() && !it->second.waiting.empty())
        return upload(it->first, it->second), true;
    }
    return false;
  }

  /// A picture made ready for its texture; the pixel work is done on the workers, so the main
  /// thread only uploads.
  struct Shaped {
    art::Image img;  ///< the kept part only (crop.w x crop.h), 0xAARRGGBB words
    SDL_Rect crop{};
    bool opaque = false;
  };
  static Shaped shape(art::Image img) {
    Shaped s;
    if (img.empty() || img.width <= 0 || img.height <= 0) return s;
    s.crop = keptPart(img);
    s.opaque = allOpaque(img, s.crop);
    // 0xAARRGGBB words, the layout of the software target: SDL's blitters have fast paths for it
    // (tinted, faded and scaled blends), where 0xRRGGBBAA takes the per-pixel generic path.
    for (std::uint32_t& px : img.pixels) px = (px >> 8) | (px << 24);
    s.img = keep(std::move(img), s.crop);
    return s;
  }

  /// The part of `img` inside `r`: a picture waiting for its texture holds no more than it will.
  static art::Image keep(art::Image img, SDL_Rect r) {
    if (r.x == 0 && r.y == 0 && r.w == img.width && r.h == img.height) return img;
    art::Image part;
    part.width = r.w;
    part.height = r.h;
    part.pixels.reserve(static_cast<std::size_t>(r.w) * static_cast<std::size_t>(r.h));
    for (int y = r.y; y < r.y + r.h; ++y) {
      auto row = img.pixels.begin() + static_cast<std::ptrdiff_t>(y) * img.width + r.x;
      part.pixels.insert(part.pixels.end(), row, row + r.w);
    }
    return part;
  }

  /// A shaped picture's entry, its pixels waiting for upload (no entry pixels: not drawn).
  SpriteTexture makeSprite(const std::string& name, Shaped shaped) {
    SpriteTexture st;
    auto info = settings.sprites.info ? settings.sprites.info(name) : std::nullopt;
    if (!info || shaped.img.empty()) {
      logWarning("sprite '" + name + "' is not in the art catalogue; it is not drawn");
      return st;
    }
    st.info = *info;
    st.crop = shaped.crop;
    st.opaque = shaped.opaque;
    st.waiting = std::move(shaped.img);
    return st;
  }

  /// Makes the texture of a waiting picture and frees its pixels; true if it has a texture.
  bool upload(const std::string& name, SpriteTexture& st) {
    if (st.texture || st.waiting.empty()) return st.texture != nullptr;
    const art::Image img = std::move(st.waiting);
    st.waiting = {};
    st.texture = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                   st.crop.w, st.crop.h);
    if (!st.texture) {
      logWarning("sprite '" + name + "': no texture: " + SDL_GetError());
      return false;
    }
    ++textureCount;
    SDL_UpdateTexture(st.texture, nullptr, img.pixels.data(), img.width * 4);
    SDL_SetTextureBlendMode(st.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(st.texture,
                            settings.smoothScaling ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return true;
  }

  /// World point to output pixels relative to the game area, y down.
  SDL_FPoint toPixels(Vec3 world) const {
    Vec3 s = camera.worldToScreen(world, area.w, area.h);
    return {s.x, static_cast<float>(area.h) - s.y};
  }

  bool offArea(SDL_FPoint centre, float radius) const {
    return centre.x + radius < 0 || centre.y + radius < 0 ||
           centre.x - radius > static_cast<float>(area.w) ||
           centre.y - radius > static_cast<float>(area.h);
  }

  void frame(Engine& engine, PixelRect a) {
    // Again after the scene's first frame: its start steps may have given out sprites (a
    // stage's background) that no field named before.
    area = a;
    const bool preparing =
        engine.sceneLoadCount() != preparedFor ||
        (preparedAtFrame == engine.sceneLoadFrame() && engine.frameCount() > preparedAtFrame);
    if (preparing) prepare(engine);
    // A load frame draws pictures, not the scene (the one that prepared has built it already).
    if (loading()) {
      if (!preparing) loadStep();
      return;
    }
    drawExpected(engine);
    now = engine.time();
    camera = engine.camera();
    const Vec2 shake = camera.shake.offset(now);
    camera.position.x += shake.x;
    camera.position.y += shake.y;
    pixelsPerUnit = worldPixelsPerUnit(engine, area.h);
    uiScaleX = static_cast<float>(area.w) / static_cast<float>(std::max(1, engine.screenWidth()));
    uiScaleY = static_cast<float>(area.h) / static_cast<float>(std::max(1, engine.screenHeight()));

    collect(engine);
    // An opaque sky leaves nothing to fill under it but what a shake uncovers.
    const SDL_Rect hidden = !items.empty() && items.front().kind == WorldKind::Sprite
                                ? hiddenBy(*static_cast<SpriteRenderer*>(items.front().component))
                                : SDL_Rect{};
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(sdl, &outW, &outH);
    const bool bars = area.x > 0 || area.y > 0 || area.w < outW || area.h < outH;
    SDL_RenderSetViewport(sdl, nullptr);
    SDL_RenderSetClipRect(sdl, nullptr);
    warmup.step(sdl, settings.smoothScaling);  // covered by the frame below
    if (bars) {
      SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
      SDL_RenderClear(sdl);
    }
    SDL_Rect vp{area.x, area.y, area.w, area.h};
    SDL_RenderSetViewport(sdl, &vp);
    SDL_Rect clip{0, 0, area.w, area.h};
    SDL_RenderSetClipRect(sdl, &clip);
    fillAround(hidden);

    for (const WorldItem& it : items) {
      switch (it.kind) {
        case WorldKind::Sprite:
          drawSprite(*static_cast<SpriteRenderer*>(it.component));
          break;
        case WorldKind::Text:
          drawTextMesh(*static_cast<TextMesh*>(it.component));
          break;
        case WorldKind::Trail:
          drawTrail(*static_cast<TrailRenderer*>(it.component));
          break;
        case WorldKind::Particles:
          drawParticles(*static_cast<ParticleSystem*>(it.component));
          break;
      }
    }
    for (GameObject* root : canvases) {
      Canvas* c = root->get<Canvas>();
      if (!c->enabled() || !root->activeInHierarchy()) continue;
      SDL_FRect full{0, 0, static_cast<float>(area.w), static_cast<float>(area.h)};
      drawUINode(*root, full, 1.0f, c->scale);
    }
    SDL_RenderSetClipRect(sdl, nullptr);
    SDL_RenderSetViewport(sdl, nullptr);
    text.endFrame();
    // After the draw, which made what it showed, one picture it did not show: the scene's own
    // first, then one drawn ahead. None on top of a scene's first frames.
    if (!preparing && !uploadWaiting()) uploadExpected();
  }

  // ---------------------------------------------------------------- world

  void collect(Engine& engine) {
    items.clear();
    canvases.clear();
    for (const auto& sp : engine.objects()) {
      GameObject& o = *sp;
      if (o.destroying()) continue;
      int state = -1;  // activeInHierarchy, looked up once, when needed
      int index = 0;
      for (const auto& cp : o.components()) {
        Component& c = *cp;
        const std::type_info& type = typeid(c);
        int idx = index++;
        WorldKind kind;
        int order;
        if (type == typeid(SpriteRenderer)) {
          kind = WorldKind::Sprite;
          order = static_cast<SpriteRenderer&>(c).sortingOrder;
        } else if (type == typeid(TextMesh)) {
          kind = WorldKind::Text;
          order = static_cast<TextMesh&>(c).sortingOrder;
        } else if (type == typeid(TrailRenderer)) {
          kind = WorldKind::Trail;
          order = static_cast<TrailRenderer&>(c).sortingOrder;
        } else if (type == typeid(ParticleSystem)) {
          kind = WorldKind::Particles;
          order = static_cast<ParticleSystem&>(c).sortingOrder;
        } else if (type == typeid(Canvas)) {
          bool nested = false;
          for (const GameObject* p = o.parent(); p && !nested; p = p->parent())
            nested = p->get<Canvas>() != nullptr;
          if (!nested) canvases.push_back(&o);
          continue;
        } else {
          continue;
        }
        if (!c.enabled()) continue;
        // A clear sprite draws nothing, and must not pass for the sky an opaque one would be.
        if (kind == WorldKind::Sprite && static_cast<SpriteRenderer&>(c).color.a <= 0) continue;
        if (state < 0) state = o.activeInHierarchy() ? 1 : 0;
        if (state == 0) break;
        items.push_back({order, o.id(), idx, kind, &c});
      }
    }
    std::sort(items.begin(), items.end());
    std::sort(canvases.begin(), canvases.end(), [](const GameObject* a, const GameObject* b) {
      int oa = a->get<Canvas>()->sortingOrder, ob = b->get<Canvas>()->sortingOrder;
      return oa != ob ? oa < ob : a->id() < b->id();
    });
  }

  /// Where a sprite lands this frame (output pixels relative to the game area, y down).
  struct Placement {
    const SpriteTexture* st = nullptr;
    SDL_FPoint at{};      ///< the pivot
    SDL_FRect full{};     ///< the whole picture's rectangle, unturned
    SDL_FPoint centre{};  ///< the pivot, from full's top left
    SDL_FRect kept{};     ///< the texture's part of full, with flips applied
    bool flipH = false, flipV = false;
    float angle = 0;
  };

  std::optional<Placement> place(const SpriteRenderer& r) {
    if (r.color.a <= 0) return std::nullopt;
    Placement p;
    SpriteTexture* st = known(r.sprite.name);
    if (!st || (!st->texture && st->waiting.empty())) return std::nullopt;
    p.st = st;
    const GameObject& o = r.gameObject();
    Vec3 scale = o.lossyScale();
    const art::SpriteInfo& info = p.st->info;
    float ppu = info.pixelsPerUnit > 0 ? info.pixelsPerUnit : 100.0f;
    float w = static_cast<float>(info.width) / ppu * std::fabs(scale.x) * pixelsPerUnit;
    float h = static_cast<float>(info.height) / ppu * std::fabs(scale.y) * pixelsPerUnit;
    if (w < 0.05f || h < 0.05f) return std::nullopt;
    p.at = toPixels(o.position());
    if (offArea(p.at, w + h)) return std::nullopt;
    // Flipping mirrors about the pivot, so the pivot moves to the other side of the picture.
    p.flipH = r.flipX != (scale.x < 0);
    p.flipV = scale.y < 0;
    float pivotX = p.flipH ? 1.0f - info.pivotX : info.pivotX;
    float pivotFromTop = p.flipV ? info.pivotY : 1.0f - info.pivotY;
    p.full = {p.at.x - pivotX * w, p.at.y - pivotFromTop * h, w, h};
    p.centre = {pivotX * w, pivotFromTop * h};
    const SDL_Rect& c = p.st->crop;
    float sx = w / static_cast<float>(info.width), sy = h / static_cast<float>(info.height);
    float cx = static_cast<float>(p.flipH ? info.width - c.x - c.w : c.x);
    float cy = static_cast<float>(p.flipV ? info.height - c.y - c.h : c.y);
    p.kept = {cx * sx, cy * sy, static_cast<float>(c.w) * sx, static_cast<float>(c.h) * sy};
    p.angle = std::fmod(o.rotation(), 360.0f);
    // Only now, when it lands on screen: an off-screen picture keeps waiting.
    if (!upload(r.sprite.name, *st)) return std::nullopt;
    return p;
  }

  static bool straight(const Placement& p) { return std::fabs(p.angle) < 0.01f; }

  /// The whole pixels of the game area an opaque picture drawn straight hides (empty if none).
  SDL_Rect hiddenBy(const SpriteRenderer& r) {
    if (r.color.a < 1 || r.flashAmount(now) > 0) return {};
    auto p = place(r);
    if (!p || !p->st->opaque || !straight(*p)) return {};
    const float x0 = std::max(0.0f, std::ceil(p->full.x + p->kept.x));
    const float y0 = std::max(0.0f, std::ceil(p->full.y + p->kept.y));
    const float x1 =
        std::min(static_cast<float>(area.w), std::floor(p->full.x + p->kept.x + p->kept.w));
    const float y1 =
        std::min(static_cast<float>(area.h), std::floor(p->full.y + p->kept.y + p->kept.h));
    if (x1 <= x0 || y1 <= y0) return {};
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
            static_cast<int>(y1 - y0)};
  }

  /// Fills the game area with the background colour, except what `hidden` covers: a shaken sky
  /// leaves thin strips, not a whole screen, to fill.
  void fillAround(SDL_Rect hidden) {
    SDL_Rect strips[4];
    int n = 0;
    auto add = [&](int x, int y, int w, int h) {
      if (w > 0 && h > 0) strips[n++] = {x, y, w, h};
    };
    if (hidden.w <= 0 || hidden.h <= 0) {
      add(0, 0, area.w, area.h);
    } else {
      const int bottom = hidden.y + hidden.h, right = hidden.x + hidden.w;
      add(0, 0, area.w, hidden.y);
      add(0, bottom, area.w, area.h - bottom);
      add(0, hidden.y, hidden.x, hidden.h);
      add(right, hidden.y, area.w - right, hidden.h);
    }
    if (n == 0) return;
    SDL_Color bg = toSdl(settings.background);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl, bg.r, bg.g, bg.b, 255);
    SDL_RenderFillRects(sdl, strips, n);
  }

  void drawSprite(const SpriteRenderer& r) {
    auto placed = place(r);
    if (!placed) return;
    const Placement& p = *placed;
    const SpriteTexture* st = p.st;
    SDL_BlendMode normal = st->opaque && r.color.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    SDL_SetTextureBlendMode(st->texture, normal);
    // A struck target lights up: the same picture again, added in white, fading out.
    const float flash = r.flashAmount(now);
    if (straight(p)) {
      int flip = (p.flipH ? SDL_FLIP_HORIZONTAL : 0) | (p.flipV ? SDL_FLIP_VERTICAL : 0);
      SDL_FRect dst{p.full.x + p.kept.x, p.full.y + p.kept.y, p.kept.w, p.kept.h};
      tint(st->texture, r.color);
      SDL_RenderCopyExF(sdl, st->texture, nullptr, &dst, 0.0, nullptr,
                        static_cast<SDL_RendererFlip>(flip));
      if (flash > 0) {
        SDL_SetTextureBlendMode(st->texture, SDL_BLENDMODE_ADD);
        tint(st->texture, {1, 1, 1, flash * r.color.a});
        SDL_RenderCopyExF(sdl, st->texture, nullptr, &dst, 0.0, nullptr,
                          static_cast<SDL_RendererFlip>(flip));
      }
      SDL_SetTextureBlendMode(st->texture, SDL_BLENDMODE_BLEND);
      return;
    }
    // Turned: two textured triangles. Much cheaper than a rotated copy on the software
    // renderer, which makes a rotated surface for every call.
    float c = std::cos(p.angle * kDegToRad), s = std::sin(p.angle * kDegToRad);
    auto corner = [&](float x, float y) {  // offsets from the full rect's top left, y down
      float dx = x - p.centre.x, dy = y - p.centre.y;
      return SDL_FPoint{p.at.x + dx * c + dy * s, p.at.y - dx * s + dy * c};
    };
    float u0 = p.flipH ? 1.0f : 0.0f, u1 = 1.0f - u0, v0 = p.flipV ? 1.0f : 0.0f, v1 = 1.0f - v0;
    float x0 = p.kept.x, y0 = p.kept.y, x1 = p.kept.x + p.kept.w, y1 = p.kept.y + p.kept.h;
    SDL_Color col = toSdl(r.color);
    tint(st->texture, {1, 1, 1, 1});
    SDL_Vertex quad[4] = {{corner(x0, y0), col, {u0, v0}},
                          {corner(x1, y0), col, {u1, v0}},
                          {corner(x1, y1), col, {u1, v1}},
                          {corner(x0, y1), col, {u0, v1}}};
    static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(sdl, st->texture, quad, 4, kQuad, 6);
    if (flash > 0) {
      SDL_Color white = toSdl({1, 1, 1, flash * r.color.a});
      for (SDL_Vertex& v : quad) v.color = white;
      SDL_SetTextureBlendMode(st->texture, SDL_BLENDMODE_ADD);
      SDL_RenderGeometry(sdl, st->texture, quad, 4, kQuad, 6);
    }
    SDL_SetTextureBlendMode(st->texture, SDL_BLENDMODE_BLEND);
  }

  void drawTextMesh(const TextMesh& t) {
    if (t.text.empty() || t.color.a <= 0) return;
    const GameObject& o = t.gameObject();
    const TextCache::Texture tex =
        text.get(textOwner(o, false), translate(t.text), worldTextPixels(t, pixelsPerUnit), t.bold,
                 TextAlign::Center);
    if (!tex.texture) return;
    Vec3 scale = o.lossyScale();
    float w = tex.width * std::fabs(scale.x);
    float h = tex.height * std::fabs(scale.y);
    SDL_FPoint at = toPixels(o.position());
    if (w < 0.05f || h < 0.05f || offArea(at, w + h)) return;
    SDL_FRect dst{at.x - w * 0.5f, at.y - h * 0.5f, w, h};
    if (t.keepOnScreen) {
      const float areaW = static_cast<float>(area.w), areaH = static_cast<float>(area.h);
      dst.x = w >= areaW ? (areaW - w) * 0.5f : std::clamp(dst.x, 0.0f, areaW - w);
      dst.y = h >= areaH ? (areaH - h) * 0.5f : std::clamp(dst.y, 0.0f, areaH - h);
    }
    tint(tex.texture, t.color);
    SDL_RenderCopyExF(sdl, tex.texture, nullptr, &dst, -static_cast<double>(o.rotation()), nullptr,
                      SDL_FLIP_NONE);
  }

  /// Who shows a text, for the stand-in while its new text is rasterised: the object, world
  /// and UI texts apart.
  static std::uint64_t textOwner(const GameObject& o, bool ui) { return o.id() * 2 + (ui ? 1 : 0); }

  void drawTrail(const TrailRenderer& tr) {
    const GameObject& o = tr.gameObject();
    std::size_t given = tr.points.size();
    Vec3 head = o.position();
    // The ribbon reaches the object itself, not only the last point the effects system kept.
    bool addHead = given == 0 || (tr.points.back().position - head).sqrMagnitude() > 1e-8f;
    std::size_t n = given + (addHead ? 1 : 0);
    if (n < 2) return;
    auto pointAt = [&](std::size_t i) { return i < given ? tr.points[i].position : head; };
    auto ageAt = [&](std::size_t i) {
      double born = i < given ? tr.points[i].born : now;
      return tr.time > 0 ? std::clamp(static_cast<float>((now - born) / tr.time), 0.0f, 1.0f)
                         : 1.0f;
    };
    const SpriteTexture* st = sprite("trail");
    if (st) tint(st->texture, {1, 1, 1, 1});
    vertices.clear();
    indices.clear();
    float halfWidth = tr.width * 0.5f * pixelsPerUnit;
    for (std::size_t i = 0; i < n; ++i) {
      SDL_FPoint p = toPixels(pointAt(i));
      SDL_FPoint a = toPixels(pointAt(i == 0 ? 0 : i - 1));
      SDL_FPoint b = toPixels(pointAt(i + 1 < n ? i + 1 : i));
      float dx = b.x - a.x, dy = b.y - a.y;
      float len = std::sqrt(dx * dx + dy * dy);
      float nx = len > 1e-4f ? -dy / len : 1.0f, ny = len > 1e-4f ? dx / len : 0.0f;
      float age = ageAt(i);
      float hw = halfWidth * (1.0f - 0.5f * age);
      SDL_Color c = toSdl(lerp(tr.color, tr.endColor, age));
      float v = 1.0f - static_cast<float>(i) / static_cast<float>(n - 1);  // head at the top
      vertices.push_back({{p.x + nx * hw, p.y + ny * hw}, c, {0.0f, v}});
      vertices.push_back({{p.x - nx * hw, p.y - ny * hw}, c, {1.0f, v}});
      if (i + 1 < n) {
        int k = static_cast<int>(2 * i);
        indices.insert(indices.end(), {k, k + 1, k + 2, k + 1, k + 3, k + 2});
      }
    }
    SDL_RenderGeometry(sdl, st ? st->texture : nullptr, vertices.data(),
                       static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
  }

  void drawParticles(const ParticleSystem& ps) {
    if (ps.particles.empty()) return;
    const GameObject& o = ps.gameObject();
    const SpriteTexture* st = sprite(ps.sprite.name);
    if (st) tint(st->texture, {1, 1, 1, 1});
    vertices.clear();
    indices.clear();
    for (const auto& p : ps.particles) {
      float t = p.life > 0 ? std::clamp(p.age / p.life, 0.0f, 1.0f) : 1.0f;
      Color col = lerp(ps.startColor, ps.endColor, t);
      if (col.a <= 0) continue;
      float half = (ps.sizeStart + (ps.sizeEnd - ps.sizeStart) * t) * 0.5f * pixelsPerUnit;
      SDL_FPoint c = toPixels(ps.worldSpace ? p.position : o.transformPoint(p.position));
      if (half <= 0 || offArea(c, half)) continue;
      SDL_Color sc = toSdl(col);
      int k = static_cast<int>(vertices.size());
      vertices.push_back({{c.x - half, c.y - half}, sc, {0, 0}});
      vertices.push_back({{c.x + half, c.y - half}, sc, {1, 0}});
      vertices.push_back({{c.x + half, c.y + half}, sc, {1, 1}});
      vertices.push_back({{c.x - half, c.y + half}, sc, {0, 1}});
      indices.insert(indices.end(), {k, k + 1, k + 2, k, k + 2, k + 3});
    }
    if (indices.empty()) return;
    SDL_RenderGeometry(sdl, st ? st->texture : nullptr, vertices.data(),
                       static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
  }

  // ---------------------------------------------------------------- UI

  void drawUINode(const GameObject& o, SDL_FRect rect, float uiScale, float canvasScale) {
    if (!o.activeSelf() || o.destroying()) return;
    if (const UIRect* r = o.get<UIRect>()) {
      rect = {r->screenX * uiScaleX,
              static_cast<float>(area.h) - (r->screenY + r->screenH) * uiScaleY,
              r->screenW * uiScaleX, r->screenH * uiScaleY};
      if (o.get<Canvas>() == nullptr) uiScale = r->screenScale;
    }
    const UIButton* button = o.get<UIButton>();
    Color dim = button && !button->interactable ? button->disabledTint : Color{1, 1, 1, 1};
    if (const UIImage* img = o.get<UIImage>(); img && img->enabled())
      drawImage(*img, rect, times(img->color, dim));
    if (const UIText* t = o.get<UIText>(); t && t->enabled())
      drawText(o, *t, rect, uiScale, canvasScale, times(t->color, dim));
    for (const GameObject* child : o.children()) drawUINode(*child, rect, uiScale, canvasScale);
    if (button && button->focused) drawFocusRing(rect);
  }

  // The keys' focus: a white frame with a dark edge just outside the button, seen on any art.
  void drawFocusRing(SDL_FRect rect) {
    const float t = std::max(2.0f, static_cast<float>(area.h) / 320.0f);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    for (int layer = 0; layer < 2; ++layer) {
      const float grow = layer == 0 ? 2 * t : t;
      const SDL_FRect r{rect.x - grow, rect.y - grow, rect.w + 2 * grow, rect.h + 2 * grow};
      if (layer == 0)
        SDL_SetRenderDrawColor(sdl, 28, 16, 48, 200);
      else
        SDL_SetRenderDrawColor(sdl, 255, 255, 255, 255);
      const SDL_FRect sides[4] = {{r.x, r.y, r.w, t},
                                  {r.x, r.y + r.h - t, r.w, t},
                                  {r.x, r.y, t, r.h},
                                  {r.x + r.w - t, r.y, t, r.h}};
      SDL_RenderFillRectsF(sdl, sides, 4);
    }
  }

  void drawImage(const UIImage& img, SDL_FRect rect, Color c) {
    if (c.a <= 0 || rect.w <= 0 || rect.h <= 0) return;
    // Wholly outside the game area (a list's other pages): clipped anyway, and its picture
    // keeps waiting for its texture.
    if (rect.x >= static_cast<float>(area.w) || rect.y >= static_cast<float>(area.h) ||
        rect.x + rect.w <= 0 || rect.y + rect.h <= 0)
      return;
    const SpriteTexture* st = sprite(img.sprite.name);
    if (!st) {
      if (img.sprite) return;  // unknown sprite: logged once, not drawn
      SDL_Color sc = toSdl(c);
      SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(sdl, sc.r, sc.g, sc.b, sc.a);
      SDL_RenderFillRectF(sdl, &rect);
      return;
    }
    SDL_FRect dst = rect;
    if (img.preserveAspect && st->info.width > 0 && st->info.height > 0) {
      float aspect = static_cast<float>(st->info.width) / static_cast<float>(st->info.height);
      if (rect.w / rect.h > aspect) {
        dst.w = rect.h * aspect;
        dst.x = rect.x + (rect.w - dst.w) * 0.5f;
      } else {
        dst.h = rect.w / aspect;
        dst.y = rect.y + (rect.h - dst.h) * 0.5f;
      }
    }
    const SDL_Rect& kept = st->crop;
    float sx = dst.w / static_cast<float>(std::max(1, st->info.width));
    float sy = dst.h / static_cast<float>(std::max(1, st->info.height));
    dst = {dst.x + static_cast<float>(kept.x) * sx, dst.y + static_cast<float>(kept.y) * sy,
           static_cast<float>(kept.w) * sx, static_cast<float>(kept.h) * sy};
    tint(st->texture, c);
    if (st->opaque && c.a >= 1) SDL_SetTextureBlendMode(st->texture, SDL_BLENDMODE_NONE);
    SDL_RenderCopyF(sdl, st->texture, nullptr, &dst);
    SDL_SetTextureBlendMode(st->texture, SDL_BLENDMODE_BLEND);
  }

  void drawText(const GameObject& o, const UIText& t, SDL_FRect rect, float uiScale,
                float canvasScale, Color c) {
    if (t.text.empty() || c.a <= 0 || uiScale <= 0) return;
    // Rasterised at the laid-out size; animated scale stretches the texture instead of making a
    // new one every frame.
    TextAlign align = parseAlign(t.align);
    const TextRim rim = uiTextRim(t, canvasScale, uiScaleY);
    const TextCache::Texture tex =
        text.get(textOwner(o, true), translate(t.text), uiTextPixels(t, canvasScale, uiScaleY),
                 t.bold, align, rim);
    if (!tex.texture) return;
    float w = tex.width * uiScale;
    float h = tex.height * uiScale;
    if (rect.w > 0 && w > rect.w) {  // too long for its box: shrink to fit
      h *= rect.w / w;
      w = rect.w;
    }
    float x = align == TextAlign::Left    ? rect.x
              : align == TextAlign::Right ? rect.x + rect.w - w
                                          : rect.x + (rect.w - w) * 0.5f;
    SDL_FRect dst{x, rect.y + (rect.h - h) * 0.5f, w, h};
    if (!rim.none()) {  // the rim and shadow are in the texture, around the letters
      const float k = tex.width > 0 ? w / tex.width : 1.0f;
      dst = {dst.x - tex.left * k, dst.y - tex.top * k, dst.w + (tex.left + tex.right) * k,
             dst.h + (tex.top + tex.bottom) * k};
      tint(tex.texture, c);
      SDL_RenderCopyF(sdl, tex.texture, nullptr, &dst);
      return;
    }
    // A coloured rim and shadow: the same cached letters, drawn underneath in that colour.
    const float unit = canvasScale * uiScaleY * uiScale;  // output pixels per canvas unit
    const Color dark{t.outlineColor.r, t.outlineColor.g, t.outlineColor.b, t.outlineColor.a * c.a};
    if (t.shadow.x != 0 || t.shadow.y != 0) {
      SDL_FRect s{dst.x + t.shadow.x * unit, dst.y - t.shadow.y * unit, dst.w, dst.h};
      tint(tex.texture, dark);
      SDL_RenderCopyF(sdl, tex.texture, nullptr, &s);
    }
    if (t.outline > 0) {
      const float r = std::max(1.0f, t.outline * unit);
      tint(tex.texture, dark);
      for (int k = 0; k < 8; ++k) {
        const float a = static_cast<float>(k) * 0.7853982f;
        SDL_FRect o{dst.x + r * std::cos(a), dst.y + r * std::sin(a), dst.w, dst.h};
        SDL_RenderCopyF(sdl, tex.texture, nullptr, &o);
      }
    }
    tint(tex.texture, c);
    SDL_RenderCopyF(sdl, tex.texture, nullptr, &dst);
  }
};

Renderer::Renderer(SDL_Renderer* target, RenderSettings settings) {
  if (!settings.sprites) settings.sprites = art::spriteSource();
  impl_ = std::make_unique<Impl>(target, std::move(settings));
}
Renderer::~Renderer() = default;

void Renderer::draw(Engine& engine, PixelRect area) {
  impl_->frame(engine, area);
}
void Renderer::draw(Engine& engine, int outputW, int outputH) {
  impl_->frame(engine, letterbox(outputW, outputH));
}
bool Renderer::hasFont() const {
  return impl_->text.hasFont();
}
std::size_t Renderer::textCacheSize() const {
  return impl_->text.size();
}
std::size_t Renderer::spriteCacheSize() const {
  return impl_->textureCount;
}
std::size_t Renderer::waitingSpriteCount() const {
  std::size_t n = 0;
  for (const auto& [name, st] : impl_->sprites) n += st.waiting.empty() ? 0 : 1;
  return n;
}
bool Renderer::hasSpriteTexture(const std::string& name) const {
  auto it = impl_->sprites.find(name);
  return it != impl_->sprites.end() && it->second.texture != nullptr;
}
void Renderer::prepare(Engine& engine) {
  impl_->prepare(engine);
}
bool Renderer::loading() const {
  return impl_->loading();
}
std::size_t Renderer::preparedSpriteCount() const {
  return impl_->preparedSprites;
}
std::size_t Renderer::spritesDrawnAhead() const {
  return impl_->spritesDrawnAhead;
}
const std::vector<std::string>& Renderer::lateSprites() const {
  return impl_->lateSprites;
}
std::uint64_t Renderer::textRasterCount() const {
  return impl_->text.rasterCount();
}
const TextCache& Renderer::texts() const {
  return impl_->text;
}
const RenderSettings& Renderer::settings() const {
  return impl_->settings;
}

}  // namespace sky
