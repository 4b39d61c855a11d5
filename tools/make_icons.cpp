// Paints the game's application icon with its own art (night sky, a bat, a knife flying up) and
// writes it at the given sizes into a hicolor icon theme tree:
//   make_icons [--maskable] OUT_DIR NAME SIZE...   ->  OUT_DIR/<S>x<S>/apps/NAME.png
// --maskable: the sky to the edges and the bat and knife inside the middle circle of 80 % of the
// side, which a phone's launcher may cut to any shape.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "content/art/background_recipe.h"
#include "content/art/painters.h"
#include "platform/render/png_file.h"

namespace art = sky::art;

namespace {

constexpr int kMaster = 512;

// Bilinear resample of a premultiplied canvas: the source rectangle (sx, sy, sw, sh) fills `out`.
void resample(const art::Canvas& src, float sx, float sy, float sw, float sh, art::Canvas& out) {
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const float fx = std::clamp(sx + (x + 0.5f) * sw / out.width - 0.5f, 0.0f, src.width - 1.0f);
      const float fy =
          std::clamp(sy + (y + 0.5f) * sh / out.height - 0.5f, 0.0f, src.height - 1.0f);
      const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
      const int x1 = std::min(src.width - 1, x0 + 1), y1 = std::min(src.height - 1, y0 + 1);
      const float ux = fx - x0, uy = fy - y0;
      auto at = [&](int px, int py, int k) {
        return src.px[(static_cast<std::size_t>(py) * src.width + px) * 4 + k];
      };
      float* o = &out.px[(static_cast<std::size_t>(y) * out.width + x) * 4];
      for (int k = 0; k < 4; ++k)
        o[k] = (at(x0, y0, k) * (1 - ux) + at(x1, y0, k) * ux) * (1 - uy) +
               (at(x0, y1, k) * (1 - ux) + at(x1, y1, k) * ux) * uy;
    }
}

// Box filter down to `size` (the master is a whole multiple of every size but 22 and 24, where
// the boxes overlap by a fraction: the area average stays exact).
art::Canvas downsample(const art::Canvas& src, int size) {
  art::Canvas out(size, size);
  const double step = static_cast<double>(src.width) / size;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double x0 = x * step, x1 = (x + 1) * step, y0 = y * step, y1 = (y + 1) * step;
      double acc[4] = {0, 0, 0, 0}, area = 0;
      for (int py = static_cast<int>(y0); py < static_cast<int>(std::ceil(y1)); ++py)
        for (int px = static_cast<int>(x0); px < static_cast<int>(std::ceil(x1)); ++px) {
          const double w = (std::min<double>(px + 1, x1) - std::max<double>(px, x0)) *
                           (std::min<double>(py + 1, y1) - std::max<double>(py, y0));
          if (w <= 0) continue;
          const float* p = &src.px[(static_cast<std::size_t>(py) * src.width + px) * 4];
          for (int k = 0; k < 4; ++k) acc[k] += p[k] * w;
          area += w;
        }
      float* o = &out.px[(static_cast<std::size_t>(y) * size + x) * 4];
      for (int k = 0; k < 4; ++k) o[k] = static_cast<float>(acc[k] / area);
    }
  return out;
}

art::Canvas paintMaster(bool maskable) {
  const float n = kMaster;
  const float s = maskable ? 0.72f : 1.0f;  // the art's scale around the middle
  // The first stage's sky, its moon in the upper right, cropped square.
  art::Canvas sky(540, 960);
  art::paintSkyBack(sky, art::backgroundSets().front());
  art::Canvas icon(kMaster, kMaster);
  resample(sky, 0, 40, 540, 540, icon);

  // A bat, drawn large with a bolder rim than in play so that it reads at 32 pixels.
  art::Canvas bat(static_cast<int>(372 * s), static_cast<int>(302 * s));
  bat.xf = art::Affine::scale(s);
  art::paintBat(bat, art::BatKind::Bat, art::Pose::Fly1);
  bat.xf = art::Affine();
  art::outline(bat, 7, art::rgb(0x0b0a18));
  art::compose(icon, bat, static_cast<int>(n / 2 - bat.width / 2.0f),
               static_cast<int>(n * (0.5f - 0.4f * s)));

  // The knife on its way up, under the bat.
  const float k = 1.55f * s;
  art::Canvas knife(static_cast<int>(40 * k), static_cast<int>(160 * k));
  knife.xf = art::Affine::scale(k);
  art::paintWeapon(knife, 0);
  knife.xf = art::Affine();
  art::outline(knife, 5, art::rgb(0x0b0a18));
  art::compose(icon, knife, static_cast<int>(n / 2 - knife.width / 2.0f),
               static_cast<int>(n * 0.5f));

  if (maskable) return icon;
  // Cut to a rounded tile: its coverage scales everything painted.
  art::Canvas tile(kMaster, kMaster);
  art::fill(tile, art::Path().roundRect(n * 0.04f, n * 0.04f, n * 0.96f, n * 0.96f, n * 0.2f),
            art::rgb(0xffffff));
  for (std::size_t i = 0; i < icon.px.size(); i += 4)
    for (int c = 0; c < 4; ++c) icon.px[i + c] *= tile.px[i + 3];
  return icon;
}

}  // namespace

int main(int argc, char** argv) {
  const bool maskable = argc > 1 && std::string(argv[1]) == "--maskable";
  const int first = maskable ? 2 : 1;
  if (argc < first + 3) {
    std::fprintf(stderr, "usage: %s [--maskable] OUT_DIR NAME SIZE...\n", argv[0]);
    return 2;
  }
  const std::filesystem::path outDir = argv[first];
  const std::string name = argv[first + 1];
  const art::Canvas master = paintMaster(maskable);
  for (int i = first + 2; i < argc; ++i) {
    const std::string arg = argv[i];
    int size = 0;
    auto [p, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), size);
    if (ec != std::errc() || p != arg.data() + arg.size() || size < 1 || size > kMaster) {
      std::fprintf(stderr, "make_icons: size '%s' is not a whole number from 1 to %d\n",
                   arg.c_str(), kMaster);
      return 2;
    }
    const std::string side = std::to_string(size);
    const auto dir = outDir / (side + "x" + side) / "apps";
    std::error_code fsError;
    std::filesystem::create_directories(dir, fsError);
    std::string error;
    const art::Canvas scaled = size == kMaster ? master : downsample(master, size);
    if (!sky::writePng(scaled.toImage(), (dir / (name + ".png")).string(), error)) {
      std::fprintf(stderr, "make_icons: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
