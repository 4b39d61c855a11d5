// Texts rasterised on the workers, drawn through the real renderer offscreen: the same pixels as
// rasterising inline, a changed text standing in with its previous value until the new one is
// ready, a new text never blank, and texts asked for ahead drawn without rasterising again.
#include "platform/render/text_cache.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/core/components/render.h"
#include "platform/core/components/ui.h"
#include "platform/core/engine.h"
#include "platform/core/worker_pool.h"
#include "platform/render/renderer.h"
#include "platform/render/scene_texts.h"
#include "platform/testing/solid_sprites.h"
#include "platform/ui/ui_system.h"

namespace sky {
namespace {

constexpr int kW = 540, kH = 960;

// Holds a pool's only worker until opened, so a text asked for meanwhile stays queued.
struct Gate {
  std::mutex m;
  std::condition_variable cv;
  bool open = false, entered = false;
  void block(WorkerPool& pool) {
    pool.submit([this] {
      std::unique_lock lock(m);
      entered = true;
      cv.notify_all();
      cv.wait(lock, [this] { return open; });
    });
    std::unique_lock lock(m);
    cv.wait(lock, [this] { return entered; });  // the worker is busy from here on
  }
  void release() {
    std::lock_guard lock(m);
    open = true;
    cv.notify_all();
  }
};

class TextCacheTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 1); }
  void SetUp() override {
    engine.setScreenSize(kW, kH);
    engine.addSystem(std::make_unique<UISystem>());
    // A canvas authored at twice the screen (scale 0.5): sizes asked for ahead must match.
    auto& canvas = engine.createObject("canvas");
    auto& cv = canvas.add<Canvas>();
    cv.referenceWidth = 2 * kW;
    cv.referenceHeight = 2 * kH;
    coins = &uiText(canvas, "coins", {0, 400}, "Coins 120");  // rows 240-320
    coins->outline = 4;                                       // a 2 px rim, made with the text
    coins->shadow = {0, -5};
    panel = &engine.createObject("panel", &canvas);
    panel->add<UIRect>().size = {2 * kW, 2 * kH};
    uiText(*panel, "message", {0, -300}, "Out of Knives !");  // rows 590-670
    panel->setActive(false);
    auto& score = engine.createObject("score");
    score.setPosition({0, -4, 0});  // 864 px from the top
    auto& mesh = score.add<TextMesh>();
    mesh.text = "+10";
    mesh.fontSize = 0.5f;  // 48 px at 96 px per unit
  }
  void TearDown() override { gate.release(); }

  UIText& uiText(GameObject& parent, const std::string& name, Vec2 offset, const char* text) {
    auto& o = engine.createObject(name, &parent);
    auto& r = o.add<UIRect>();
    r.offset = offset;
    r.size = {900, 160};
    auto& t = o.add<UIText>();
    t.text = text;
    t.fontSize = 80;  // 40 px
    return t;
  }
  RenderSettings settings(WorkerPool& pool) {
    RenderSettings s;
    s.sprites = testing::solidSprites();
    s.background = {0, 0, 0, 1};
    s.textWorkers = &pool;
    return s;
  }
  std::vector<std::uint32_t> frame(OffscreenRenderer& out) {
    engine.step(1.0 / 60.0);
    return out.render(engine);
  }
  static void waitReady(OffscreenRenderer& out) {
    while (out.renderer()->texts().pendingCount() > 0) std::this_thread::yield();
  }
  /// The picture drawn from scratch with every text rasterised inline.
  std::vector<std::uint32_t> reference() {
    OffscreenRenderer fresh(kW, kH, settings(inlinePool));
    return frame(fresh);
  }
  static int inked(const std::vector<std::uint32_t>& px, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < kW; ++x)
        if ((px[static_cast<std::size_t>(y * kW + x)] >> 8) != 0) ++n;  // not black
    return n;
  }

  WorkerPool inlinePool{0};
  WorkerPool threads{3};
  WorkerPool single{1};
  Gate gate;
  Engine engine;
  UIText* coins = nullptr;
  GameObject* panel = nullptr;
};

TEST_F(TextCacheTest, TheWorkersDrawTheSamePixelsAsInline) {
  OffscreenRenderer inl(kW, kH, settings(inlinePool)), pooled(kW, kH, settings(threads));
  ASSERT_TRUE(inl.ok() && pooled.ok());
  if (!inl.renderer()->hasFont()) GTEST_SKIP() << "no font on this machine";
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"the first frame", [] {}},
      {"a changed number", [&] { coins->text = "Coins 121"; }},
      {"a panel shown", [&] { panel->setActive(true); }},
      {"a longer text", [&] { coins->text = "Coins 1000000"; }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    auto a = frame(inl);
    frame(pooled);
    waitReady(pooled);
    auto b = pooled.render(engine);
    EXPECT_GT(inked(a, 0, kH), 500);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == reference());
  }
  EXPECT_EQ(inl.renderer()->texts().previousShown(), 0u);  // inline: always ready
}

