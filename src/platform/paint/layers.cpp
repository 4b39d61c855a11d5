#include "platform/paint/layers.h"

#include <algorithm>
#include <cmath>

namespace sky::art {

namespace {

std::uint32_t level(float v) {
  return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// One pixel of `above` (its alpha already scaled to `sa`) over one of `below`.
std::uint32_t over(std::uint32_t s, std::uint32_t sa, std::uint32_t d) {
  const std::uint32_t da = alphaOf(d);
  if (sa == 0) return d;
  if (sa == 255) return (s & 0xffffff00u) | 0xffu;
  // Straight (not premultiplied) colour: weigh each side by how much of it shows.
  const std::uint32_t under = da * (255 - sa);  // below's share, in 255ths squared
  const std::uint32_t outA = sa * 255 + under;  // also in 255ths squared
  auto mix = [&](int shift) {
    const std::uint32_t sc = (s >> shift) & 0xffu, dc = (d >> shift) & 0xffu;
    return ((sc * sa * 255 + dc * under) + outA / 2) / outA;
  };
  return mix(24) << 24 | mix(16) << 16 | mix(8) << 8 | ((outA + 127) / 255);
}

}  // namespace

void drawOver(Image& below, const Image& above, int top, float alpha, int y0, int y1) {
  if (below.width != above.width) return;
  const std::uint32_t fade = level(alpha);
  const auto w = static_cast<std::size_t>(below.width);
  const int last = std::min(below.height, y1);
  for (int y = std::max({0, -top, y0 - top}); y < above.height && y + top < last; ++y)
    for (std::size_t x = 0; x < w; ++x) {
      const std::uint32_t s = above.pixels[static_cast<std::size_t>(y) * w + x];
      std::uint32_t& d = below.pixels[static_cast<std::size_t>(y + top) * w + x];
      d = over(s, (alphaOf(s) * fade + 127) / 255, d);
    }
}

void tint(Image& img, float r, float g, float b, int y0, int y1) {
  const std::uint32_t m[3] = {level(r), level(g), level(b)};
  const auto w = static_cast<std::size_t>(img.width);
  const std::size_t from = static_cast<std::size_t>(std::clamp(y0, 0, img.height)) * w;
  const std::size_t to =
      std::min(img.pixels.size(), static_cast<std::size_t>(std::clamp(y1, 0, img.height)) * w);
  for (std::size_t i = from; i < to; ++i) {
    std::uint32_t& p = img.pixels[i];
    std::uint32_t out = p & 0xffu;
    for (int c = 0; c < 3; ++c) {
      const int shift = 24 - 8 * c;
      out |= ((((p >> shift) & 0xffu) * m[c] + 127) / 255) << shift;
    }
    p = out;
  }
}

void drawOver(Image& below, const Image& above) {
  if (below.width != above.width || below.height != above.height ||
      below.pixels.size() != above.pixels.size())
    return;
  for (std::size_t i = 0; i < below.pixels.size(); ++i) {
    const std::uint32_t s = above.pixels[i], d = below.pixels[i];
    const std::uint32_t sa = alphaOf(s), da = alphaOf(d);
    if (sa == 0) continue;
    if (sa == 255) {
      below.pixels[i] = s;
      continue;
    }
    // Straight (not premultiplied) colour: weigh each side by how much of it shows.
    const std::uint32_t under = da * (255 - sa);  // below's share, in 255ths squared
    const std::uint32_t outA = sa * 255 + under;  // also in 255ths squared
    auto mix = [&](int shift) {
      const std::uint32_t sc = (s >> shift) & 0xffu, dc = (d >> shift) & 0xffu;
      return ((sc * sa * 255 + dc * under) + outA / 2) / outA;
    };
    below.pixels[i] = mix(24) << 24 | mix(16) << 16 | mix(8) << 8 | ((outA + 127) / 255);
  }
}

}  // namespace sky::art
