#include "content/register.h"

#include "content/art/sprites.h"
#include "content/sound/synth.h"
#include "platform/audio/clip_source.h"
#include "platform/paint/sprite_source.h"

namespace sky::content {

void registerContent() {
  art::setSpriteSource({art::findSprite, art::drawSprite});
  sound::setClipSource({sound::clipCatalog, sound::synthClip});
}

}  // namespace sky::content
