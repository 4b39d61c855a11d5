#pragma once
// Whether the player asked the system for less motion on screen.

namespace sky {

/// The browser's prefers-reduced-motion; false where the system has no such setting.
bool prefersReducedMotion();

}  // namespace sky
