/*
 * Keeps one catalogue for the whole process, created on first use; registering another replaces it
 * in place, so references already handed out see the new one.
 */
#include "platform/paint/sprite_source.h"

namespace sky::art {
namespace {
SpriteSource& current() {
  static SpriteSource s;
  return s;
}
}  // namespace

const SpriteSource& spriteSource() {
  return current();
}
void setSpriteSource(SpriteSource source) {
  current() = std::move(source);
}

}  // namespace sky::art
