#pragma once
// The game's art and sound, registered with the engine's sprite and clip catalogues.
namespace sky::content {

/// Makes every sprite and clip of the game known to the engine by name. Call once at boot,
/// before any scene is loaded (the loader checks sprite and clip names).
void registerContent();

}  // namespace sky::content
