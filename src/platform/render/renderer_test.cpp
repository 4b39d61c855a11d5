// Offscreen frames checked at known pixels: where sprites stand, how they are tinted, sorted,
// transformed and hidden; letterboxing; texts and their cache; UI images; particles and trails.
#include "platform/render/renderer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/core/components/render.h"
#include "platform/core/components/ui.h"
#include "platform/core/engine.h"
#include "platform/core/worker_pool.h"
#include "platform/paint/layers.h"
#include "platform/render/text_cache.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/solid_sprites.h"
#include "platform/testing/temp_dir.h"
#include "platform/ui/ui_system.h"

namespace sky {
namespace {

constexpr int kW = 540, kH = 960;                   // 96 px per world unit with the default camera
constexpr std::uint32_t kBackground = 0x336699ffu;  // RenderSettings below
constexpr std::uint32_t kRed = 0xff0000ffu, kWhite = 0xffffffffu, kBlack = 0x000000ffu;

RenderSettings testSettings() {
  RenderSettings s;
  s.background = {0.2f, 0.4f, 0.6f, 1};
  s.sprites = testing::solidSprites();
  return s;
}

int channelDiff(std::uint32_t a, std::uint32_t b, int shift) {
  return std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff));
}
bool near(std::uint32_t a, std::uint32_t b, int tolerance = 3) {
  return channelDiff(a, b, 24) <= tolerance && channelDiff(a, b, 16) <= tolerance &&
         channelDiff(a, b, 8) <= tolerance;
}

class RendererTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 1); }
  void SetUp() override {
    engine.setScreenSize(kW, kH);
    ASSERT_TRUE(out.ok());
  }

  SpriteRenderer& sprite(const std::string& name, Vec3 pos, Color c = {}, int order = 0) {
    auto& o = engine.createObject(name);
    o.setPosition(pos);
    auto& r = o.add<SpriteRenderer>();
    r.sprite.name = name;
    r.color = c;
    r.sortingOrder = order;
    return r;
  }
  /// The frame's pixel at a world point (default camera).
  std::uint32_t at(float wx, float wy) const {
    int x = static_cast<int>(270 + 96 * wx), y = static_cast<int>(480 - 96 * wy);
    return out.pixels()[static_cast<std::size_t>(y * kW + x)];
  }
  /// Pixels unlike the background inside a rectangle of output pixels (top-left origin).
  int inkIn(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (!near(out.pixels()[static_cast<std::size_t>(y * kW + x)], kBackground, 8)) ++n;
    return n;
  }
  void layoutAndRender() {
    engine.step(1.0 / 60.0);
    out.render(engine);
  }
  /// A changed text shows the one before until the workers have made it: waits for the new one.
  void settledRender() {
    layoutAndRender();
    while (out.renderer()->texts().pendingCount() > 0) std::this_thread::yield();
    layoutAndRender();
  }

  Engine engine;
  OffscreenRenderer out{kW, kH, testSettings()};
};

TEST_F(RendererTest, SpriteColourShowsWhereItStandsAndNowhereElse) {
  sprite("red", {1, 2, 0});
  out.render(engine);
  EXPECT_EQ(at(1, 2), kRed);
  EXPECT_EQ(at(1.4f, 2.4f), kRed);  // inside the 1 x 1 unit square
  EXPECT_EQ(at(1.6f, 2), kBackground);
  EXPECT_EQ(at(0, 0), kBackground);
}

TEST_F(RendererTest, TintMultipliesTheSpriteAndAlphaBlendsIt) {
  sprite("white", {-1, 0, 0}, {0, 1, 0, 1});
  sprite("white", {1, 0, 0}, {0, 1, 0, 0.5f});
  out.render(engine);
  EXPECT_EQ(at(-1, 0), 0x00ff00ffu);
  EXPECT_TRUE(near(at(1, 0), 0x1ab24cffu)) << std::hex << at(1, 0);  // half green over the sky
}

struct VisibilityCase {
  const char* what;
  std::function<void(SpriteRenderer&, GameObject& parent)> change;
  bool visible;
};

TEST_F(RendererTest, HiddenSpritesAreNotDrawn) {
  const VisibilityCase cases[] = {
      {"shown", [](SpriteRenderer&, GameObject&) {}, true},
      {"component disabled", [](SpriteRenderer& r, GameObject&) { r.setEnabled(false); }, false},
      {"object inactive", [](SpriteRenderer& r, GameObject&) { r.gameObject().setActive(false); },
       false},
      {"parent inactive", [](SpriteRenderer&, GameObject& p) { p.setActive(false); }, false},
      {"transparent", [](SpriteRenderer& r, GameObject&) { r.color.a = 0; }, false},
      {"sprite not in the catalogue",
       [](SpriteRenderer& r, GameObject&) { r.sprite.name = "nope"; }, false},
  };
  for (const auto& c : cases) {
    Engine e;
    e.setScreenSize(kW, kH);
    auto& parent = e.createObject("parent");
    auto& o = e.createObject("child", &parent);
    auto& r = o.add<SpriteRenderer>();
    r.sprite.name = "red";
    c.change(r, parent);
    out.render(e);
    EXPECT_EQ(at(0, 0) == kRed, c.visible) << c.what;
  }
}

TEST_F(RendererTest, SortingOrderThenCreationOrderDecidesWhatIsOnTop) {
  const struct {
    int first, second;
    std::uint32_t top;
  } cases[] = {{0, 0, kWhite}, {1, 0, kRed}, {0, 1, kWhite}, {-3, -5, kRed}};
  for (const auto& c : cases) {
    Engine e;
    e.setScreenSize(kW, kH);
    auto add = [&](const char* name, int order) {
      auto& r = e.createObject(name).add<SpriteRenderer>();
      r.sprite.name = name;
      r.sortingOrder = order;
    };
    add("red", c.first);
    add("white", c.second);
    out.render(e);
    EXPECT_EQ(at(0, 0), c.top) << c.first << " vs " << c.second;
  }
}

struct TransformCase {
  const char* what;
  Vec3 position, scale;
  float rotation;
  bool flipX;
  Vec2 inside, outside;
};

