#pragma once
// The game's art and sound, registered with the engine's sprite and clip catalogues.
#include <string>

namespace sky::content {

/// Makes every sprite and clip of the game known to the engine by name. Call once at boot,
/// before any scene is loaded (the loader checks sprite and clip names).
void registerContent();

/// Names the art and sound generators: it changes with any painter, recipe or drawing primitive
/// (their sources are hashed at build time), with the compiler, and with kGeneratorEpoch. Finished
/// pictures and sounds are cached on disk under it.
std::string generatorVersion();

}  // namespace sky::content
