#pragma once
// The texts a scene may show, at the pixel sizes the renderer draws them at: asked for ahead so
// they are rasterised on the workers before they are first drawn.
#include "platform/render/renderer.h"

namespace sky {

class Engine;
class TextCache;
struct TextRim;
class TextMesh;
class UIText;

/// Output pixels per world unit when the main camera fills `areaHeight` pixels.
float worldPixelsPerUnit(const Engine& engine, int areaHeight);
/// The pixel size a world text is rasterised at.
int worldTextPixels(const TextMesh& t, float pixelsPerUnit);
/// The pixel size a UI text is rasterised at; `uiScaleY`: output pixels per screen pixel.
int uiTextPixels(const UIText& t, float canvasScale, float uiScaleY);
/// The rim and shadow rasterised with a UI text (none unless they are black: a tinted texture
/// keeps only a black rim as it is).
TextRim uiTextRim(const UIText& t, float canvasScale, float uiScaleY);

/// Asks `cache` for the text of every object of the scene, shown or hidden, and of the loaded
/// templates, as they would be drawn into `area` (output pixels). A UI text outside any canvas
/// (a template's) is asked for at the first canvas's scale.
void requestSceneTexts(TextCache& cache, const Engine& engine, PixelRect area);

}  // namespace sky