TEST_F(RendererTest, PositionScaleRotationAndPivotPlaceTheSprite) {
  // "post" is 0.5 x 2 units standing on its bottom edge.
  const TransformCase cases[] = {
      {"upright", {0, 0, 0}, {1, 1, 1}, 0, false, {0, 1.5f}, {0, -0.5f}},
      {"scaled", {0, 0, 0}, {2, 2, 1}, 0, false, {0.4f, 3.5f}, {0, -0.5f}},
      {"turned left", {0, 0, 0}, {1, 1, 1}, 90, false, {-1.5f, 0}, {0, 1.5f}},
      {"turned right", {0, 0, 0}, {1, 1, 1}, -90, false, {1.5f, 0}, {-1.5f, 0}},
      {"upside down by scale", {0, 0, 0}, {1, -1, 1}, 0, false, {0, -1.5f}, {0, 1.5f}},
      {"moved", {-1, -2, 0}, {1, 1, 1}, 0, true, {-1, -0.5f}, {0, 1.5f}},
  };
  for (const auto& c : cases) {
    Engine e;
    e.setScreenSize(kW, kH);
    auto& o = e.createObject("post");
    o.setPosition(c.position);
    o.setLocalScale(c.scale);
    o.setRotation(c.rotation);
    auto& r = o.add<SpriteRenderer>();
    r.sprite.name = "post";
    r.flipX = c.flipX;
    out.render(e);
    EXPECT_EQ(at(c.inside.x, c.inside.y), kWhite) << c.what;
    EXPECT_EQ(at(c.outside.x, c.outside.y), kBackground) << c.what;
  }
}

TEST_F(RendererTest, ChildFollowsItsParentsTransformAndTheCameraMovesTheView) {
  auto& parent = engine.createObject("parent");
  parent.setPosition({1, 1, 0});
  parent.setRotation(90);
  auto& child = engine.createObject("post", &parent);
  child.setLocalPosition({1, 0, 0});  // world (1, 2), pointing towards -x
  child.add<SpriteRenderer>().sprite.name = "post";
  out.render(engine);
  EXPECT_EQ(at(0, 2), kWhite);
  EXPECT_EQ(at(1, 3), kBackground);

  engine.camera().position = {0, 2, -10};
  out.render(engine);
  EXPECT_EQ(at(0, 0), kWhite);
  EXPECT_EQ(at(0, 2), kBackground);
}

TEST(RendererLetterbox, LandscapeOutputGetsBlackBarsAtTheSides) {
  EXPECT_EQ(letterbox(960, 540), (PixelRect{328, 0, 304, 540}));
  EXPECT_EQ(letterbox(540, 1200), (PixelRect{0, 120, 540, 960}));
  EXPECT_EQ(letterbox(540, 960), (PixelRect{0, 0, 540, 960}));

  Engine e;
  e.setScreenSize(304, 540);
  e.createObject("red").add<SpriteRenderer>().sprite.name = "red";
  OffscreenRenderer wide(960, 540, testSettings());
  ASSERT_TRUE(wide.ok());
  const auto& px = wide.render(e);
  auto pixel = [&](int x, int y) { return px[static_cast<std::size_t>(y * 960 + x)]; };
  EXPECT_EQ(pixel(10, 270), kBlack);
  EXPECT_EQ(pixel(320, 100), kBlack);
  EXPECT_EQ(pixel(950, 270), kBlack);
  EXPECT_EQ(pixel(340, 100), kBackground);
  EXPECT_EQ(pixel(480, 270), kRed);              // the world is centred in the game area
  EXPECT_EQ(pixel(480 + 40, 270), kBackground);  // 54 px per unit here: half a unit is 27 px
}

TEST_F(RendererTest, WorldTextIsDrawnInsideItsBoxAndNotWhenHidden) {
  auto& o = engine.createObject("label");
  auto& t = o.add<TextMesh>();
  t.text = "+10 Skyblade";
  t.fontSize = 0.5f;  // 48 px
  out.render(engine);
  if (!out.renderer()->hasFont()) GTEST_SKIP() << "no font on this machine";
  EXPECT_GT(inkIn(270 - 200, 480 - 40, 270 + 200, 480 + 40), 200);
  EXPECT_EQ(inkIn(0, 0, kW, 400), 0);
  EXPECT_EQ(inkIn(0, 560, kW, kH), 0);

  t.setEnabled(false);
  out.render(engine);
  EXPECT_EQ(inkIn(0, 0, kW, kH), 0);
}

// A font path that is absent or no font: one log line, and the texts are drawn in the default.
TEST_F(RendererTest, AnUnusableFontFallsBackToTheDefaultWithOneLine) {
  auto& t = engine.createObject("label").add<TextMesh>();
  t.text = "+10 Skyblade";
  t.fontSize = 0.5f;
  if (!out.renderer()->hasFont()) GTEST_SKIP() << "no default font on this machine";
  sky::testing::TempDir dir;
  std::ofstream(dir / "not-a-font.ttf") << "plain text";
  for (const auto& bad : {dir / "absent.ttf", dir / "not-a-font.ttf"}) {
    SCOPED_TRACE(bad.string());
    sky::testing::LogCapture log;
    auto s = testSettings();
    s.fontPath = bad.string();
    OffscreenRenderer withBadFont(kW, kH, s);
    withBadFont.render(engine);
    EXPECT_TRUE(withBadFont.renderer()->hasFont());
    EXPECT_EQ(log.lines().size(), 1u) << log.dump();
    EXPECT_EQ(log.count(LogLevel::Warning, {bad.string(), "default font"}), 1) << log.dump();
    EXPECT_GT(withBadFont.renderer()->textRasterCount(), 0u);
  }
}

TEST_F(RendererTest, TheSameTextIsRasterisedOnceAndUnusedTextsAreDropped) {
  OffscreenRenderer quick(kW, kH, [] {
    auto s = testSettings();
    s.textCacheFrames = 10;
    return s;
  }());
  auto& t = engine.createObject("label").add<TextMesh>();
  t.text = "Score:120";
  for (int i = 0; i < 100; ++i) quick.render(engine);
  if (!quick.renderer()->hasFont()) GTEST_SKIP() << "no font on this machine";
  EXPECT_EQ(quick.renderer()->textRasterCount(), 1u);
  EXPECT_EQ(quick.renderer()->textCacheSize(), 1u);

  // A counter that changes every frame keeps only its recent values.
  for (int i = 0; i < 100; ++i) {
    t.text = "Score:" + std::to_string(i);
    quick.render(engine);
  }
  EXPECT_LE(quick.renderer()->textCacheSize(), 10u + 30u);

  t.gameObject().setActive(false);
  for (int i = 0; i < 60; ++i) quick.render(engine);
  EXPECT_EQ(quick.renderer()->textCacheSize(), 0u);
}

