#include "content/art/sprites.h"

#include <functional>
#include <iterator>
#include <mutex>

#include "content/art/background_recipe.h"
#include "content/art/painters.h"
#include "platform/paint/layers.h"

namespace sky::art {
namespace {

// Game sprites use 128 px per world unit: crisp at 1.5x on a 1080x1920 phone (192 px per unit).
constexpr float kPpu = 128.0f;
// The 540x960 backgrounds span the 5.6 x 10 unit view.
constexpr float kBackgroundPpu = 96.0f;
// UI art is placed in screen pixels; 100 keeps world sizes round if it is ever used in the world.
constexpr float kUiPpu = 100.0f;

using Painter = std::function<void(Canvas&)>;

struct Entry {
  SpriteInfo info;
  Painter paint;
  /// Instead of a painter: the picture made by `join` from these pictures.
  std::vector<std::string> parts;
  std::function<Image(std::vector<Image>)> join;
};

// Built field by field: brace-initialised temporaries here trip GCC's -O3 uninitialised
// warnings inside std::string.
void add(std::vector<Entry>& out, std::string name, int w, int h, float ppu, Painter paint,
         float pivotX = 0.5f, float pivotY = 0.5f) {
  Entry e{};
  e.info.name = std::move(name);
  e.info.width = w;
  e.info.height = h;
  e.info.pixelsPerUnit = ppu;
  e.info.pivotX = pivotX;
  e.info.pivotY = pivotY;
  e.paint = std::move(paint);
  out.push_back(std::move(e));
}

void addLayers(std::vector<Entry>& out, std::string name, int w, int h, float ppu,
               std::vector<std::string> layers) {
  add(out, std::move(name), w, h, ppu, nullptr);
  out.back().parts = std::move(layers);
  // Each drawn over the ones before.
  out.back().join = [](std::vector<Image> layer) {
    Image img = std::move(layer.front());
    for (std::size_t i = 1; i < layer.size(); ++i) drawOver(img, layer[i]);
    return img;
  };
}

// A stage's set as rage shows it: the sky reddened and the glow rising from the bottom, as a
// colour-modulated copy and the faded glow band would draw them, in one opaque picture instead
// of a tinted copy and a big faded blend every frame.
struct RageLevel {
  float green, blue;  ///< the sky's tint (red stays 1)
  float glow;         ///< the bottom glow band's alpha
};

void addRageSet(std::vector<Entry>& out, const std::string& set, const std::string& name,
                RageLevel level) {
  add(out, name, 540, 960, kBackgroundPpu, nullptr);
  out.back().parts = {set, "rage_backdrop"};
  out.back().join = [level](std::vector<Image> setAndGlow) {
    Image img = std::move(setAndGlow[0]);
    tint(img, 1, level.green, level.blue);
    const Image& glow = setAndGlow[1];
    drawOver(img, glow, img.height - glow.height, level.glow);
    return img;
  };
}

void addPoses(std::vector<Entry>& out, const std::string& prefix, int w, int h,
              const std::function<void(Canvas&, Pose)>& paint) {
  const std::pair<const char*, Pose> poses[] = {
      {"fly_0", Pose::Fly0},         {"fly_1", Pose::Fly1},         {"fly_2", Pose::Fly2},
      {"fly_3", Pose::Fly3},         {"dead", Pose::Dead},          {"dead_mid1", Pose::DeadMid1},
      {"dead_mid2", Pose::DeadMid2}, {"dead_down", Pose::DeadDown},
  };
  for (const auto& [suffix, pose] : poses) {
    const Pose p = pose;
    add(out, prefix + suffix, w, h, kPpu, [paint, p](Canvas& c) { paint(c, p); });
  }
}

std::vector<Entry> buildEntries() {
  std::vector<Entry> e;
  addPoses(e, "bat_", 128, 104, [](Canvas& c, Pose p) { paintBat(c, BatKind::Bat, p); });
  addPoses(e, "middlebat_", 176, 144,
           [](Canvas& c, Pose p) { paintBat(c, BatKind::MiddleBat, p); });
  addPoses(e, "bigbat_", 224, 184, [](Canvas& c, Pose p) { paintBat(c, BatKind::BigBat, p); });
  addPoses(e, "pigeon_", 128, 104, [](Canvas& c, Pose p) { paintPigeon(c, p); });

  const struct {
    const char* name;
    int w, h;
  } weapons[] = {
      {"weapon_knife", 40, 160},       {"weapon_normal_knife", 44, 164},
      {"weapon_axe", 84, 172},         {"weapon_bashing_stick", 52, 172},
      {"weapon_long_knife", 40, 196},  {"weapon_ice_knife", 48, 168},
      {"weapon_fire_knife", 52, 172},  {"weapon_white_sword", 64, 200},
      {"weapon_black_sword", 68, 204}, {"weapon_blue_sword", 68, 208},
  };
  for (int i = 0; i < static_cast<int>(std::size(weapons)); ++i)
    add(e, weapons[i].name, weapons[i].w, weapons[i].h, kPpu,
        [i](Canvas& c) { paintWeapon(c, i); });

  add(e, "coin", 40, 40, kPpu, paintCoin);
  add(e, "blood_splash", 96, 96, kPpu, paintBloodSplash);
  for (int i = 0; i < 4; ++i)
    add(
        e, "flame_" + std::to_string(i), 192, 288, kPpu, [i](Canvas& c) { paintFlame(c, i); }, 0.5f,
        0.0f);
  add(e, "fire_particle", 32, 32, kPpu, paintFireParticle);
  add(e, "smoke_puff", 64, 64, kPpu, paintSmokePuff);
  add(e, "spark", 32, 32, kPpu, paintSpark);
  // At the backgrounds' scale: a 540x960 screen draws them at their own size.
  add(e, "rage_backdrop", 540, 384, kBackgroundPpu, paintRageBackdrop);
  add(e, "rage_backdrop_top", 540, 96, kBackgroundPpu, paintRageBackdropTop);
  add(e, "trail", 32, 128, kPpu, paintTrail, 0.5f, 1.0f);

  const std::vector<BackgroundRecipe>& sets = backgroundSets();
  for (std::size_t k = 0; k < sets.size(); ++k) {
    const std::string i = std::to_string(k);
    const BackgroundRecipe* recipe = &sets[k];
    add(e, "bg_back_" + i, 540, 960, kBackgroundPpu,
        [recipe](Canvas& c) { paintSkyBack(c, *recipe); });
    add(e, "bg_mount_" + i, 540, 960, kBackgroundPpu,
        [recipe](Canvas& c) { paintMountains(c, *recipe); });
    // The two layers as one opaque picture: a stage fills the screen once, not twice.
    addLayers(e, "bg_set_" + i, 540, 960, kBackgroundPpu, {"bg_back_" + i, "bg_mount_" + i});
    // Warm-up and glow, then rage (rage_tint.json picks which one shows).
    const std::string set = "bg_set_" + i;
    addRageSet(e, set, set + "_glow", {0.8f, 0.76f, 0.3f});
    addRageSet(e, set, set + "_raging", {0.58f, 0.5f, 0.85f});
  }
  add(e, "menu_background", 540, 960, kBackgroundPpu, paintMenuBackground);

  add(e, "ui_button", 360, 128, kUiPpu, paintButton);
  add(e, "ui_button_round", 160, 160, kUiPpu, paintRoundButton);
  add(e, "ui_panel", 256, 256, kUiPpu, paintPanel);
  add(e, "ui_knife_icon", 32, 96, kUiPpu, paintKnifeIcon);
  add(e, "ui_phase_icon", 64, 64, kUiPpu, [](Canvas& c) { paintPhaseIcon(c, false); });
  add(e, "ui_phase_icon_boss", 80, 80, kUiPpu, [](Canvas& c) { paintPhaseIcon(c, true); });
  const std::pair<const char*, Icon> icons[] = {
      {"ui_sound_on", Icon::SoundOn},
      {"ui_sound_off", Icon::SoundOff},
      {"ui_vibrate_on", Icon::VibrateOn},
      {"ui_vibrate_off", Icon::VibrateOff},
      {"ui_settings", Icon::Settings},
      {"ui_play", Icon::Play},
      {"ui_next", Icon::Next},
      {"ui_back", Icon::Back},
      {"ui_restart", Icon::Restart},
      {"ui_video", Icon::Video},
      {"ui_check", Icon::Check},
  };
  for (const auto& [name, icon] : icons) {
    const Icon ic = icon;
    add(e, name, 128, 128, kUiPpu, [ic](Canvas& c) { paintIcon(c, ic); });
  }
  add(e, "ui_lock", 96, 96, kUiPpu, paintLock);
  add(e, "ui_coin_icon", 64, 64, kUiPpu, paintCoin);
  add(e, "ui_perfect", 480, 176, kUiPpu, paintPerfect);
  add(e, "ui_win_light", 512, 512, kUiPpu, paintWinLight);
  add(e, "ui_white", 4, 4, kUiPpu, paintWhite);
  add(e, "ui_title", 900, 300, kUiPpu, paintTitle);
  add(e, "struck_cross", 96, 96, kPpu, paintStruckCross);
  add(e, "ui_hint_finger", 128, 160, kUiPpu, paintHintFinger);
  add(e, "ui_hint_arrow", 96, 96, kUiPpu, paintHintArrow);
  return e;
}

const std::vector<Entry>& entries() {
  static const std::vector<Entry> all = buildEntries();
  return all;
}

}  // namespace

const std::vector<SpriteInfo>& spriteCatalog() {
  static const std::vector<SpriteInfo> infos = [] {
    std::vector<SpriteInfo> v;
    for (const Entry& e : entries()) v.push_back(e.info);
    return v;
  }();
  return infos;
}

std::optional<SpriteInfo> findSprite(std::string_view name) {
  for (const Entry& e : entries())
    if (e.info.name == name) return e.info;
  return std::nullopt;
}

namespace {
const Entry* entryOf(std::string_view name) {
  for (const Entry& e : entries())
    if (e.info.name == name) return &e;
  return nullptr;
}
}  // namespace

std::vector<std::string> spriteParts(std::string_view name) {
  const Entry* e = entryOf(name);
  return e ? e->parts : std::vector<std::string>{};
}

Image joinSprite(std::string_view name, std::vector<Image> parts) {
  const Entry* e = entryOf(name);
  if (!e || !e->join || parts.size() != e->parts.size()) return {};
  return e->join(std::move(parts));
}

Image drawSprite(std::string_view name) {
  for (const Entry& e : entries()) {
    if (e.info.name != name) continue;
    if (e.join) {
      std::vector<Image> parts;
      for (const std::string& p : e.parts) parts.push_back(drawSprite(p));
      return e.join(std::move(parts));
    }
    // One scratch canvas per thread, reused for small pictures; a background's (16 bytes a
    // pixel, 8 MB) is given back at once rather than kept by every thread that drew one.
    constexpr std::size_t kKeptScratch = 256 * 256 * 4;
    // Large pictures are painted one at a time: the workers drawing a scene's backgrounds
    // side by side would hold an 8 MB float canvas each.
    static std::mutex largeCanvas;
    std::unique_lock<std::mutex> oneLarge(largeCanvas, std::defer_lock);
    if (static_cast<std::size_t>(e.info.width) * static_cast<std::size_t>(e.info.height) * 4 >
        kKeptScratch)
      oneLarge.lock();
    thread_local std::vector<float> scratch;
    Canvas c(e.info.width, e.info.height, std::move(scratch));
    e.paint(c);
    Image img = c.toImage();
    scratch = std::move(c.px);
    if (scratch.capacity() > kKeptScratch) scratch = {};
    return img;
  }
  return {};
}

}  // namespace sky::art
