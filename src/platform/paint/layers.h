#pragma once
// Pictures stacked into one: a background's layers drawn once, so a frame fills one opaque
// picture instead of a sky and a see-through layer over it.
#include "platform/paint/image.h"

namespace sky::art {

/// Draws `above` over `below` in place, as a blended sprite over an earlier one would be drawn:
/// colour = above * a + below * (1 - a), alpha = a + below's alpha * (1 - a). A size mismatch
/// leaves `below` as it is.
void drawOver(Image& below, const Image& above);

/// Draws `above` (as wide as `below`) over `below` with its top edge on row `top` and its alpha
/// scaled by `alpha` (0..1), as a faded sprite would be drawn; rows outside `below` are skipped,
/// and so are `below`'s rows outside [y0, y1) (a large picture in bands).
void drawOver(Image& below, const Image& above, int top, float alpha, int y0 = 0, int y1 = 1 << 30);

/// Multiplies every pixel's colour by (r, g, b) (each 0..1), as a colour-modulated sprite is
/// drawn; alpha stays. Only rows [y0, y1).
void tint(Image& img, float r, float g, float b, int y0 = 0, int y1 = 1 << 30);

}  // namespace sky::art