// Pictures a later scene is expected to show are drawn ahead on the workers and made textures one
// per frame; the scene that shows them does not draw them again, also when they are not ready.
TEST_F(RendererTest, ExpectedSpritesAreDrawnAheadOnceAndTexturedOnePerFrame) {
  struct Counts {
    std::mutex m;
    std::map<std::string, int> drawn;
    int of(const std::string& n) {
      std::lock_guard lock(m);
      return drawn[n];
    }
  };
  auto counts = std::make_shared<Counts>();
  auto s = testSettings();
  s.sprites.draw = [counts, base = s.sprites.draw](std::string_view n) {
    {
      std::lock_guard lock(counts->m);
      ++counts->drawn[std::string(n)];
    }
    return base(n);
  };
  OffscreenRenderer ahead(kW, kH, s);
  ASSERT_TRUE(ahead.ok());
  ahead.render(engine);
  engine.expectSprites({"sky", "banner", "nosuch"});
  // Nothing is drawn ahead in a scene's first half second.
  for (int i = 0; i < 29; ++i) {
    engine.step(1.0 / 60.0);
    ahead.render(engine);
  }
  EXPECT_EQ(counts->of("sky"), 0);
  engine.step(1.0 / 60.0);
  std::size_t made = 0;
  while (made < 2) {
    ahead.render(engine);
    std::size_t now = ahead.renderer()->spritesDrawnAhead();
    ASSERT_LE(now - made, 1u) << "more than one texture in a frame";
    made = now;
    if (made < 2) std::this_thread::yield();
  }
  sprite("sky", {0, 0, 0});
  ahead.render(engine);
  EXPECT_EQ(ahead.pixels()[static_cast<std::size_t>(480 * kW + 270)], kWhite);
  EXPECT_TRUE(ahead.renderer()->lateSprites().empty());
  EXPECT_EQ(counts->of("sky"), 1);
  EXPECT_EQ(counts->of("banner"), 1);
  EXPECT_EQ(counts->of("nosuch"), 0);  // not in the catalogue: never drawn

  // Expected, then needed at once by a new scene: the scene waits for that same drawing.
  engine.expectSprites({"red"});
  ahead.render(engine);
  engine.loadSceneFromJson("Next", R"({"objects": []})");
  sprite("red", {0, 0, 0});  // in the new scene before its first frame
  ahead.render(engine);
  EXPECT_EQ(ahead.pixels()[static_cast<std::size_t>(480 * kW + 270)], kRed);
  EXPECT_EQ(counts->of("red"), 1);
  EXPECT_TRUE(ahead.renderer()->lateSprites().empty());
}

// A picture drawn ahead for later in this scene, needed while every worker is still busy: the
// frame takes that drawing (done here, at once) and draws nothing of its own, however slow the
// workers are.
TEST_F(RendererTest, APictureDrawnAheadButNotReadyIsTakenNotDrawnLate) {
  WorkerPool& pool = workers();
  if (pool.threadCount() == 0) GTEST_SKIP() << "no worker threads to keep busy";
  struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
  };
  auto gate = std::make_shared<Gate>();
  std::vector<WorkerPool::Ticket> busy;
  for (int i = 0; i < pool.threadCount(); ++i)
    busy.push_back(pool.submit([gate] {
      std::unique_lock lock(gate->m);
      gate->cv.wait(lock, [&] { return gate->open; });
    }));
  auto drawn = std::make_shared<std::atomic<int>>(0);
  auto s = testSettings();
  s.sprites.draw = [drawn, base = s.sprites.draw](std::string_view n) {
    if (n == "sky") ++*drawn;
    return base(n);
  };
  OffscreenRenderer out(kW, kH, s);
  ASSERT_TRUE(out.ok());
  out.render(engine);
  engine.expectSprites({"sky"});
  for (int i = 0; i < 40; ++i) {
    engine.step(1.0 / 60.0);
    out.render(engine);  // asked for at frame 30, queued behind the busy workers
  }
  EXPECT_EQ(*drawn, 0);
  sprite("sky", {0, 0, 0});
  out.render(engine);
  EXPECT_EQ(out.pixels()[static_cast<std::size_t>(480 * kW + 270)], kWhite);
  EXPECT_TRUE(out.renderer()->lateSprites().empty()) << out.renderer()->lateSprites()[0];
  EXPECT_EQ(*drawn, 1);
  {
    std::lock_guard lock(gate->m);
    gate->open = true;
  }
  gate->cv.notify_all();
  pool.waitAll(busy);
}

// A canvas 540 x 960 (scale 1) with one element.
struct UIFixture {
  GameObject* canvas;
  GameObject& element(Engine& e, Vec2 offset, Vec2 size, const std::string& name = "element") {
    auto& o = e.createObject(name, canvas);
    auto& r = o.add<UIRect>();
    r.offset = offset;
    r.size = size;
    return o;
  }
};
UIFixture makeCanvas(Engine& e, int order = 0) {
  auto& c = e.createObject("canvas");
  auto& cv = c.add<Canvas>();
  cv.referenceWidth = kW;
  cv.referenceHeight = kH;
  cv.sortingOrder = order;
  return {&c};
}

// How often each picture was drawn by the sprite source (on any thread).
struct DrawCounts {
  std::mutex m;
  std::map<std::string, int> drawn;
  int of(const std::string& n) {
    std::lock_guard lock(m);
    return drawn[n];
  }
};
RenderSettings countingSettings(const std::shared_ptr<DrawCounts>& counts) {
  auto s = testSettings();
  s.sprites.draw = [counts, base = s.sprites.draw](std::string_view n) {
    {
      std::lock_guard lock(counts->m);
      ++counts->drawn[std::string(n)];
    }
    return base(n);
  };
  return s;
}

struct WaitingCase {
  const char* what;
  /// Makes the "white" at world (1, 0), or canvas element, in use but not drawn.
  std::function<void(GameObject&)> hide, show;
};

