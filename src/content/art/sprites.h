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
/// The pictures a sprite is made from (empty: painted whole), and the sprite made from them
/// (drawn in that order): drawSprite(name) == joinSprite(name, {drawSprite(part)...}).
std::vector<std::string> spriteParts(std::string_view name);
Image joinSprite(std::string_view name, std::vector<Image> parts);
/// The picture made over several calls, a load frame's share each (see SpriteSource::inSteps):
/// a large painter's steps, then its pixels in bands; a join in bands of rows.
PictureSteps spriteInSteps(std::string_view name, std::vector<Image> parts);

}  // namespace sky::art
