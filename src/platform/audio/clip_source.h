#pragma once
// Where sound clips come from. The engine plays clips by name; the game registers the catalogue
// that makes them (see content/register.h).
#include <cstdint>
#include <functional>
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

/// A clip catalogue: every name it knows, and the clip for a name (empty Pcm when unknown).
struct ClipSource {
  std::function<const std::vector<std::string>&()> names;
  std::function<Pcm(std::string_view)> make;
  explicit operator bool() const { return names && make; }
};

/// The catalogue in use for the whole process (empty until one is registered).
const ClipSource& clipSource();
void setClipSource(ClipSource source);
/// True if the registered catalogue knows `name`.
bool clipKnown(std::string_view name);

}  // namespace sky::sound
