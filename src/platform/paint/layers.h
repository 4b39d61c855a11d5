#pragma once
// Pictures stacked into one: a background's layers drawn once, so a frame fills one opaque
// picture instead of a sky and a see-through layer over it.
#include "platform/paint/image.h"

namespace sky::art {

/// Draws `above` over `below` in place, as a blended sprite over an earlier one would be drawn:
/// colour = above * a + below * (1 - a), alpha = a + below's alpha * (1 - a). A size mismatch
/// leaves `below` as it is.
void drawOver(Image& below, const Image& above);

}  // namespace sky::art