// A scene's first frame makes the textures of what it draws; the pictures in use but not drawn
// wait, already drawn, and get theirs one per frame after, or when they are first drawn.
TEST_F(RendererTest, APictureGetsItsTextureWhenFirstDrawnAndTheWaitingOnesSoonAfter) {
  const WaitingCase cases[] = {
      {"object inactive", [](GameObject& o) { o.setActive(false); },
       [](GameObject& o) { o.setActive(true); }},
      {"transparent", [](GameObject& o) { o.get<SpriteRenderer>()->color.a = 0; },
       [](GameObject& o) { o.get<SpriteRenderer>()->color.a = 1; }},
      {"off screen",
       [](GameObject& o) {
         o.setPosition({9, 0, 0});
       },
       [](GameObject& o) {
         o.setPosition({1, 0, 0});
       }},
      {"UI image off screen",
       [](GameObject& o) {
         o.get<UIRect>()->offset = {900, 0};
       },
       [](GameObject& o) {
         o.get<UIRect>()->offset = {96, 0};
       }},
  };
  for (const auto& c : cases)
    for (const bool shownOnFrame2 : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (shownOnFrame2 ? ", shown on frame 2" : ""));
      auto counts = std::make_shared<DrawCounts>();
      OffscreenRenderer r(kW, kH, countingSettings(counts));
      ASSERT_TRUE(r.ok());
      Engine e;
      e.setScreenSize(kW, kH);
      e.addSystem(std::make_unique<UISystem>());
      auto& red = e.createObject("red");
      red.setPosition({-1, 0, 0});
      red.add<SpriteRenderer>().sprite.name = "red";
      GameObject* hidden = nullptr;
      if (std::string_view(c.what).starts_with("UI")) {
        auto ui = makeCanvas(e);
        hidden = &ui.element(e, {0, 0}, {96, 96});
        hidden->add<UIImage>().sprite.name = "white";
      } else {
        hidden = &e.createObject("white");
        hidden->setPosition({1, 0, 0});
        hidden->add<SpriteRenderer>().sprite.name = "white";
      }
      c.hide(*hidden);
      auto frame = [&] {
        e.step(1.0 / 60.0);
        r.render(e);
      };
      auto px = [&](float wx, float wy) {
        int x = static_cast<int>(270 + 96 * wx), y = static_cast<int>(480 - 96 * wy);
        return r.pixels()[static_cast<std::size_t>(y * kW + x)];
      };
      frame();
      EXPECT_EQ(px(-1, 0), kRed);
      EXPECT_EQ(px(1, 0), kBackground);
      EXPECT_TRUE(r.renderer()->hasSpriteTexture("red"));
      EXPECT_FALSE(r.renderer()->hasSpriteTexture("white"));
      EXPECT_EQ(r.renderer()->waitingSpriteCount(), 1u);
      EXPECT_EQ(counts->of("white"), 1) << "drawn with the scene, not at first sight";

      if (shownOnFrame2) {
        c.show(*hidden);
        frame();
        EXPECT_EQ(px(1, 0), kWhite);
        EXPECT_TRUE(r.renderer()->hasSpriteTexture("white"));
      } else {
        for (int i = 0; i < 4 && !r.renderer()->hasSpriteTexture("white"); ++i) frame();
        EXPECT_TRUE(r.renderer()->hasSpriteTexture("white")) << "still waiting after 5 frames";
        EXPECT_EQ(px(1, 0), kBackground);
      }
      EXPECT_EQ(r.renderer()->waitingSpriteCount(), 0u);
      EXPECT_EQ(r.renderer()->spriteCacheSize(), 2u);
      EXPECT_EQ(counts->of("red"), 1);
      EXPECT_EQ(counts->of("white"), 1);
      EXPECT_TRUE(r.renderer()->lateSprites().empty());
    }
}

// With a load budget (a build with no worker threads) a scene's pictures are drawn over the
// frames after it is prepared, about that many pixels a frame and at least one picture, each once;
// those frames show nothing of the scene, and the first frame that does shows it whole.
TEST_F(RendererTest, WithALoadBudgetAScenesPicturesAreDrawnOverFramesThenItIsShownWhole) {
  struct Case {
    const char* what;
    long budget;
    std::vector<int> drawnAfterEachLoadFrame;  // pictures drawn so far, frame by frame
    bool skyExpected = false;                  // the scene says it will show "sky" later
  };
  for (const Case& c :
       {Case{"no budget: all with the scene", 0, {}}, Case{"a picture a frame", 1, {1, 2, 3}},
        Case{"all three fit in one frame", 1 << 20, {3}},
        Case{"a picture expected later is drawn in the load frames too", 1, {1, 2, 3, 4}, true}}) {
    SCOPED_TRACE(c.what);
    auto counts = std::make_shared<DrawCounts>();
    RenderSettings settings = countingSettings(counts);
    settings.loadPixelsPerFrame = c.budget;
    OffscreenRenderer r(kW, kH, settings);
    ASSERT_TRUE(r.ok());
    Engine e;
    e.setScreenSize(kW, kH);
    for (auto [name, x] : {std::pair{"red", -1.0f}, std::pair{"white", 1.0f}, {"banner", 0.0f}}) {
      auto& o = e.createObject(name);
      o.setPosition({x, 3, 0});
      o.add<SpriteRenderer>().sprite.name = name;
    }
    if (c.skyExpected) e.expectSprites({"sky"});
    auto drawn = [&] {
      return counts->of("red") + counts->of("white") + counts->of("banner") + counts->of("sky");
    };
    e.step(1.0 / 60.0);
    r.render(e);  // prepares
    EXPECT_EQ(r.renderer()->loading(), !c.drawnAfterEachLoadFrame.empty());
    EXPECT_EQ(drawn(), c.drawnAfterEachLoadFrame.empty() ? 3 : 0) << "the preparing frame";
    for (int expected : c.drawnAfterEachLoadFrame) {
      ASSERT_TRUE(r.renderer()->loading());
      e.step(1.0 / 60.0);
      r.render(e);
      EXPECT_EQ(drawn(), expected);
      EXPECT_FALSE(r.renderer()->hasSpriteTexture("red")) << "a load frame draws no scene";
    }
    EXPECT_FALSE(r.renderer()->loading());
    e.step(1.0 / 60.0);
    r.render(e);
    EXPECT_EQ(r.pixels()[static_cast<std::size_t>((480 - 96 * 3) * kW + 270 - 96)], kRed);
    EXPECT_EQ(r.pixels()[static_cast<std::size_t>((480 - 96 * 3) * kW + 270 + 96)], kWhite);
    for (const char* name : {"red", "white", "banner"}) EXPECT_EQ(counts->of(name), 1) << name;
    EXPECT_EQ(counts->of("sky"), c.skyExpected ? 1 : 0);
    EXPECT_EQ(r.renderer()->preparedSpriteCount(), c.skyExpected ? 4u : 3u);
    EXPECT_TRUE(r.renderer()->lateSprites().empty());
  }
}

