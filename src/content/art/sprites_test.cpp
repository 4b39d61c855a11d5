#include "content/art/sprites.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>

#include "content/art/background_recipe.h"
#include "content/art/painters.h"

namespace sky::art {
namespace {

const int kSets = static_cast<int>(backgroundSets().size());

// The three counts add up to the number of pixels in the image.
struct Stats {
  int opaque = 0, clear = 0, partial = 0;
  double r = 0, g = 0, b = 0;  // mean colour of the opaque pixels
};

Stats statsOf(const Image& img) {
  Stats s;
  for (std::uint32_t p : img.pixels) {
    const int a = alphaOf(p);
    if (a == 0) {
      ++s.clear;
    } else if (a == 255) {
      // Only fully opaque pixels feed the colour sums, so soft edges and shadows cannot shift the
      // mean.
      ++s.opaque;
      s.r += redOf(p);
      s.g += greenOf(p);
      s.b += blueOf(p);
    } else {
      ++s.partial;
    }
  }
  // Without this guard an image with no opaque pixel would get NaN means, and comparisons against
  // them would be meaningless; it keeps 0, 0, 0 instead.
  if (s.opaque > 0) {
    s.r /= s.opaque;
    s.g /= s.opaque;
    s.b /= s.opaque;
  }
  return s;
}

// Works directly on the 0 to 255 channel means, without linearising. The weights add up to 1, so
// the result has the same range: a mean of 200, 100, 50 gives 60 + 59 + 5.5 = 124.5.
double luminance(const Stats& s) {
  return 0.3 * s.r + 0.59 * s.g + 0.11 * s.b;
}

// A reverse search starting at position 0 can match only at index 0, so this tests the prefix
// without scanning the rest of the string.
bool startsWith(const std::string& s, const char* prefix) {
  return s.rfind(prefix, 0) == 0;
}

// Backgrounds (a sky, or a sky with its mountains over it) and the tint rectangle cover their
// whole rectangle.
bool fullBleed(const std::string& name) {
  // The bg_mount_ layers are left out on purpose, since they need clear pixels above the skyline.
  // A new sprite that fills its rectangle has to be listed here, or the alpha test will demand
  // clear surroundings of it.
  return startsWith(name, "bg_back_") || startsWith(name, "bg_set_") || name == "menu_background" ||
         name == "ui_white";
}

TEST(ArtSprites, CatalogueHoldsEveryNameTheGameUses) {
  std::vector<std::string> required;
  for (const char* kind : {"bat_", "middlebat_", "bigbat_", "pigeon_"}) {
    for (const char* pose :
         {"fly_0", "fly_1", "fly_2", "fly_3", "dead", "dead_mid1", "dead_mid2", "dead_down"})
      required.push_back(std::string(kind) + pose);
  }
  for (const char* w : {"knife", "normal_knife", "axe", "bashing_stick", "long_knife", "ice_knife",
                        "fire_knife", "white_sword", "black_sword", "blue_sword"})
    required.push_back(std::string("weapon_") + w);
  for (int i = 0; i < 4; ++i) required.push_back("flame_" + std::to_string(i));
  for (int i = 0; i < kSets; ++i) {
    required.push_back("bg_back_" + std::to_string(i));
    required.push_back("bg_mount_" + std::to_string(i));
    required.push_back("bg_set_" + std::to_string(i));
  }
  for (const char* n : {"coin",
                        "blood_splash",
                        "fire_particle",
                        "smoke_puff",
                        "spark",
                        "rage_backdrop",
                        "rage_backdrop_top",
                        "trail",
                        "menu_background",
                        "ui_button",
                        "ui_button_round",
                        "ui_panel",
                        "ui_knife_icon",
                        "ui_phase_icon",
                        "ui_phase_icon_boss",
                        "ui_sound_on",
                        "ui_sound_off",
                        "ui_vibrate_on",
                        "ui_vibrate_off",
                        "ui_settings",
                        "ui_play",
                        "ui_next",
                        "ui_back",
                        "ui_restart",
                        "ui_video",
                        "ui_lock",
                        "ui_coin_icon",
                        "ui_perfect",
                        "ui_win_light",
                        "ui_white",
                        "ui_title"})
    required.push_back(n);

  std::set<std::string> names;
  for (const SpriteInfo& s : spriteCatalog())
    EXPECT_TRUE(names.insert(s.name).second) << "duplicate " << s.name;
  for (const std::string& n : required) {
    EXPECT_TRUE(names.count(n)) << "missing " << n;
    const auto found = findSprite(n);
    ASSERT_TRUE(found.has_value()) << n;
    EXPECT_EQ(found->name, n);
  }
}

TEST(ArtSprites, UnknownNamesDrawNothing) {
  // The frames run from 0 to 3, so this name is one past the end and catches a lookup that accepts
  // a matching prefix.
  EXPECT_FALSE(findSprite("bat_fly_4").has_value());
  EXPECT_TRUE(drawSprite("bat_fly_4").empty());
  EXPECT_TRUE(drawSprite("").empty());
}

TEST(ArtSprites, EverySpriteDrawsAtItsSizeWithSensibleAlpha) {
  for (const SpriteInfo& info : spriteCatalog()) {
    SCOPED_TRACE(info.name);
    EXPECT_GT(info.pixelsPerUnit, 0.0f);
    EXPECT_GE(info.pivotX, 0.0f);
    EXPECT_LE(info.pivotX, 1.0f);
    EXPECT_GE(info.pivotY, 0.0f);
    EXPECT_LE(info.pivotY, 1.0f);
    const Image img = drawSprite(info.name);
    // The size checks are fatal because the counts below mean nothing for an image of the wrong
    // shape. A failure also ends the loop, so later sprites go unchecked in that run.
    ASSERT_EQ(img.width, info.width);
    ASSERT_EQ(img.height, info.height);
    ASSERT_EQ(img.pixels.size(), static_cast<std::size_t>(info.width) * info.height);
    const Stats s = statsOf(img);
    if (fullBleed(info.name)) {
      EXPECT_EQ(s.opaque, info.width * info.height);
    } else {
      EXPECT_GT(s.opaque, 0) << "something solid";
      EXPECT_GT(s.clear, 0) << "and clear surroundings";
      // Transparent pixels must not hide colour that would fringe when filtered.
      for (std::uint32_t p : img.pixels) {
        if (alphaOf(p) == 0) {
          // Alpha is part of the packed value, so comparing the whole pixel with 0 also requires
          // its colour channels to be 0.
          ASSERT_EQ(p, 0u);
        }
      }
    }
  }
}

TEST(ArtSprites, DrawingIsDeterministic) {
  for (const char* name : {"bat_fly_0", "bigbat_dead_mid2", "pigeon_fly_2", "weapon_axe", "flame_1",
                           "blood_splash", "bg_back_2", "bg_mount_3", "ui_title", "ui_perfect"}) {
    SCOPED_TRACE(name);
    // Two draws in one process reveal state carried over from one call to the next.
    EXPECT_EQ(drawSprite(name).pixels, drawSprite(name).pixels);
  }
}

TEST(ArtSprites, WeaponsAreVisiblyDistinct) {
  const std::array<const char*, 10> names = {
      "weapon_knife",       "weapon_normal_knife", "weapon_axe",        "weapon_bashing_stick",
      "weapon_long_knife",  "weapon_ice_knife",    "weapon_fire_knife", "weapon_white_sword",
      "weapon_black_sword", "weapon_blue_sword"};
  std::vector<Stats> stats;
  for (const char* n : names) {
    const Image img = drawSprite(n);
    EXPECT_GT(img.height, img.width) << n << " points up";
    stats.push_back(statsOf(img));
  }
  for (std::size_t i = 0; i < names.size(); ++i)
    for (std::size_t j = i + 1; j < names.size(); ++j) {
      const Stats &a = stats[i], &b = stats[j];
      // Difference in solid area relative to the larger sprite: 1000 against 900 pixels gives 0.1
      // and passes alone, while 1000 against 950 gives 0.05 and needs a colour difference above
      // 12.
      const double area =
          std::abs(a.opaque - b.opaque) / static_cast<double>(std::max(a.opaque, b.opaque));
      // The largest gap in a single channel counts, so opposite shifts in two channels cannot
      // cancel out.
      const double colour =
          std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      EXPECT_TRUE(area > 0.08 || colour > 12)
          << names[i] << " vs " << names[j] << ": area " << area << ", colour " << colour;
    }
}

TEST(ArtSprites, TargetsReadAsTheirKind) {
  const Stats bat = statsOf(drawSprite("bat_fly_1"));
  const Stats pigeon = statsOf(drawSprite("pigeon_fly_1"));
  EXPECT_GT(luminance(pigeon), luminance(bat) + 80) << "the pigeon is the pale, friendly one";
  EXPECT_LT(findSprite("bat_fly_0")->width, findSprite("middlebat_fly_0")->width);
  EXPECT_LT(findSprite("middlebat_fly_0")->width, findSprite("bigbat_fly_0")->width);
  const Stats middle = statsOf(drawSprite("middlebat_fly_1"));
  const Stats big = statsOf(drawSprite("bigbat_fly_1"));
  EXPECT_GT(std::max({std::abs(middle.r - big.r), std::abs(middle.g - big.g),
                      std::abs(middle.b - big.b)}),
            20.0);
}

TEST(ArtSprites, AnimationFramesChange) {
  for (const char* kind : {"bat_", "middlebat_", "bigbat_", "pigeon_"}) {
    const std::string k = kind;
    std::vector<std::vector<std::uint32_t>> frames;
    for (const char* pose :
         {"fly_0", "fly_1", "fly_2", "fly_3", "dead", "dead_mid1", "dead_mid2", "dead_down"})
      frames.push_back(drawSprite(k + pose).pixels);
    // Each pair is compared once, 28 per kind. Vectors of different length are unequal too, so a
    // pose with another pixel count also passes as a change.
    for (std::size_t i = 0; i < frames.size(); ++i)
      for (std::size_t j = i + 1; j < frames.size(); ++j)
        EXPECT_NE(frames[i], frames[j]) << k << i << " vs " << j;
  }
  EXPECT_NE(drawSprite("flame_0").pixels, drawSprite("flame_2").pixels);
}

TEST(ArtSprites, BackgroundSetsHaveTheirOwnHue) {
  std::vector<Stats> skies;
  for (int i = 0; i < kSets; ++i)
    skies.push_back(statsOf(drawSprite("bg_back_" + std::to_string(i))));
  for (int i = 0; i < kSets; ++i)
    for (int j = i + 1; j < kSets; ++j) {
      const Stats &a = skies[static_cast<std::size_t>(i)], &b = skies[static_cast<std::size_t>(j)];
      EXPECT_GT(std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}), 10.0)
          << i << " vs " << j;
    }
  // The crimson set is the red one, the deep blue set the blue one.
  EXPECT_GT(skies[3].r, skies[3].b);
  EXPECT_GT(skies[0].b, skies[0].r);
  // Silhouettes sit low: the top of each layer is clear, the bottom solid, and no two alike.
  std::vector<std::vector<std::uint8_t>> shapes;
  for (int i = 0; i < kSets; ++i) {
    SCOPED_TRACE("bg_mount_" + std::to_string(i));
    const Image mount = drawSprite("bg_mount_" + std::to_string(i));
    EXPECT_EQ(alphaOf(mount.at(mount.width / 2, 10)), 0);
    EXPECT_EQ(alphaOf(mount.at(mount.width / 2, mount.height - 5)), 255);
    std::vector<std::uint8_t> skyline;  // the first solid row of each tenth column
    for (int x = 0; x < mount.width; x += mount.width / 10) {
      int y = 0;
      while (y < mount.height && alphaOf(mount.at(x, y)) < 128) ++y;
      skyline.push_back(static_cast<std::uint8_t>(y * 255 / mount.height));
    }
    for (const auto& other : shapes) EXPECT_NE(skyline, other);
    shapes.push_back(skyline);
  }
}

}  // namespace
}  // namespace sky::art
