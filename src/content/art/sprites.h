#pragma once
// Every sprite of the game, drawn in code on demand.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/paint/sprite_source.h"

namespace sky::art {

const std::vector<SpriteInfo>& spriteCatalog();
std::optional<SpriteInfo> findSprite(std::string_view name);
/// Deterministic; an empty Image for an unknown name.
Image drawSprite(std::string_view name);

}  // namespace sky::art
