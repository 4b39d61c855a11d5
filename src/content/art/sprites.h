#pragma once
// Every sprite of the game, drawn in code on demand.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/paint/image.h"

namespace sky::art {

/// Size in pixels; world size is width / pixelsPerUnit. The pivot is a fraction of the size,
/// measured from the left and from the bottom edge (world y points up).
struct SpriteInfo {
  std::string name;
  int width;
  int height;
  float pixelsPerUnit;
  float pivotX = 0.5f, pivotY = 0.5f;
};

const std::vector<SpriteInfo>& spriteCatalog();
std::optional<SpriteInfo> findSprite(std::string_view name);
/// Deterministic; an empty Image for an unknown name.
Image drawSprite(std::string_view name);

}  // namespace sky::art
