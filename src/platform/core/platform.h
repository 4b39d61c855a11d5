#pragma once
// Start-up of the engine layer.
namespace sky {

/// Registers the engine's own components (sprites, physics, UI ...) under their data names.
void registerPlatformComponents();

}  // namespace sky
