// Lays the generated sprites out on one contact sheet (binary PPM) and prints draw timings.
//   art_sheet OUT.ppm [FILTER] [ZOOM] [BACKDROP]
// FILTER "@scenes" draws mock stage frames instead. Otherwise FILTER keeps sprites whose name
// contains it ("" for all); ZOOM scales each sprite up by an integer; BACKDROP is "night"
// (default), "light" or "checker".
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "content/art/sprites.h"

using sky::art::Image;

namespace {

struct Rgb {
  int r, g, b;
};

// Any kind other than "light" and "checker" gets the night colour. The checker squares are 12
// pixels wide: (13, 0) gives 1 + 0, odd, so light grey; (13, 13) gives 1 + 1, even, so dark.
Rgb backdropAt(const std::string& kind, int x, int y) {
  if (kind == "light") return {214, 220, 230};
  if (kind == "checker") return ((x / 12 + y / 12) % 2) ? Rgb{200, 200, 200} : Rgb{150, 150, 150};
  // Red runs from 30 to 36 and starts again every seven rows.
  return {30 + y % 7, 38, 70};
}

// CPU time of this thread, so time spent waiting for other processes is not counted. 2 s and
// 500000 ns give 2000.5 ms.
double cpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

}  // namespace

// Draws `img` onto an RGB frame at centre (cx, cy), scaled by `scale` (bilinear, alpha-over).
void blit(std::vector<float>& frame, int fw, int fh, const Image& img, float cx, float cy,
          float scale) {
  const int w = static_cast<int>(img.width * scale), h = static_cast<int>(img.height * scale);
  // From the centre to the top left corner: an image 540 wide centred at 270 starts at column 0.
  const int x0 = static_cast<int>(cx - w / 2.0f), y0 = static_cast<int>(cy - h / 2.0f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int fx = x0 + x, fy = y0 + y;
      // Parts that hang over the frame's edge are skipped, so an actor may be placed partly
      // outside.
      if (fx < 0 || fy < 0 || fx >= fw || fy >= fh) continue;
      // Maps the centre of the target pixel back into the source. At scale 0.5, column 0 maps to
      // (0 + 0.5) / 0.5 - 0.5 = 0.5, an even mix of source columns 0 and 1. The clamp keeps the
      // sample inside the image.
      const float sx = std::min(img.width - 1.0f, std::max(0.0f, (x + 0.5f) / scale - 0.5f));
      const float sy = std::min(img.height - 1.0f, std::max(0.0f, (y + 0.5f) / scale - 0.5f));
      const int ix = static_cast<int>(sx), iy = static_cast<int>(sy);
      // On the last column or row the neighbour is the pixel itself, which repeats the edge.
      const int ix1 = std::min(img.width - 1, ix + 1), iy1 = std::min(img.height - 1, iy + 1);
      const float ux = sx - ix, uy = sy - iy;
      float acc[4] = {0, 0, 0, 0};
      // The four weights add up to 1.
      const std::pair<std::uint32_t, float> taps[4] = {{img.at(ix, iy), (1 - ux) * (1 - uy)},
                                                       {img.at(ix1, iy), ux * (1 - uy)},
                                                       {img.at(ix, iy1), (1 - ux) * uy},
                                                       {img.at(ix1, iy1), ux * uy}};
      for (const auto& [p, wgt] : taps) {
        // Alpha is the lowest byte and red the highest. Colour is weighted by alpha before it is
        // summed, so the hidden colour of transparent pixels does not bleed into soft edges.
        const float a = (p & 0xff) / 255.0f * wgt;
        acc[0] += (p >> 24) / 255.0f * a;
        acc[1] += ((p >> 16) & 0xff) / 255.0f * a;
        acc[2] += ((p >> 8) & 0xff) / 255.0f * a;
        acc[3] += a;
      }
      float* o = &frame[(static_cast<std::size_t>(fy) * fw + fx) * 3];
      // The sum already carries its alpha, so only the colour underneath is scaled.
      for (int k = 0; k < 3; ++k) o[k] = acc[k] + o[k] * (1 - acc[3]);
    }
}

