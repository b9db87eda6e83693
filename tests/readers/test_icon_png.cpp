// 256 x 256 icons hold their image as a PNG file: decoded by the PNG reader that
// start-up gives the icon class, and shown as ImageMagick flattens them onto white.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Bitmap.h"
#include "platform/Icon.h"
#include "readers/ReaderRegistration.h"
#include "support/TestSupport.h"

namespace colvarin {
namespace {

TEST(IconPng, A256IconIsReadThroughThePngReader) {
  COLVARIN_NEED_ORACLES("convert");
  RegisterPNGObject();
  test::TempDir dir;
  // A gradient under a disc of alpha that fades out towards the edge.
  ASSERT_EQ(test::Run("cd " + dir.Path().string() +
                      " && convert -size 256x256 gradient:orange-navy \\( -size 256x256 radial-gradient:white-black"
                      " \\) -alpha off -compose copy_opacity -composite big.png"
                      " && convert -size 16x16 xc:green small.png"
                      " && convert small.png big.png icon.ico"
                      " && convert 'icon.ico[1]' -background white -flatten -depth 8 shown.ppm"
                      " && convert 'icon.ico[1]' -alpha extract -depth 8 alpha.pgm"),
            0);
  ASSERT_EQ(test::Run("file " + dir.File("icon.ico") + " | grep -q PNG"), 0) << "ImageMagick wrote a PNG entry";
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
