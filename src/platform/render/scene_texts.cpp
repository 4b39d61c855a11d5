#include "platform/render/scene_texts.h"

#include <algorithm>
#include <cmath>

#include "platform/core/components/render.h"
#include "platform/core/components/ui.h"
#include "platform/core/engine.h"
#include "platform/render/text_cache.h"
#include "platform/text/translations.h"

namespace sky {

float worldPixelsPerUnit(const Engine& engine, int areaHeight) {
  // orthographicSize is half the visible height, so size 5 in a 720 pixel area gives 72 pixels per
  // unit; the floor keeps a zero size from dividing by zero.
  return static_cast<float>(areaHeight) /
         (2.0f * std::max(engine.camera().orthographicSize, 1e-4f));
}

int worldTextPixels(const TextMesh& t, float pixelsPerUnit) {
  return static_cast<int>(std::lround(t.fontSize * pixelsPerUnit));
}

int uiTextPixels(const UIText& t, float canvasScale, float uiScaleY) {
  return static_cast<int>(std::lround(t.fontSize * canvasScale * uiScaleY));
}

TextRim uiTextRim(const UIText& t, float canvasScale, float uiScaleY) {
  const Color& c = t.outlineColor;
  if (c.r != 0 || c.g != 0 || c.b != 0 || c.a <= 0) return {};
  if (t.outline <= 0 && t.shadow.x == 0 && t.shadow.y == 0) return {};
  const float unit = canvasScale * uiScaleY;  // pixels per canvas unit at the rasterised size
  TextRim rim;
  // A thin outline still gets one pixel: 0.5 at unit 0.6 is 0.3, which rounds to 0 and is raised
  // to 1.
  rim.radius = t.outline > 0 ? std::max(1, static_cast<int>(std::lround(t.outline * unit))) : 0;
  rim.shadowX = static_cast<int>(std::lround(t.shadow.x * unit));
  // The sign flips because surface rows count downwards: shadow.y of -2 at unit 1.5 gives 3 rows
  // down.
  rim.shadowY = static_cast<int>(std::lround(-t.shadow.y * unit));
  rim.alpha = static_cast<std::uint8_t>(std::lround(std::clamp(c.a, 0.0f, 1.0f) * 255.0f));
  return rim;
}

namespace {

struct Sizes {
  float pixelsPerUnit = 1;
  float uiScaleY = 1;
  float screenW = 1, screenH = 1;
  float fallbackCanvasScale = 1;
};

void requestTree(TextCache& cache, const GameObject& o, const Sizes& sizes, float canvasScale,
                 TextCache::Keep keep) {
  if (const Canvas* c = o.get<Canvas>()) canvasScale = c->scaleFor(sizes.screenW, sizes.screenH);
  if (const UIText* t = o.get<UIText>())
    cache.request(translate(t->text), uiTextPixels(*t, canvasScale, sizes.uiScaleY), t->bold,
                  parseAlign(t->align), uiTextRim(*t, canvasScale, sizes.uiScaleY), keep);
  if (const TextMesh* t = o.get<TextMesh>())
    cache.request(translate(t->text), worldTextPixels(*t, sizes.pixelsPerUnit), t->bold,
                  TextAlign::Center, {}, keep);
  for (const GameObject* child : o.children()) requestTree(cache, *child, sizes, canvasScale, keep);
}

}  // namespace

void requestSceneTexts(TextCache& cache, const Engine& engine, PixelRect area) {
  Sizes sizes;
  sizes.pixelsPerUnit = worldPixelsPerUnit(engine, area.h);
  sizes.screenW = static_cast<float>(std::max(1, engine.screenWidth()));
  sizes.screenH = static_cast<float>(std::max(1, engine.screenHeight()));
  sizes.uiScaleY = static_cast<float>(area.h) / sizes.screenH;
  for (const auto& o : engine.objects())
    if (const Canvas* c = o->get<Canvas>()) {
      sizes.fallbackCanvasScale = c->scaleFor(sizes.screenW, sizes.screenH);
      break;
    }
  cache.newScene();
  // Roots only: children are reached through the walk, with their own canvas's scale instead of
  // the fallback.
  for (const auto& o : engine.objects())
    if (!o->destroying() && !o->parent())
      requestTree(cache, *o, sizes, sizes.fallbackCanvasScale, TextCache::Keep::UntilDrawn);
  // Templates are copied again and again (floating scores): their texts stay for the scene.
  for (const auto& [name, t] : engine.loadedTemplates())
    if (t && t->prototype)
      requestTree(cache, *t->prototype, sizes, sizes.fallbackCanvasScale,
                  TextCache::Keep::WholeScene);
}

}  // namespace sky