// A picture still waiting when the next scene loads is that scene's already: not drawn again,
// and made a texture when the new scene draws it.
TEST_F(RendererTest, AWaitingPictureIsNotDrawnAgainByTheNextScene) {
  auto counts = std::make_shared<DrawCounts>();
  OffscreenRenderer r(kW, kH, countingSettings(counts));
  ASSERT_TRUE(r.ok());
  sprite("red", {-1, 0, 0});
  sprite("banner", {1, 0, 0}).gameObject().setActive(false);
  engine.step(1.0 / 60.0);
  r.render(engine);
  ASSERT_FALSE(r.renderer()->hasSpriteTexture("banner"));

  engine.loadSceneFromJson("Next", R"({"objects": []})");
  sprite("banner", {0, 0, 0});
  engine.step(1.0 / 60.0);
  r.render(engine);
  // The banner's red corner: its bottom-left quarter of 1 x 2 units, centred at the origin.
  EXPECT_EQ(r.pixels()[static_cast<std::size_t>((480 + 72) * kW + 270 - 36)], kRed);
  EXPECT_EQ(r.pixels()[static_cast<std::size_t>((480 - 72) * kW + 270 + 36)], kBackground);
  EXPECT_TRUE(r.renderer()->hasSpriteTexture("banner"));
  EXPECT_EQ(counts->of("banner"), 1);
  EXPECT_TRUE(r.renderer()->lateSprites().empty());
}

TEST_F(RendererTest, UIImagesFillTheirRectAndNonInteractableButtonsAreDimmed) {
  engine.addSystem(std::make_unique<UISystem>());
  auto ui = makeCanvas(engine);
  auto& plain = ui.element(engine, {-150, 0}, {100, 100});
  plain.add<UIImage>().color = {1, 0, 0, 1};
  auto& button = ui.element(engine, {150, 0}, {100, 100});
  button.add<UIImage>().sprite.name = "white";
  auto& b = button.add<UIButton>();
  b.interactable = false;
  b.disabledTint = {0.5f, 0.5f, 0.5f, 1};
  layoutAndRender();
  auto pixel = [&](int x, int y) { return out.pixels()[static_cast<std::size_t>(y * kW + x)]; };
  EXPECT_EQ(pixel(120, 480), kRed);
  EXPECT_EQ(pixel(120 + 60, 480), kBackground);
  EXPECT_TRUE(near(pixel(420, 480), 0x808080ffu)) << std::hex << pixel(420, 480);

  b.interactable = true;
  layoutAndRender();
  EXPECT_EQ(pixel(420, 480), kWhite);

  button.setActive(false);
  layoutAndRender();
  EXPECT_EQ(pixel(420, 480), kBackground);
}

TEST_F(RendererTest, CanvasesDrawInSortingOrderOverTheWorld) {
  engine.addSystem(std::make_unique<UISystem>());
  auto top = makeCanvas(engine, 5);
  auto below = makeCanvas(engine, 1);
  top.element(engine, {0, 0}, {100, 100}).add<UIImage>().color = {0, 0, 1, 1};
  below.element(engine, {0, 0}, {300, 300}).add<UIImage>().color = {0, 1, 0, 1};
  sprite("red", {0, 0, 0}, {}, 100);  // world sprites stay under every canvas
  layoutAndRender();
  EXPECT_EQ(at(0, 0), 0x0000ffffu);
  EXPECT_EQ(at(1, 0), 0x00ff00ffu);
  EXPECT_EQ(at(2, 0), kBackground);
}

TEST_F(RendererTest, UITextIsDrawnInItsRect) {
  engine.addSystem(std::make_unique<UISystem>());
  auto ui = makeCanvas(engine);
  auto& label = ui.element(engine, {0, 200}, {400, 100});  // centre 280 px from the top
  auto& t = label.add<UIText>();
  t.text = "BestScore:42";
  t.fontSize = 40;
  layoutAndRender();
  if (!out.renderer()->hasFont()) GTEST_SKIP() << "no font on this machine";
  EXPECT_GT(inkIn(70, 230, 470, 330), 200);
  EXPECT_EQ(inkIn(0, 340, kW, kH), 0);
  EXPECT_EQ(inkIn(0, 0, kW, 220), 0);
}

// A panel's scale animated after the frame's layout (a popup growing) draws its text at the scale
// its box was laid out with: a text never runs past the box it fits in.
TEST_F(RendererTest, ATextKeepsToItsBoxWhileItsPanelGrows) {
  engine.addSystem(std::make_unique<UISystem>());
  auto ui = makeCanvas(engine);
  auto& panel = ui.element(engine, {0, 0}, {500, 200});
  auto& label = engine.createObject("label", &panel);
  label.add<UIRect>().size = {480, 100};
  auto& t = label.add<UIText>();
  t.text = "Watch a video";
  t.fontSize = 40;
  settledRender();
  if (!out.renderer()->hasFont()) GTEST_SKIP() << "no font on this machine";
  auto inkWidth = [&] {
    int x0 = kW, x1 = -1;
    for (int x = 0; x < kW; ++x)
      if (inkIn(x, 0, x + 1, kH) > 0) x0 = std::min(x0, x), x1 = std::max(x1, x);
    return x1 - x0;
  };
  for (float laidOut : {0.6f, 1.0f}) {
    SCOPED_TRACE(laidOut);
    panel.setLocalScale({laidOut, laidOut, 1});
    layoutAndRender();
    const int width = inkWidth();
    ASSERT_GT(width, 100);
    // The animation runs after the layout: the frame drawn has a larger scale than its layout.
    panel.setLocalScale({laidOut * 1.2f, laidOut * 1.2f, 1});
    out.render(engine);
    EXPECT_LE(inkWidth(), width + 2) << "the text grew ahead of its box";
  }
}

