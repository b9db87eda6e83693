// --reduction best: the option, and the GIF it gives.
#include <gtest/gtest.h>

#include "batch/GIFConversion.h"
#include "cli/ConvertOptions.h"
#include "platform/Bitmap.h"

using namespace colvarin;

TEST(BestReduction, OptionNamesTheBestPaletteInAnySpelling) {
  // The third case shows that a later --reduction overrides an earlier one, and the cases without
  // --dither expect Floyd-Steinberg as the default.
  struct Case {
    std::vector<std::string> Args;
    bool Best;
    TDitherKind Dither;
  } cases[] = {
      {{"--reduction", "best", "a.jpg"}, true, dkFloydSteinberg},
      {{"--reduction=BEST", "--dither", "stucki", "a.jpg"}, true, dkStucki},
      {{"--reduction", "best", "--reduction", "web216", "a.jpg"}, false, dkFloydSteinberg},
      {{"--reduction", "octree", "a.jpg"}, false, dkFloydSteinberg},
  };
  for (const Case& c : cases) {
    const TParsedOptions p = ParseConvertOptions(c.Args);
    ASSERT_EQ(p.Error, "") << c.Args[1];
    EXPECT_EQ(p.Options.Conversion.BestPalette, c.Best) << c.Args[1];
    EXPECT_EQ(p.Options.Conversion.DitherKind, c.Dither) << c.Args[1];
  }
}

TEST(BestReduction, AFewColoursComeBackExactly) {
  // 30 blues times 6 greens make 180 colours, which fit in the 256 entries of a GIF palette. The
  // largest values are 29 * 8 = 232 and 5 * 40 = 200, so no byte wraps and no two pixels share a
  // colour.
  TBitmap picture(30, 6, pf24bit);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 30; ++x) {
      uint8_t* p = picture.ScanLine(y) + 3 * x;
      p[0] = static_cast<uint8_t>(x * 8);
      p[1] = static_cast<uint8_t>(y * 40);
      p[2] = 200;
    }
  TGIFConversion settings;
  settings.BestPalette = true;
  const std::unique_ptr<TGIFImage> gif = MakeGIF(picture, settings);
  ASSERT_EQ(gif->Images().Count(), 1);
  TGIFSubImage& frame = *gif->Images().SubImage(0);
  ASSERT_EQ(frame.Width(), 30);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 30; ++x) {
      // The pixels are palette indexes stored row by row: x = 5, y = 2 is index 65, whose colour
      // must be RGB(200, 80, 40). RGB takes red first, whereas the row above stores blue first.
      const TColor c = frame.LocalMap().ColorAt(frame.PixelData()[static_cast<size_t>(y) * 30 + x]);
      EXPECT_EQ(c, RGB(200, static_cast<uint8_t>(y * 40), static_cast<uint8_t>(x * 8))) << x << "," << y;
    }
}
