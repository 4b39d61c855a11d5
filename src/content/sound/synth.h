#pragma once
// Every sound of the game, synthesised in code on demand.
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/clip_source.h"

namespace sky::sound {

const std::vector<std::string>& clipCatalog();
/// True for clips made to repeat seamlessly ("rage_loop", "menu_music").
bool clipLoops(std::string_view name);
/// Deterministic (seeded noise); an empty Pcm for an unknown name.
Pcm synthClip(std::string_view name);

}  // namespace sky::sound
