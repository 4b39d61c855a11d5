/*
 * Blends colours into pixels stored as four floats, with colour already multiplied by alpha. The
 * incoming colour is not premultiplied: its alpha is scaled by coverage first, then its channels
 * by the result. Callers that know the mode at compile time use the template, and the others go
 * through a runtime switch to the same code.
 */
#pragma once
// Per-pixel helpers shared by the drawing primitives' files (not part of the drawing API).
#include <algorithm>
#include <cstddef>

#include "platform/paint/draw.h"

namespace sky::art::pixel {

inline float clamp01(float v) {
  return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// Offset of a pixel's first float, with no range check: w = 100, x = 3, y = 2 gives 812. Widening
// before multiplying avoids int overflow.
inline std::size_t index(int w, int x, int y) {
  return (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) *
         4;
}

// Segments per curve or arc: enough that chords stay within a fraction of a pixel.
inline int segmentsFor(float lengthPx) {
  // One segment per 3 pixels: 30 pixels give 10, and anything from 288 up stays at 96.
  return std::clamp(static_cast<int>(lengthPx / 3.0f), 4, 96);
}

template <Blend kBlend>
[[gnu::always_inline]] inline void blendAs(float* d, const Rgba& c, float cov) {
  const float sa = c.a * cov;
  const float sr = c.r * sa, sg = c.g * sa, sb = c.b * sa;
  switch (kBlend) {
    case Blend::Over: {
      const float k = 1 - sa;
      d[0] = sr + d[0] * k;
      d[1] = sg + d[1] * k;
      d[2] = sb + d[2] * k;
      d[3] = sa + d[3] * k;
      break;
    }
    // Paints only where something is already there; the destination alpha stays as it was, so d[3]
    // is not written.
    case Blend::Atop: {
      const float da = d[3], k = 1 - sa;
      d[0] = sr * da + d[0] * k;
      d[1] = sg * da + d[1] * k;
      d[2] = sb * da + d[2] * k;
      break;
    }
    case Blend::Add:
      d[0] = std::min(1.0f, d[0] + sr);
      d[1] = std::min(1.0f, d[1] + sg);
      d[2] = std::min(1.0f, d[2] + sb);
      d[3] = std::min(1.0f, d[3] + sa);
      break;
    // Only the source alpha matters here. Scaling all four floats keeps the colour premultiplied.
    case Blend::Erase: {
      const float k = 1 - sa;
      d[0] *= k;
      d[1] *= k;
      d[2] *= k;
      d[3] *= k;
      break;
    }
    // The new colour fills just the share that the existing alpha leaves free, so opaque pixels do
    // not change.
    case Blend::Behind: {
      const float k = 1 - d[3];
      d[0] += sr * k;
      d[1] += sg * k;
      d[2] += sb * k;
      d[3] += sa * k;
      break;
    }
  }
}

inline void blendPixel(float* d, const Rgba& c, float cov, Blend blend) {
  switch (blend) {
    case Blend::Over:
      return blendAs<Blend::Over>(d, c, cov);
    case Blend::Atop:
      return blendAs<Blend::Atop>(d, c, cov);
    case Blend::Add:
      return blendAs<Blend::Add>(d, c, cov);
    case Blend::Erase:
      return blendAs<Blend::Erase>(d, c, cov);
    case Blend::Behind:
      return blendAs<Blend::Behind>(d, c, cov);
  }
}

}  // namespace sky::art::pixel