// Mock stage frames: each background set with its mountains and a few actors at world scale.
int scenes(const char* out) {
  const int fw = 540, fh = 960, n = 5;
  // Five frames and four gaps of 8: 2700 + 32 = 2732 pixels. The gaps stay black, as the buffer
  // starts at zero.
  const int width = fw * n + 8 * (n - 1);
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * fh * 3, 0);
  const float k = 96.0f / 128.0f;  // sprite pixels to background pixels
  // Frames 0 to 3 show the numbered background sets; the fifth shows the menu.
  for (int s = 0; s < n; ++s) {
    // Kept in floats until all layers are drawn, so rounding happens only once.
    std::vector<float> frame(static_cast<std::size_t>(fw) * fh * 3, 0.0f);
    if (s < 4) {
      // Drawing order is depth: a later sprite covers an earlier one, so backgrounds come first.
      blit(frame, fw, fh, sky::art::drawSprite("bg_back_" + std::to_string(s)), fw / 2.0f,
           fh / 2.0f, 1);
      blit(frame, fw, fh, sky::art::drawSprite("bg_mount_" + std::to_string(s)), fw / 2.0f,
           fh / 2.0f, 1);
      if (s == 3) {  // the rage glow along the bottom and the top edge
        blit(frame, fw, fh, sky::art::drawSprite("rage_backdrop"), fw / 2.0f, fh - 192.0f, 1);
        blit(frame, fw, fh, sky::art::drawSprite("rage_backdrop_top"), fw / 2.0f, 48.0f, 1);
      }
      blit(frame, fw, fh, sky::art::drawSprite("bat_fly_1"), 130, 260, k);
      blit(frame, fw, fh, sky::art::drawSprite("middlebat_fly_0"), 390, 380, k);
      blit(frame, fw, fh, sky::art::drawSprite("bigbat_fly_2"), 200, 520, k);
      blit(frame, fw, fh, sky::art::drawSprite("pigeon_fly_0"), 420, 620, k);
      blit(frame, fw, fh, sky::art::drawSprite("bat_dead_mid1"), 420, 180, k);
      blit(frame, fw, fh, sky::art::drawSprite("weapon_knife"), 270, 760, k);
      blit(frame, fw, fh, sky::art::drawSprite("trail"), 270, 870, k);
      blit(frame, fw, fh, sky::art::drawSprite("coin"), 100, 700, k);
      blit(frame, fw, fh, sky::art::drawSprite("coin"), 130, 680, k);
      if (s == 3) {
        // Centres at 90, 270 and 450 spread the flames evenly over 540 pixels.
        for (int i = 0; i < 3; ++i)
          blit(frame, fw, fh, sky::art::drawSprite("flame_" + std::to_string(i)), 90 + 180 * i,
               fh - 108, k);
      }
    } else {
      blit(frame, fw, fh, sky::art::drawSprite("menu_background"), fw / 2.0f, fh / 2.0f, 1);
      blit(frame, fw, fh, sky::art::drawSprite("ui_title"), fw / 2.0f, 120, 0.55f);
      blit(frame, fw, fh, sky::art::drawSprite("ui_button"), fw / 2.0f, 700, 0.7f);
      // Labels and icons follow the button they sit on, or it would hide them.
      blit(frame, fw, fh, sky::art::drawSprite("ui_play"), fw / 2.0f, 700, 0.45f);
      blit(frame, fw, fh, sky::art::drawSprite("ui_button_round"), 80, 860, 0.5f);
      blit(frame, fw, fh, sky::art::drawSprite("ui_settings"), 80, 860, 0.4f);
      blit(frame, fw, fh, sky::art::drawSprite("ui_button_round"), 460, 860, 0.5f);
      blit(frame, fw, fh, sky::art::drawSprite("ui_sound_on"), 460, 860, 0.4f);
      blit(frame, fw, fh, sky::art::drawSprite("ui_coin_icon"), 40, 40, 0.5f);
    }
    for (int y = 0; y < fh; ++y)
      for (int x = 0; x < fw; ++x)
        for (int c = 0; c < 3; ++c) {
          // Clamped before the conversion to a byte; adding 0.5 rounds to nearest, so 0.5 becomes
          // 128.
          const float v =
              std::min(1.0f, std::max(0.0f, frame[(static_cast<std::size_t>(y) * fw + x) * 3 + c]));
          // Frame s begins at column s * 548, its width plus the gap.
          rgb[(static_cast<std::size_t>(y) * width + s * (fw + 8) + x) * 3 + c] =
              static_cast<std::uint8_t>(v * 255 + 0.5f);
        }
  }
  std::FILE* f = std::fopen(out, "wb");
  if (!f) return 1;
  // The header of a binary PPM: size, then the highest channel value, followed by three bytes per
  // pixel, row by row.
  std::fprintf(f, "P6\n%d %d\n255\n", width, fh);
  std::fwrite(rgb.data(), 1, rgb.size(), f);
  std::fclose(f);
  return 0;
}

