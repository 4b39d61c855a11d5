#include "content/register.h"

#include "content/art/sprites.h"
#include "content/generator_version.h"
#include "content/sound/synth.h"
#include "content/translation_table.h"
#include "platform/audio/clip_source.h"
#include "platform/paint/sprite_source.h"

namespace sky::content {
namespace {
// Bumped when the generators' output changes for a reason their sources do not show (a library
// they call, say).
constexpr int kGeneratorEpoch = 1;
}  // namespace

void registerContent() {
  art::setSpriteSource(
      {art::findSprite, art::drawSprite, art::spriteParts, art::joinSprite, art::spriteInSteps});
  sound::setClipSource({sound::clipCatalog, sound::synthClip});
  setTranslations(translationTable());
}

std::string generatorVersion() {
  return "skyblade generators " + std::to_string(kGeneratorEpoch) + " " +
         SKY_GENERATOR_SOURCES_HASH;
}

}  // namespace sky::content
