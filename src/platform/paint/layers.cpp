#include "platform/paint/layers.h"

namespace sky::art {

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