int main(int argc, char** argv) {
  // Tested first because this mode needs no further arguments; argc > 2 also guarantees that
  // argv[1] is there.
  if (argc > 2 && std::string(argv[2]) == "@scenes") return scenes(argv[1]);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT.ppm [FILTER] [ZOOM] [BACKDROP]\n", argv[0]);
    return 2;
  }
  const std::string filter = argc > 2 ? argv[2] : "";
  // atoi gives 0 for text that is not a number, and the lower bound turns that into 1. A zoom of 0
  // would divide by zero when the sprites are copied.
  const int zoom = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
  const std::string backdrop = argc > 4 ? argv[4] : "night";

  std::vector<std::pair<std::string, Image>> images;
  double totalMs = 0;
  for (const auto& info : sky::art::spriteCatalog()) {
    // Best of a few runs of thread CPU time: the machine is shared, the minimum is the honest cost.
    Image img;
    double ms = 1e9;
    for (int run = 0; run < 5; ++run) {
      const double t0 = cpuMs();
      img = sky::art::drawSprite(info.name);
      ms = std::min(ms, cpuMs() - t0);
    }
    // Added before the filter is applied, so the closing line covers the whole catalogue whatever
    // FILTER says.
    totalMs += ms;
    if (!filter.empty() && info.name.find(filter) == std::string::npos) continue;
    std::printf("%-24s %4dx%-4d %7.2f ms\n", info.name.c_str(), img.width, img.height, ms);
    images.emplace_back(info.name, std::move(img));
  }
  std::printf("all %zu sprites: %.1f ms\n", sky::art::spriteCatalog().size(), totalMs);

  // Shelf packing, left to right.
  const int maxWidth = 1800, gap = 8;
  int x = gap, y = gap, shelf = 0, width = 0;
  std::vector<std::pair<int, int>> at;
  for (const auto& [name, img] : images) {
    const int w = img.width * zoom, h = img.height * zoom;
    // Starts a new shelf when the sprite would pass the right edge. With two sprites 900 wide, the
    // first leaves x at 916, and 916 + 900 + 8 = 1824 is over 1800. The second condition keeps a
    // sprite wider than the sheet from opening a new shelf when its own is still empty.
    if (x + w + gap > maxWidth && x > gap) {
      x = gap;
      y += shelf + gap;
      shelf = 0;
    }
    at.emplace_back(x, y);
    x += w + gap;
    // x already includes the gap after the sprite, so the sheet gets a right margin. An oversized
    // sprite widens it beyond maxWidth.
    width = std::max(width, x);
    shelf = std::max(shelf, h);
  }
  const int height = y + shelf + gap;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 3);
  // The backdrop is painted everywhere first, since the sprites are blended over it.
  for (int py = 0; py < height; ++py)
    for (int px = 0; px < width; ++px) {
      const Rgb b = backdropAt(backdrop, px, py);
      std::uint8_t* o = &out[(static_cast<std::size_t>(py) * width + px) * 3];
      o[0] = static_cast<std::uint8_t>(b.r);
      o[1] = static_cast<std::uint8_t>(b.g);
      o[2] = static_cast<std::uint8_t>(b.b);
    }
  // `at` was filled in the same order as `images`, so one index serves both.
  for (std::size_t i = 0; i < images.size(); ++i) {
    const Image& img = images[i].second;
    for (int sy = 0; sy < img.height * zoom; ++sy)
      for (int sx = 0; sx < img.width * zoom; ++sx) {
        // Integer division repeats each source pixel: at zoom 3, columns 0 to 2 all read source
        // column 0, which keeps the edges hard.
        const std::uint32_t p = img.at(sx / zoom, sy / zoom);
        const int a = static_cast<int>(p & 0xff);
        std::uint8_t* o =
            &out[(static_cast<std::size_t>(at[i].second + sy) * width + at[i].first + sx) * 3];
        const int c[3] = {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 0xff),
                          static_cast<int>((p >> 8) & 0xff)};
        // Here the colour is not yet multiplied by alpha. With colour 200, alpha 128 and backdrop
        // 30: (25600 + 3810) / 255 gives 115. Alpha 0 keeps the backdrop and 255 replaces it.
        for (int k = 0; k < 3; ++k)
          o[k] = static_cast<std::uint8_t>((c[k] * a + o[k] * (255 - a)) / 255);
      }
  }
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f) return 1;
  std::fprintf(f, "P6\n%d %d\n255\n", width, height);
  std::fwrite(out.data(), 1, out.size(), f);
  std::fclose(f);
  return 0;
}
