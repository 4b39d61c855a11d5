#pragma once
// A plain pixel buffer: what the art generator hands to the renderer.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sky::art {

/// RGBA8888 packed as 0xRRGGBBAA, row-major, top row first. Colour is not premultiplied.
struct Image {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;

  bool empty() const { return pixels.empty(); }
  std::uint32_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

constexpr std::uint8_t alphaOf(std::uint32_t p) {
  return static_cast<std::uint8_t>(p & 0xffu);
}
constexpr std::uint8_t redOf(std::uint32_t p) {
  return static_cast<std::uint8_t>(p >> 24);
}
constexpr std::uint8_t greenOf(std::uint32_t p) {
  return static_cast<std::uint8_t>(p >> 16);
}
constexpr std::uint8_t blueOf(std::uint32_t p) {
  return static_cast<std::uint8_t>(p >> 8);
}

}  // namespace sky::art