// A black rim and shadow are made with the text's texture: dark pixels only around the letters
// (as far as the rim reaches) and below them (the shadow); a coloured rim is still drawn in its
// colour.
TEST_F(RendererTest, ARimAndShadowDarkenOnlyAroundAndBelowTheLetters) {
  engine.addSystem(std::make_unique<UISystem>());
  sprite("sky", {0, 0, 0}, {1, 1, 1, 1}, -10);  // white under the white letters
  auto ui = makeCanvas(engine);
  auto& t = ui.element(engine, {0, 200}, {400, 100}).add<UIText>();
  t.text = "Rim 42";
  t.fontSize = 40;
  t.color = {1, 1, 1, 1};
  settledRender();
  if (!out.renderer()->hasFont()) GTEST_SKIP() << "no font on this machine";
  // The letters' box: drawn dark on the white sky.
  t.color = {0, 0, 0, 1};
  settledRender();
  int x0 = kW, y0 = kH, x1 = -1, y1 = -1;
  auto darkAt = [&](int x, int y) {
    const std::uint32_t p = out.pixels()[static_cast<std::size_t>(y * kW + x)];
    return ((p >> 24) & 0xff) < 128 && ((p >> 16) & 0xff) < 128 && ((p >> 8) & 0xff) < 128;
  };
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (darkAt(x, y)) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  ASSERT_GT(x1, x0);
  t.color = {1, 1, 1, 1};
  struct Case {
    float outline;
    Vec2 shadow;
    int left, top, right, bottom;  ///< how far past the letters' box dark pixels may reach
  };
  const Case cases[] = {{0, {0, 0}, 0, 0, 0, 0},
                        {3, {0, 0}, 3, 3, 3, 3},
                        {0, {0, -5}, 0, -5, 0, 5},
                        {3, {4, -5}, 3, 3, 4, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.outline << " " << c.shadow.x << "," << c.shadow.y);
    t.outline = c.outline;
    t.shadow = c.shadow;
    settledRender();
    int dark = 0, outside = 0, reachDown = y1;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        if (!darkAt(x, y)) continue;
        ++dark;
        reachDown = std::max(reachDown, y);
        outside += x < x0 - c.left - 1 || x > x1 + c.right + 1 || y < y0 - std::max(0, c.top) - 1 ||
                   y > y1 + c.bottom + 1;
      }
    if (c.outline == 0 && c.shadow.y == 0) {
      EXPECT_EQ(dark, 0) << "white letters on white, nothing dark";
      continue;
    }
    EXPECT_GT(dark, 100);
    EXPECT_EQ(outside, 0);
    EXPECT_GE(reachDown, y1 + c.bottom - 1) << "the rim or shadow reaches down";
  }
  t.outline = 3;
  t.shadow = {};
  t.outlineColor = {1, 0, 0, 1};
  settledRender();
  int red = 0;
  for (std::uint32_t p : out.pixels())
    red += ((p >> 24) & 0xff) > 200 && ((p >> 16) & 0xff) < 80 && ((p >> 8) & 0xff) < 80;
  EXPECT_GT(red, 100) << "a red rim";
}

TEST_F(RendererTest, ParticlesAndTrailsAreDrawnWhereTheyAre) {
  auto& fx = engine.createObject("fx");
  auto& ps = fx.add<ParticleSystem>();
  ps.startColor = ps.endColor = {1, 0, 0, 1};
  ps.sizeStart = ps.sizeEnd = 0.5f;
  ps.particles.push_back({{1, 1, 0}, {}, 0.0f, 1.0f});

  auto& knife = engine.createObject("knife");
  knife.setPosition({-1, 2, 0});
  auto& trail = knife.add<TrailRenderer>();
  trail.color = trail.endColor = {0, 1, 0, 1};
  trail.width = 0.3f;
  trail.points = {{{-1, -2, 0}, engine.time()}, {{-1, 0, 0}, engine.time()}};
  out.render(engine);
  EXPECT_EQ(at(1, 1), kRed);
  EXPECT_EQ(at(1.4f, 1), kBackground);
  EXPECT_EQ(at(-1, -1), 0x00ff00ffu);
  EXPECT_EQ(at(-1, 1), 0x00ff00ffu);  // up to the object itself
  EXPECT_EQ(at(-0.5f, 0), kBackground);

  trail.setEnabled(false);
  ps.gameObject().setActive(false);
  out.render(engine);
  EXPECT_EQ(at(1, 1), kBackground);
  EXPECT_EQ(at(-1, -1), kBackground);
}

TEST(RenderToFile, WritesAPngAndReturnsPixels) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  Engine e;
  e.setScreenSize(90, 160);
  testing::TempDir dir;
  std::string file = (dir / "frame.png").string();
  ASSERT_TRUE(renderToPng(e, file, 90, 160));
  std::ifstream in(file, std::ios::binary);
  char sig[4] = {};
  in.read(sig, 4);
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  EXPECT_EQ(renderToPixels(e, 90, 160).size(), 90u * 160u);
  EXPECT_FALSE(renderToPng(e, (dir / "missing" / "frame.png").string(), 90, 160));
}

// A picture made of two layers (drawOver) looks on screen like the two layers drawn one over the
// other: every alpha from clear to solid, over an opaque picture.
TEST(RendererLayers, APictureDrawnOverAnotherLooksLikeTheTwoLayersDrawnInTurn) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  constexpr int kSide = 16;
  auto picture = [](bool top) {
    art::Image img{kSide, kSide, {}};
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const auto r = static_cast<std::uint32_t>(x * 16), g = static_cast<std::uint32_t>(y * 16);
        const std::uint32_t a = top ? static_cast<std::uint32_t>(x + y * kSide) : 255;  // 0..255
        img.pixels.push_back(top ? (g << 24 | 0x30u << 16 | r << 8 | a)
                                 : (r << 24 | g << 16 | 0x80u << 8 | 0xffu));
      }
    return img;
  };
  art::Image both = picture(false);
  art::drawOver(both, picture(true));
  RenderSettings settings;
  settings.sprites.info = [](std::string_view n) -> std::optional<art::SpriteInfo> {
    if (n != "below" && n != "above" && n != "both") return std::nullopt;
    return art::SpriteInfo{std::string(n), kSide, kSide, 96.0f, 0.5f, 0.5f};
  };
  settings.sprites.draw = [&](std::string_view n) {
    return n == "both" ? both : picture(n == "above");
  };
  auto frame = [&](std::initializer_list<const char*> layers) {
    Engine e;
    e.setScreenSize(kW, kH);
    int order = 0;
    for (const char* name : layers) {
      auto& r = e.createObject(name).add<SpriteRenderer>();
      r.sprite.name = name;
      r.sortingOrder = order++;
    }
    return renderToPixels(e, kW, kH, settings);
  };
  const auto layered = frame({"below", "above"}), composed = frame({"both"});
  const auto belowOnly = frame({"below"});
  ASSERT_EQ(layered.size(), composed.size());
  int checked = 0, covered = 0;
  for (int y = 480 - kSide / 2; y < 480 + kSide / 2; ++y)
    for (int x = 270 - kSide / 2; x < 270 + kSide / 2; ++x, ++checked) {
      const std::size_t i = static_cast<std::size_t>(y * kW + x);
      // SDL's blender divides by 256, not 255: a few levels off an exact blend.
      ASSERT_TRUE(near(layered[i], composed[i], 3))
          << x << "," << y << std::hex << " layers " << layered[i] << " one " << composed[i];
      covered += !near(layered[i], belowOnly[i], 8);
    }
  EXPECT_EQ(checked, kSide * kSide);
  EXPECT_GT(covered, kSide * kSide / 2) << "the top layer shows";
}

