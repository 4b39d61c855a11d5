#pragma once
// Every sound of the game, synthesised in code on demand.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sky::sound {

/// Interleaved signed 16-bit PCM.
struct Pcm {
  int sampleRate = 22050;
  int channels = 1;
  std::vector<std::int16_t> samples;
};

const std::vector<std::string>& clipCatalog();
/// True for clips made to repeat seamlessly ("rage_loop", "menu_music").
bool clipLoops(std::string_view name);
/// Deterministic (seeded noise); an empty Pcm for an unknown name.
Pcm synthClip(std::string_view name);

}  // namespace sky::sound
