#pragma once
// Stand-in sprites for drawing tests: flat squares whose colour and placement are known exactly.
//   "white"  32x32 px, 32 px per unit (1 x 1 unit), pivot in the middle
//   "red"    32x32 px, 32 px per unit, pivot in the middle
//   "post"   16x64 px, 32 px per unit (0.5 x 2 units), pivot at the bottom middle
//   "banner" 256x512 px, 256 px per unit (1 x 2 units), pivot in the middle: transparent but
//            for a red square in its bottom-left corner (a quarter of its width and height)
//   "sky"    540x960 px, 96 px per unit (the whole default view), opaque white
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/render/renderer.h"

namespace sky::testing {

inline std::optional<art::SpriteInfo> solidSpriteInfo(std::string_view name) {
  if (name == "white") return art::SpriteInfo{"white", 32, 32, 32.0f, 0.5f, 0.5f};
  if (name == "red") return art::SpriteInfo{"red", 32, 32, 32.0f, 0.5f, 0.5f};
  if (name == "post") return art::SpriteInfo{"post", 16, 64, 32.0f, 0.5f, 0.0f};
  if (name == "banner") return art::SpriteInfo{"banner", 256, 512, 256.0f, 0.5f, 0.5f};
  if (name == "sky") return art::SpriteInfo{"sky", 540, 960, 96.0f, 0.5f, 0.5f};
  return std::nullopt;
}

inline art::Image solidSprite(std::string_view name) {
  auto info = solidSpriteInfo(name);
  if (!info) return {};
  std::uint32_t colour = name == "red" ? 0xff0000ffu : 0xffffffffu;
  art::Image img;
  img.width = info->width;
  img.height = info->height;
  img.pixels.assign(static_cast<std::size_t>(img.width * img.height), colour);
  if (name == "banner")
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x)
        img.pixels[static_cast<std::size_t>(y * img.width + x)] =
            x < img.width / 4 && y >= img.height * 3 / 4 ? 0xff0000ffu : 0u;
  return img;
}

inline SpriteSource solidSprites() {
  return {solidSpriteInfo, solidSprite, {}, {}, {}};
}

}  // namespace sky::testing