// A tinted picture with a faded band over its lower rows (tint, drawOver at a row) looks on
// screen like the picture drawn colour-modulated and the band drawn faded over it.
TEST(RendererLayers, ATintedPictureWithAFadedBandLooksLikeTheTintedCopyAndTheBandDrawnInTurn) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  constexpr int kSide = 16, kBand = 4;
  auto picture = [](int rows, bool band) {
    art::Image img{kSide, rows, {}};
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < kSide; ++x) {
        const auto r = static_cast<std::uint32_t>(255 - x * 9),
                   g = static_cast<std::uint32_t>(y * 15);
        const std::uint32_t a = band ? static_cast<std::uint32_t>((x + y * kSide) * 4) : 255;
        img.pixels.push_back(band ? (0xf0u << 24 | r << 16 | 0x20u << 8 | a)
                                  : (r << 24 | g << 16 | 0xc0u << 8 | 0xffu));
      }
    return img;
  };
  constexpr float kGreen = 0.58f, kBlue = 0.5f, kFade = 0.85f;
  art::Image composed = picture(kSide, false);
  art::tint(composed, 1, kGreen, kBlue);
  art::drawOver(composed, picture(kBand, true), kSide - kBand, kFade);
  RenderSettings settings;
  settings.sprites.info = [](std::string_view n) -> std::optional<art::SpriteInfo> {
    if (n != "sky" && n != "band" && n != "composed") return std::nullopt;
    return art::SpriteInfo{std::string(n), kSide, n == "band" ? kBand : kSide, 96.0f, 0.5f, 0.5f};
  };
  settings.sprites.draw = [&](std::string_view n) {
    return n == "composed" ? composed : picture(n == "band" ? kBand : kSide, n == "band");
  };
  auto frame = [&](bool parts, bool tinted) {
    Engine e;
    e.setScreenSize(kW, kH);
    if (parts) {
      auto& sky = e.createObject("sky").add<SpriteRenderer>();
      sky.sprite.name = "sky";
      if (tinted) sky.color = {1, kGreen, kBlue, 1};
      auto& bandObject = e.createObject("band");
      // Its centre 6 px below the sky's: its top edge on the sky's row 12.
      bandObject.setLocalPosition({0, -6.0f / 96.0f, 0});
      auto& band = bandObject.add<SpriteRenderer>();
      band.sprite.name = "band";
      band.color = {1, 1, 1, tinted ? kFade : 0};
      band.sortingOrder = 1;
    } else {
      e.createObject("composed").add<SpriteRenderer>().sprite.name = "composed";
    }
    return renderToPixels(e, kW, kH, settings);
  };
  const auto drawn = frame(true, true), one = frame(false, false), plain = frame(true, false);
  ASSERT_EQ(drawn.size(), one.size());
  int checked = 0, changed = 0;
  for (int y = 480 - kSide / 2; y < 480 + kSide / 2; ++y)
    for (int x = 270 - kSide / 2; x < 270 + kSide / 2; ++x, ++checked) {
      const std::size_t i = static_cast<std::size_t>(y * kW + x);
      ASSERT_TRUE(near(drawn[i], one[i], 3))
          << x << "," << y << std::hex << " parts " << drawn[i] << " one " << one[i];
      changed += !near(plain[i], one[i], 8);
    }
  EXPECT_EQ(checked, kSide * kSide);
  EXPECT_GT(changed, kSide * kSide * 3 / 4) << "the tint and the band show";
}

}  // namespace
}  // namespace sky

namespace sky {
namespace {

// The shake moves the world's picture, never the UI, and lasts only its time; the flash lights a
// sprite up and fades.
TEST_F(RendererTest, TheShakeMovesTheWorldButNotTheUIAndTheFlashFades) {
  engine.addSystem(std::make_unique<UISystem>());
  sprite("red", {0, 0, 0});
  auto ui = makeCanvas(engine);
  ui.element(engine, {0, -300}, {40, 40}).add<UIImage>().color = {1, 1, 1, 1};
  layoutAndRender();
  const std::vector<std::uint32_t> still = out.pixels();
  auto pixel = [&](int x, int y) { return out.pixels()[static_cast<std::size_t>(y * kW + x)]; };
  const std::uint32_t uiStill = pixel(270, 780);

  // 0.1 world units = 9.6 pixels: the red square's left edge must move.
  engine.camera().shake.maxAmplitude = 0.1f;
  engine.camera().shake.kick(0.1f, 0.5f, engine.time());
  out.render(engine);
  EXPECT_NE(out.pixels(), still);
  EXPECT_EQ(pixel(270, 780), uiStill) << "the HUD stays put";
  EXPECT_EQ(engine.camera().screenToWorld({270, 480, 10}, kW, kH).x, 0.0f)
      << "taps and spawns never see the shake";
  for (int i = 0; i < 40; ++i) engine.step(1.0 / 60.0);
  out.render(engine);
  EXPECT_EQ(out.pixels(), still) << "over after its time";

  auto& white = sprite("white", {-1.5f, 3, 0}, {0.5f, 0.5f, 0.5f, 1});
  out.render(engine);
  const std::uint32_t grey = at(-1.5f, 3);
  white.flash(engine.time(), 0.2f);
  out.render(engine);
  EXPECT_GT((at(-1.5f, 3) >> 24) & 0xff, ((grey >> 24) & 0xff) + 100) << std::hex << at(-1.5f, 3);
  for (int i = 0; i < 13; ++i) engine.step(1.0 / 60.0);
  out.render(engine);
  EXPECT_EQ(at(-1.5f, 3), grey);
}

}  // namespace
}  // namespace sky

