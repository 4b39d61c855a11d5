/*
 * Holds the one clip catalogue of the process and looks names up in it.
 */
#include "platform/audio/clip_source.h"

#include <algorithm>

namespace sky::sound {
namespace {
ClipSource& current() {
  // Built on first use, so a catalogue can be registered even during static initialisation.
  static ClipSource s;
  return s;
}
}  // namespace

const ClipSource& clipSource() {
  return current();
}
void setClipSource(ClipSource source) {
  current() = std::move(source);
}

bool clipKnown(std::string_view name) {
  const ClipSource& s = current();
  if (!s) return false;
  const auto& names = s.names();
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace sky::sound
