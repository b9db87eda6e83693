// --reduction best: the option, and the GIF it gives.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "batch/GIFConversion.h"
#include "cli/ConvertOptions.h"
#include "platform/Bitmap.h"

using namespace colvarin;

// Covers the value as a separate word and after an equals sign, in either case. In the third case
// the later --reduction wins and clears the best palette; where no dither is named,
// Floyd-Steinberg is expected.
TEST(BestReduction, OptionNamesTheBestPaletteInAnySpelling) {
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

// The picture has 30 x 6 = 180 different colours, which fit in one palette, so each must come back
// unchanged. Blue reaches 232 and green 200, so neither wraps.
TEST(BestReduction, AFewColoursComeBackExactly) {
  TBitmap picture(30, 6, pf24bit);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 30; ++x) {
      // Pixels of a 24-bit bitmap lie in the order blue, green, red, the reverse of the arguments
      // of RGB.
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
      // PixelData holds one palette index a pixel, row after row, and the local map turns it into
      // a colour.
      const TColor c = frame.LocalMap().ColorAt(frame.PixelData()[static_cast<size_t>(y) * 30 + x]);
      EXPECT_EQ(c, RGB(200, static_cast<uint8_t>(y * 40), static_cast<uint8_t>(x * 8))) << x << "," << y;
    }
}

// When the palette holds every colour, a pixel leaves no error to spread, so the error-spreading
// dithers must give the same exact picture as the nearest colour.
TEST(BestReduction, APictureOfAtMost256ColoursKeepsEveryPixelWithEveryDither) {
  // Colours one level apart share every cell a cached lookup would use; the 256
  // colours fill the palette to the last entry.
  std::vector<std::array<uint8_t, 3>> three = {{0, 0, 0}, {255, 255, 255}, {200, 100, 50}};
  std::vector<std::array<uint8_t, 3>> adjacent, scattered;
  // Both sets have 256 different colours. The adjacent ones write i in digits of 7, 6 and 7
  // values: 255 gives (103, 50, 6). In the scattered ones the factors are odd, so no channel
  // repeats a value.
  for (int i = 0; i < 256; ++i) {
    adjacent.push_back({static_cast<uint8_t>(100 + i % 7), static_cast<uint8_t>(50 + i / 7 % 6), static_cast<uint8_t>(i / 42)});
    scattered.push_back({static_cast<uint8_t>(i * 97 % 256), static_cast<uint8_t>(i * 59 % 256), static_cast<uint8_t>(i * 13 % 256)});
  }
  for (const auto* colours : {&three, &adjacent, &scattered})
    for (TDitherKind dither : {dkNearest, dkFloydSteinberg, dkStucki}) {
      constexpr int W = 37, H = 29;
      TBitmap picture(W, H, pf24bit);
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          // The sums run to 336 and wrap, so all 256 colours occur: 1, which no sum gives
          // directly, comes from 257 at x 35, y 4.
          const auto& c = (*colours)[static_cast<size_t>(x * 7 + y * 3) % colours->size()];
          uint8_t* p = picture.ScanLine(y) + 3 * x;
          p[0] = c[2];
          p[1] = c[1];
          p[2] = c[0];
        }
      TGIFConversion settings;
      settings.BestPalette = true;
      settings.DitherKind = dither;
      const std::unique_ptr<TGIFImage> gif = MakeGIF(picture, settings);
      TGIFSubImage& frame = *gif->Images().SubImage(0);
      int changed = 0;
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          const uint8_t* p = picture.ScanLine(y) + 3 * x;
          // Adds one for each pixel that differs, so a failure reports one count instead of up to
          // 1073 messages.
          changed += frame.LocalMap().ColorAt(frame.PixelData()[static_cast<size_t>(y) * W + x]) != RGB(p[2], p[1], p[0]);
        }
      EXPECT_EQ(changed, 0) << colours->size() << " colours, dither " << static_cast<int>(dither);
    }
}
