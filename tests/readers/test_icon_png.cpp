// 256 x 256 icons hold their image as a PNG file: decoded by the PNG reader that
// start-up gives the icon class, and shown as ImageMagick flattens the PNG onto white.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Bitmap.h"
#include "platform/Icon.h"
#include "readers/ReaderRegistration.h"
#include "support/ByteWriter.h"
#include "support/TestSupport.h"

namespace colvarin {
namespace {

// A 16 x 16 green entry stored as a 32-bit bitmap: its header, the colour rows
// bottom up and an AND mask of 16 rows of 4 bytes.
std::vector<uint8_t> SmallBitmapEntry() {
  std::vector<uint8_t> dib;
  test::PutLE32(dib, 40);
  test::PutLE32(dib, 16);
  test::PutLE32(dib, 32);  // twice the height: colour and mask
  test::PutLE16(dib, 1);
  test::PutLE16(dib, 32);
  for (int i = 0; i < 6; ++i) test::PutLE32(dib, 0);
  for (int i = 0; i < 16 * 16; ++i) test::PutLE32(dib, 0xFF008000);
  dib.insert(dib.end(), 16 * 4, 0);
  return dib;
}

// An icon file made by hand around its entries: whatever tool made the PNG, the
// 256 x 256 entry is a PNG, as the icon format allows.
std::vector<uint8_t> IconOf(const std::vector<uint8_t>& Small, const std::vector<uint8_t>& Png) {
  std::vector<uint8_t> ico;
  test::PutLE16(ico, 0);
  test::PutLE16(ico, 1);
  test::PutLE16(ico, 2);
  const uint32_t first = 6 + 2 * 16;
  const auto entry = [&](int Size, uint32_t Bytes, uint32_t Offset) {
    ico.push_back(static_cast<uint8_t>(Size));  // 0 stands for 256
    ico.push_back(static_cast<uint8_t>(Size));
    ico.push_back(0);
    ico.push_back(0);
    test::PutLE16(ico, 1);
    test::PutLE16(ico, 32);
    test::PutLE32(ico, Bytes);
    test::PutLE32(ico, Offset);
  };
  entry(16, static_cast<uint32_t>(Small.size()), first);
  entry(0, static_cast<uint32_t>(Png.size()), first + static_cast<uint32_t>(Small.size()));
  ico.insert(ico.end(), Small.begin(), Small.end());
  ico.insert(ico.end(), Png.begin(), Png.end());
  return ico;
}

TEST(IconPng, A256IconIsReadThroughThePngReader) {
  COLVARIN_NEED_ORACLES("convert");
  RegisterPNGObject();
  test::TempDir dir;
  // A gradient under a disc of alpha that fades out towards the edge.
  ASSERT_EQ(test::Run("cd " + dir.Path().string() +
                      " && convert -size 256x256 gradient:orange-navy \\( -size 256x256 radial-gradient:white-black"
                      " \\) -alpha off -compose copy_opacity -composite PNG32:big.png"
                      " && convert big.png -background white -flatten -depth 8 shown.ppm"
                      " && convert big.png -alpha extract -depth 8 alpha.pgm"),
            0);
  test::WriteBytes(dir.File("icon.ico"), IconOf(SmallBitmapEntry(), test::ReadBytes(dir.File("big.png"))));
  TIcon icon;
  icon.LoadFromFile(dir.File("icon.ico"));
  ASSERT_EQ(icon.Width(), 256);
  ASSERT_EQ(icon.Height(), 256);
  const test::RgbImage shown = test::ReadPnm(dir.File("shown.ppm"));
  const test::RgbImage alpha = test::ReadPnm(dir.File("alpha.pgm"));
  int worst = 0, masked = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const size_t i = (static_cast<size_t>(y) * 256 + x) * 3;
      const TColor c = icon.ColorImage().Pixel(x, y);
      worst = std::max({worst, std::abs(GetRValue(c) - shown.Rgb[i]), std::abs(GetGValue(c) - shown.Rgb[i + 1]),
                        std::abs(GetBValue(c) - shown.Rgb[i + 2])});
      const bool clear = (icon.AndMask().ScanLine(y)[x >> 3] & (0x80 >> (x & 7))) != 0;
      EXPECT_EQ(clear, alpha.Rgb[i] == 0) << x << "," << y;
      masked += clear;
    }
  EXPECT_LE(worst, 1);
  EXPECT_GT(masked, 1000) << "the corners are clear";
  SetIconPngDecoder(nullptr);
}

}  // namespace
}  // namespace colvarin
