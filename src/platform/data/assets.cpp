/*
 * Keeps the process's one asset folder, found by a search on first use unless replaced, and
 * answers checks on asset names. The sprite and clip checks are passed on to the catalogues.
 */
#include "platform/data/assets.h"

#include <algorithm>
#include <functional>

#include "platform/audio/clip_source.h"
#include "platform/data/asset_lookup.h"
#include "platform/paint/sprite_source.h"

namespace sky {
namespace {
// Until runApp or a test chooses, the data found beside the executable.
std::filesystem::path& dir() {
  static std::filesystem::path d = [] {
    auto candidates = assetDirCandidates(executableDir());
    for (const auto& c : candidates)
      if (holdsGameData(c)) return c;
    // The candidate list has at least one entry, so a path comes back even when no folder holds
    // data.
    return candidates.front();
  }();
  return d;
}
}  // namespace

const std::filesystem::path& assetDir() {
  return dir();
}
void setAssetDir(std::filesystem::path d) {
  dir() = std::move(d);
}

bool isSafeAssetName(std::string_view name) {
  if (name.empty() || name.size() > 128) return false;
  if (name == "." || name == ".." || name.find("..") != std::string_view::npos) return false;
  for (char c : name) {
    // Where char is signed, bytes from 0x80 up are negative and would fail the control-character
    // test without this cast.
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || c == '/' || c == '\\' || c == ':' || u == 0x7f) return false;
  }
  return true;
}

}  // namespace sky

namespace sky {
bool spriteExists(std::string_view name) {
  const art::SpriteSource& sprites = art::spriteSource();
  return sprites && sprites.info(name).has_value();
}
bool clipExists(std::string_view name) {
  return sound::clipKnown(name);
}
}  // namespace sky