namespace sky {
namespace {

// A world text that would run past the right edge is drawn inward when asked to stay on screen;
// its object stays where it is.
TEST_F(RendererTest, AWorldTextKeptOnScreenIsDrawnWhole) {
  auto& o = engine.createObject("score");
  o.setPosition({2.75f, 0, 0});  // the view ends at x 2.81
  auto& t = o.add<TextMesh>();
  t.text = "+100";
  t.color = {1, 1, 1, 1};
  t.fontSize = 0.6f;
  out.render(engine);
  if (!out.renderer()->hasFont()) GTEST_SKIP() << "no font on this machine";
  const int cut = inkIn(0, 400, kW, 560);
  t.keepOnScreen = true;
  out.render(engine);
  const int whole = inkIn(0, 400, kW, 560);
  EXPECT_GT(cut, 0);
  EXPECT_GT(whole, cut + cut / 2) << "without it much of the text runs off the edge";
  EXPECT_EQ(inkIn(kW - 1, 400, kW, 560), 0) << "with it nothing runs past the edge";
  EXPECT_FLOAT_EQ(o.position().x, 2.75f);
}

// Large pictures keep only their visible part in the texture; it must land where the whole
// picture would have put it, however the sprite is flipped or turned.
TEST_F(RendererTest, ACroppedPictureLandsWhereTheWholeOneWould) {
  struct Case {
    const char* what;
    bool flipX;
    float scaleY, rotation;
    Vec2 red, empty;  ///< world points: inside the red square, and where it is not
  };
  const Case cases[] = {
      {"as drawn", false, 1, 0, {-0.375f, -0.75f}, {0.375f, -0.75f}},
      {"flipped across", true, 1, 0, {0.375f, -0.75f}, {-0.375f, -0.75f}},
      {"upside down", false, -1, 0, {-0.375f, 0.75f}, {-0.375f, -0.75f}},
      {"half a turn", false, 1, 180, {0.375f, 0.75f}, {-0.375f, -0.75f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine e;
    e.setScreenSize(kW, kH);
    auto& o = e.createObject("banner");
    auto& r = o.add<SpriteRenderer>();
    r.sprite.name = "banner";
    r.flipX = c.flipX;
    o.setLocalScale({1, c.scaleY, 1});
    o.setRotation(c.rotation);
    OffscreenRenderer view(kW, kH, testSettings());
    view.render(e);
    auto px = [&](Vec2 w) {
      int x = static_cast<int>(270 + 96 * w.x), y = static_cast<int>(480 - 96 * w.y);
      return view.pixels()[static_cast<std::size_t>(y * kW + x)];
    };
    EXPECT_TRUE(near(px(c.red), kRed)) << std::hex << px(c.red);
    EXPECT_TRUE(near(px(c.empty), kBackground)) << std::hex << px(c.empty);
    EXPECT_TRUE(near(px({0, 0}), kBackground)) << std::hex << px({0, 0});
  }
}

// An opaque sky over the whole view is drawn without anything under it; a see-through one
// still shows the background colour through it.
TEST_F(RendererTest, AnOpaqueSkyHidesTheBackgroundAndASeeThroughOneDoesNot) {
  struct Case {
    float alpha;
    std::uint32_t corner;
  };
  // Half white over 0x336699: 0x99b2cc.
  const Case cases[] = {{1.0f, kWhite}, {0.5f, 0x99b2ccffu}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alpha);
    Engine e;
    e.setScreenSize(kW, kH);
    auto& sky = e.createObject("sky");
    auto& r = sky.add<SpriteRenderer>();
    r.sprite.name = "sky";
    r.color = {1, 1, 1, c.alpha};
    r.sortingOrder = -10;
    auto& post = e.createObject("red");
    post.add<SpriteRenderer>().sprite.name = "red";
    OffscreenRenderer view(kW, kH, testSettings());
    view.render(e);
    EXPECT_TRUE(near(view.pixels()[0], c.corner, 4)) << std::hex << view.pixels()[0];
    EXPECT_TRUE(near(view.pixels()[static_cast<std::size_t>(kW * kH - 1)], c.corner, 4));
    EXPECT_TRUE(near(view.pixels()[static_cast<std::size_t>(480 * kW + 270)], kRed));
  }
}

TEST_F(RendererTest, AMovedOpaqueSkyLeavesTheBackgroundWhereItUncoversNotTheLastFrame) {
  struct Case {
    float dx, dy;      ///< camera move, world units (0.1 = 9.6 pixels)
    int openX, openY;  ///< a pixel the sky no longer covers
    int skyX, skyY;    ///< one it still does
  };
  const Case cases[] = {{0.1f, 0, 535, 480, 520, 480},
                        {-0.1f, 0, 4, 480, 20, 480},
                        {0, 0.1f, 270, 4, 270, 20},
                        {0, -0.1f, 270, 955, 270, 940},
                        {0.1f, 0.1f, 535, 4, 520, 20}};
  sprite("sky", {0, 0, 0}, {1, 1, 1, 1}, -10);
  auto pixel = [&](int x, int y) { return out.pixels()[static_cast<std::size_t>(y * kW + x)]; };
  const Vec3 home = engine.camera().position;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dx << "," << c.dy);
    engine.camera().position = home;
    out.render(engine);  // the whole area white: a strip left unfilled would stay white
    ASSERT_TRUE(near(pixel(c.openX, c.openY), kWhite));
    engine.camera().position = {home.x + c.dx, home.y + c.dy, home.z};
    out.render(engine);
    EXPECT_TRUE(near(pixel(c.openX, c.openY), kBackground)) << std::hex << pixel(c.openX, c.openY);
    EXPECT_TRUE(near(pixel(c.skyX, c.skyY), kWhite)) << std::hex << pixel(c.skyX, c.skyY);
  }
}

}  // namespace
}  // namespace sky