TEST_F(TextCacheTest, AChangedTextShowsItsPreviousOneUntilTheNewOneIsReady) {
  OffscreenRenderer out(kW, kH, settings(single));
  ASSERT_TRUE(out.ok());
  if (!out.renderer()->hasFont()) GTEST_SKIP() << "no font on this machine";
  auto before = frame(out);
  waitReady(out);
  ASSERT_TRUE(frame(out) == reference());

  gate.block(single);
  coins->text = "Coins 121";
  // A new object with a text on the same frame: it has nothing to show yet, so it waits.
  auto& late = engine.createObject("late");
  late.setPosition({0, 1, 0});  // 384 px from the top
  auto& mesh = late.add<TextMesh>();
  mesh.text = "Combo x2";
  mesh.fontSize = 0.5f;
  const auto waitedBefore = out.renderer()->texts().waited();
  auto during = frame(out);
  EXPECT_EQ(out.renderer()->texts().previousShown(), 1u);
  EXPECT_EQ(out.renderer()->texts().waited(), waitedBefore + 1);
  EXPECT_EQ(out.renderer()->texts().pendingCount(), 1u);
  // The coins line is the previous value, exactly; the new object is drawn whole.
  auto sameRows = [&](const std::vector<std::uint32_t>& x, const std::vector<std::uint32_t>& y,
                      int y0, int y1) {
    return std::equal(x.begin() + y0 * kW, x.begin() + y1 * kW, y.begin() + y0 * kW);
  };
  EXPECT_TRUE(sameRows(during, before, 200, 320));
  auto now = reference();
  EXPECT_TRUE(sameRows(during, now, 330, kH));  // the new text and the world text
  EXPECT_FALSE(sameRows(now, before, 200, 320));

  // Still not ready a frame later: still the previous value, never blank.
  auto again = frame(out);
  EXPECT_TRUE(sameRows(again, before, 200, 320));
  gate.release();
  waitReady(out);
  EXPECT_TRUE(frame(out) == now);
}

// With no workers and a load budget (the browser build) a scene's texts are not all rasterised
// in the frame that prepares it: as many a load frame as the budget allows (here the least, one),
// each once, and the first frame shown has them all, the same pixels as rasterised with the scene.
TEST_F(TextCacheTest, WithNoWorkersTheScenesTextsAreMadeAFewALoadFrame) {
  const char* lines[] = {"Stage1", "Stage2", "Stage3", "Stage4", "Stage5", "Stage6"};
  for (int i = 0; i < 6; ++i)
    uiText(*panel, lines[i], {0, 100.0f * static_cast<float>(i)}, lines[i]);
  panel->setActive(true);
  const auto want = reference();
  RenderSettings s = settings(inlinePool);
  s.loadPixelsPerFrame = 1;
  OffscreenRenderer out(kW, kH, s);
  ASSERT_TRUE(out.ok());
  if (!out.renderer()->hasFont()) GTEST_SKIP() << "no font on this machine";
  const TextCache& texts = out.renderer()->texts();
  // Coins, the message, the world score and six lines: nine texts.
  frame(out);
  EXPECT_EQ(texts.rasterCount(), 0u) << "the preparing frame";
  std::vector<std::uint64_t> made;
  while (out.renderer()->loading()) {
    ASSERT_LT(made.size(), 12u) << "never done";
    frame(out);
    made.push_back(texts.rasterCount());
  }
  EXPECT_EQ(made, (std::vector<std::uint64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  auto shown = frame(out);
  EXPECT_EQ(texts.rasterCount(), 9u) << "none made again";
  EXPECT_EQ(texts.waited(), 0u);
  EXPECT_TRUE(shown == want);
}

// The start-up path: texts asked for before there is a renderer (at the scene's sizes, before
// its first layout) are the very ones the first frames draw.
TEST_F(TextCacheTest, TextsAskedForAheadAreDrawnWithoutRasterisingAgain) {
  RenderSettings s = settings(threads);
  s.texts = std::make_shared<TextCache>(nullptr, s.fontPath, s.textCacheFrames, &threads);
  if (!s.texts->hasFont()) GTEST_SKIP() << "no font on this machine";
  requestSceneTexts(*s.texts, engine, {0, 0, kW, kH});
  const auto asked = s.texts->rasterCount();
  EXPECT_EQ(asked, 3u);  // coins, the hidden panel's message, the world score
  while (s.texts->pendingCount() > 0) std::this_thread::yield();
  OffscreenRenderer out(kW, kH, s);
  ASSERT_TRUE(out.ok());
  auto first = frame(out);
  panel->setActive(true);
  auto withPanel = frame(out);
  const TextCache& texts = out.renderer()->texts();
  EXPECT_EQ(texts.rasterCount(), asked);
  EXPECT_EQ(texts.waited(), 0u);
  EXPECT_EQ(texts.previousShown(), 0u);
  EXPECT_TRUE(withPanel == reference());
  EXPECT_GT(inked(withPanel, 480, kH), inked(first, 480, kH));
}

}  // namespace
}  // namespace sky
