// Cost of drawing a busy frame with the software renderer, and of one frame's UI layout.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "content/art/sprites.h"
#include "platform/core/components/render.h"
#include "platform/core/components/ui.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_system.h"

namespace sky {
namespace {

// Small sprites of the catalogue (not the full-screen backgrounds), cycled.
std::vector<std::string> smallSprites() {
  std::vector<std::string> names;
  for (const auto& s : art::spriteCatalog())
    if (s.width <= 256 && s.height <= 256) names.push_back(s.name);
  // Keeps the list non-empty, because buildBusyStage takes an index modulo its size and a size of
  // zero would be undefined behaviour.
  if (names.empty()) names.push_back("coin");
  return names;
}

// Layers are kept apart by sorting order: the background at -10, the sprites at 0 to 3, the texts
// at 10.
void buildBusyStage(Engine& e, int sprites, int texts) {
  e.setScreenSize(540, 960);
  // A fixed seed gives both scaling benchmarks the same positions and angles, so their times can
  // be compared.
  seedRandom(7);
  auto names = smallSprites();
  auto& bg = e.createObject("background");
  bg.add<SpriteRenderer>().sprite.name = "bg_back_0";
  bg.get<SpriteRenderer>()->sortingOrder = -10;
  for (int i = 0; i < sprites; ++i) {
    auto& o = e.createObject("sprite");
    o.setPosition({randomRange(-2.6f, 2.6f), randomRange(-4.8f, 4.8f), 0});
    // Only every third sprite draws a random angle, so changing this condition also shifts the
    // random positions of the sprites and texts after it.
    o.setRotation(i % 3 == 0 ? randomRange(0.0f, 360.0f) : 0.0f);
    auto& r = o.add<SpriteRenderer>();
    r.sprite.name = names[static_cast<std::size_t>(i) % names.size()];
    r.sortingOrder = i % 4;
  }
  for (int i = 0; i < texts; ++i) {
    auto& o = e.createObject("text");
    o.setPosition({randomRange(-2.0f, 2.0f), randomRange(-4.0f, 4.0f), 0});
    auto& t = o.add<TextMesh>();
    // Each text is different, from "+10" for i = 0 to "+200" for i = 19, so no two can share one
    // rasterised string.
    t.text = "+" + std::to_string(10 * (i + 1));
    t.sortingOrder = 10;
  }
}

void renderFrame(benchmark::State& state, bool smooth) {
  // Must come before the renderer is made, since SDL reads the variable when its video starts; the
  // last argument replaces a value already set.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  Engine e;
  buildBusyStage(e, 300, 20);
  RenderSettings settings;
  settings.smoothScaling = smooth;
  OffscreenRenderer out(540, 960, settings);
  if (!out.ok()) {
    // This only marks the run as failed, so the function has to return by itself before it
    // renders.
    state.SkipWithError("no software renderer");
    return;
  }
  out.render(e);  // textures and texts are made on the first frame
  for (auto _ : state) benchmark::DoNotOptimize(out.render(e).data());
  // kIsRate divides the iteration count by the measured time, which makes the counter frames per
  // second.
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
void BM_SoftwareFrame300Sprites20Texts(benchmark::State& s) {
  renderFrame(s, true);
}
void BM_SoftwareFrame300Sprites20TextsNearest(benchmark::State& s) {
  renderFrame(s, false);
}
BENCHMARK(BM_SoftwareFrame300Sprites20Texts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoftwareFrame300Sprites20TextsNearest)->Unit(benchmark::kMillisecond);

// A menu-like canvas: a title, a row of buttons and a 6-panel weapon list: 61 elements.
void buildMenu(Engine& e) {
  e.setScreenSize(540, 960);
  auto& canvas = e.createObject("canvas");
  canvas.add<Canvas>();
  // Returns the new object by reference, so a caller can add components to it or pass it on as the
  // next parent.
  auto element = [&](GameObject& parent, Vec2 offset, Vec2 size) -> GameObject& {
    auto& o = e.createObject("element", &parent);
    auto& r = o.add<UIRect>();
    r.offset = offset;
    r.size = size;
    return o;
  };
  element(canvas, {0, 700}, {900, 200}).add<UIText>().text = "Skyblade";
  for (int i = 0; i < 4; ++i) {
    // The four x offsets are -360, -120, 120 and 360, a row symmetric about zero with gaps of 40
    // between buttons.
    auto& b = element(canvas, {-360.0f + 240.0f * i, -800}, {200, 200});
    b.add<UIImage>();
    b.add<UIButton>();
    element(b, {0, 0}, {160, 160}).add<UIImage>();
  }
  auto& view = element(canvas, {0, 0}, {1080, 900});
  auto& scroll = view.add<ScrollSnap>();
  auto& content = element(view, {0, 0}, {1080, 900});
  scroll.content = ObjectRef(&content);
  for (int p = 0; p < 6; ++p) {
    // Panels start 600 apart and are 500 wide, so the offsets run from 0 to 3000, well past the
    // view's width of 1080.
    auto& panel = element(content, {600.0f * p, 0}, {500, 800});
    panel.add<UIImage>();
    panel.add<UIButton>();
    element(panel, {0, 100}, {300, 500}).add<UIImage>();
    element(panel, {0, -250}, {400, 100}).add<UIText>().text = "2500";
    auto& buy = element(panel, {0, -350}, {300, 90});
    buy.add<UIButton>();
    element(buy, {0, 0}, {280, 80}).add<UIText>().text = "Buy";
    element(panel, {-200, 350}, {64, 64}).add<UIImage>();
  }
}

void BM_UILayout61Elements(benchmark::State& state) {
  Engine e;
  buildMenu(e);
  auto ui = std::make_unique<UISystem>();
  // Taken before the move below empties ui; the engine then owns the system, so the pointer is
  // good only while e lives.
  UISystem* sys = ui.get();
  e.addSystem(std::move(ui));
  // One untimed step keeps first-frame work out of the figure; the loop then times layout alone,
  // not a whole engine step.
  e.step(1.0 / 60);
  for (auto _ : state) sys->layout(e);
}
BENCHMARK(BM_UILayout61Elements)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sky
