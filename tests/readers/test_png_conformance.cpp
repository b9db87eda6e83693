// PNG files of every colour type, bit depth and interlace method, written by
// ImageMagick and netpbm, decode to the pixels ImageMagick decodes from them.
#include <gtest/gtest.h>

#include <ostream>

#include "readers/PngObject.h"
#include "readers/ReaderTestUtil.h"

namespace colvarin::test {
namespace {

struct PngCase {
  const char* Name;
  const char* Source;  // pattern of the oracle script
  bool Netpbm;         // written by pnmtopng from a PNM, else by ImageMagick from a PNG
  uint8_t ColorType;
  uint8_t BitDepth;
};

// Test names show the case, not its bytes.
void PrintTo(const PngCase& Case, std::ostream* Out) { *Out << Case.Name; }

const PngCase kCases[] = {
    {"grey1", "1", false, 0, 1},     {"grey2", "L4", true, 0, 2},     {"grey4", "L16", true, 0, 4},
    {"grey8", "L", false, 0, 8},     {"grey16", "L", false, 0, 16},   {"rgb8", "RGB", false, 2, 8},
    {"rgb16", "RGB", false, 2, 16},  {"pal1", "1", false, 3, 1},      {"pal2", "P4", true, 3, 2},
    {"pal4", "P4", false, 3, 4},     {"pal8", "RGB", false, 3, 8},    {"greyalpha8", "LA", false, 4, 8},
    {"greyalpha16", "LA", false, 4, 16}, {"rgba8", "RGBA", false, 6, 8}, {"rgba16", "RGBA", false, 6, 16},
};

class PngConformance : public ::testing::TestWithParam<std::tuple<PngCase, int>> {};

TEST_P(PngConformance, PixelsEqualImageMagicksDecode) {
  const auto& [c, interlace] = GetParam();
  COLVARIN_NEED_ORACLES("convert", "pnmtopng", test::kPillow);
  TempDir dir;
  const std::string png = dir.File("test.png");
  const std::string rgba = dir.File("test.rgba");
  const int width = 13, height = 9;
  if (c.Netpbm) {
    const std::string pnm = dir.File("source.pnm");
    ASSERT_EQ(RunOracle("pnm " + std::string(c.Source) + " 13 9 " + Quote(pnm)), 0);
    ASSERT_EQ(test::Run(std::string("pnmtopng ") + (interlace ? "-interlace " : "") + Quote(pnm) + " > " + Quote(png) +
                  " 2>/dev/null"),
              0);
  } else {
    const std::string source = dir.File("source.png");
    ASSERT_EQ(RunOracle("source " + std::string(c.Source) + " 13 9 " + Quote(source)), 0);
    ASSERT_EQ(test::Run("convert " + Quote(source) + " -define png:color-type=" + std::to_string(c.ColorType) +
                  " -define png:bit-depth=" + std::to_string(c.BitDepth) + (interlace ? " -interlace PNG" : "") +
                  " PNG:" + Quote(png)),
              0);
  }
  ASSERT_EQ(test::Run("convert " + Quote(png) + " -depth 8 rgba:" + Quote(rgba)), 0);
  const Bytes expected = ReadBytes(rgba);
  ASSERT_EQ(expected.size(), size_t{width * height * 4});

  TPNGObject picture;
  picture.LoadFromFile(png);
  const TChunkIHDR& header = *picture.Header();
  // The tools chose the format we asked for; otherwise this case tests something else.
  ASSERT_EQ(header.ColorType(), c.ColorType);
  ASSERT_EQ(header.BitDepth(), c.BitDepth);
  ASSERT_EQ(header.InterlaceMethod(), interlace);
  ASSERT_EQ(picture.Width(), width);
  ASSERT_EQ(picture.Height(), height);

  if (c.ColorType == 4 || c.ColorType == 6) {
    // Colour (grey as stored, the palette ramp does not apply) and alpha planes.
    Bytes colour, alpha(header.AlphaPlane());
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint8_t* p = header.Image().ScanLine(y);
        if (c.ColorType == 6)
          colour.insert(colour.end(), {p[3 * x + 2], p[3 * x + 1], p[3 * x]});
        else
          colour.insert(colour.end(), {p[x], p[x], p[x]});
      }
    EXPECT_EQ(colour, Channels(expected, 4, {0, 1, 2}));
    EXPECT_EQ(alpha, Channels(expected, 4, {3}));
  } else {
    TBitmap bitmap;
    bitmap.Assign(&picture);
    ASSERT_EQ(bitmap.Width(), width);
    EXPECT_EQ(RgbOf(bitmap), Channels(expected, 4, {0, 1, 2}));
  }
}

INSTANTIATE_TEST_SUITE_P(AllFormats, PngConformance, ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Values(0, 1)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).Name) + (std::get<1>(info.param) ? "_interlaced" : "");
                         });

}  // namespace
}  // namespace colvarin::test
