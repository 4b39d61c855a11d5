/*
 * Saves tiny pictures into a temporary folder with writePng, then checks the PNG's header bytes,
 * or the error text when saving fails; the pixel data is not decoded.
 */
#include "platform/render/png_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/testing/temp_dir.h"

namespace sky {
namespace {

std::vector<unsigned char> readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PngFileTest, WritesAnRgbaPngOfTheImageSize) {
  testing::TempDir tmp;
  art::Image img;
  img.width = 3;
  img.height = 2;
  img.pixels = {0xff000080u, 0x00ff00ffu, 0x0000ff00u, 0xffffffffu, 0x00000000u, 0x12345678u};
  std::string error;
  ASSERT_TRUE(writePng(img, (tmp / "icon.png").string(), error)) << error;
  const auto b = readBytes(tmp / "icon.png");
  // The checks below read up to b[25], so a shorter file must stop the test here.
  ASSERT_GE(b.size(), 26u);
  const unsigned char signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  EXPECT_TRUE(std::equal(signature, signature + 8, b.begin()));
  // PNG stores numbers high byte first: bytes 0, 0, 0, 3 give 3. The width starts at byte 16,
  // after the 8-byte signature and the chunk's 4-byte length and 4-byte type.
  auto word = [&](std::size_t at) {
    return (b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
  };
  EXPECT_EQ(word(16), 3);
  EXPECT_EQ(word(20), 2);
  EXPECT_EQ(b[24], 8);  // bits per channel
  EXPECT_EQ(b[25], 6);  // colour type: RGB with alpha, so icons keep their transparent corners
}

TEST(PngFileTest, FailuresNameTheFile) {
  testing::TempDir tmp;
  art::Image img;
  img.width = 1;
  img.height = 1;
  img.pixels = {0xffffffffu};
  std::string error;
  // The folder is not created, so the failure comes from saving, not from the picture.
  const std::string unwritable = (tmp / "no-such-folder" / "icon.png").string();
  EXPECT_FALSE(writePng(img, unwritable, error));
  EXPECT_NE(error.find(unwritable), std::string::npos) << error;
  // The empty picture is refused before any saving; its message replaces the earlier one in
  // `error`.
  EXPECT_FALSE(writePng(art::Image{}, (tmp / "empty.png").string(), error));
  EXPECT_NE(error.find("empty.png"), std::string::npos) << error;
}

}  // namespace
}  // namespace sky
