// Drawing PNG pictures by their kind of transparency, and assigning them to bitmaps.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>

#include "platform/Canvas.h"
#include "readers/PngObject.h"
#include "readers/ReaderTestUtil.h"

namespace colvarin::test {
namespace {

// Magenta. DrawsLikePillowsAlpha writes out its channels 255, 0, 255 as Blend targets, so the two
// must change together. The key tests take a pixel of this colour as hidden, so no pixel meant to
// stay may have it.
constexpr TColor kBackground = RGB(255, 0, 255);

void Load(TPNGObject& Picture, const Bytes& File) {
  TSpanStream stream(File);
  Picture.LoadFromStream(stream);
}

// The picture drawn at its own size onto a bitmap filled with Background.
TBitmap DrawnOn(TPNGObject& Picture, TColor Background, int Scale = 1) {
  // Both sides grow by Scale while the rectangle passed to Draw covers the whole target, so Scale
  // 2 stretches the picture. At 24 bits the target keeps exact colours, which the tests compare
  // without tolerance.
  TBitmap target(Picture.Width() * Scale, Picture.Height() * Scale, pf24bit);
  target.Canvas().Brush.Color = Background;
  // The fill must come before Draw: a transparent pixel is recognised by the background left
  // there, and a half-clear one is mixed with it.
  target.Canvas().FillRect(Bounds(0, 0, target.Width(), target.Height()));
  Picture.Draw(target.Canvas(), Bounds(0, 0, target.Width(), target.Height()));
  return target;
}

// Adding 255 before the shift makes both ends exact: alpha 255 gives (255 S + 255) >> 8 = S, and
// alpha 0 gives the target unchanged. Between them the result is rounded down: 40 over 0 at alpha
// 128 is (5120 + 255) >> 8 = 20. The sum never exceeds 65280, so the result fits a byte.
uint8_t Blend(uint8_t Source, uint8_t Target, uint8_t Alpha) {
  return static_cast<uint8_t>((Source * Alpha + (255 - Alpha) * Target + 255) >> 8);
}

struct TransparencyCase {
  // Goes to the oracle script as an argument and, with its dashes replaced, becomes the test's
  // name.
  const char* Kind;
  TPNGTransparencyMode Mode;
};

// Test names show the case, not its bytes.
void PrintTo(const TransparencyCase& Case, std::ostream* Out) { *Out << Case.Kind; }

class PngTransparency : public ::testing::TestWithParam<TransparencyCase> {};

// Pillow writes the files and decodes them to RGBA; our drawing shows the background
// where the pixel is transparent and blends it by the alpha elsewhere.
TEST_P(PngTransparency, DrawsLikePillowsAlpha) {
  COLVARIN_NEED_ORACLES(test::kPillow);
  TempDir dir;
  const std::string png = dir.File("t.png");
  // One run of the script leaves two files: the PNG, and beside it Pillow's decode under the same
  // name plus .rgba, four bytes a pixel, row after row.
  ASSERT_EQ(RunOracle(std::string("png-trns ") + GetParam().Kind + " " + Quote(png)), 0);
  const Bytes rgba = ReadBytes(png + ".rgba");
  TPNGObject picture;
  picture.LoadFromFile(png);
  EXPECT_EQ(picture.TransparencyMode(), GetParam().Mode);
  EXPECT_TRUE(picture.Transparent());
  const TBitmap drawn = DrawnOn(picture, kBackground);
  int clear = 0;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      const uint8_t* p = &rgba[static_cast<size_t>((y * picture.Width() + x) * 4)];
      // One formula serves both modes: where a colour key gives alpha 0 or 255, Blend returns
      // exactly the background or the pixel.
      const TColor expected = RGB(Blend(p[0], 255, p[3]), Blend(p[1], 0, p[3]), Blend(p[2], 255, p[3]));
      ASSERT_EQ(drawn.Pixel(x, y), expected) << x << "," << y;
      clear += p[3] == 0;
    }
  // Without a single clear pixel the loop would pass and prove nothing about transparency.
  EXPECT_GT(clear, 0);
}

INSTANTIATE_TEST_SUITE_P(Pillow, PngTransparency,
                         ::testing::Values(TransparencyCase{"grey", tkColorKey}, TransparencyCase{"rgb", tkColorKey},
                                           TransparencyCase{"palette-key", tkColorKey},
                                           TransparencyCase{"palette-alpha", tkAlpha}),
                         [](const auto& i) {
                           std::string name = i.param.Kind;
                           // GoogleTest names may hold only letters, digits and underscores, so
                           // palette-key becomes palette_key.
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// One row of four pixels with the indices 0 to 3, so pixel x shows palette entry x; the 0 that
// leads the data is the row's filter byte. Transparency gives the alpha of the entries from 0 on,
// and an empty one leaves the tRNS chunk out.
Bytes PalettePng(const Bytes& Transparency) {
  PngBuilder b;
  b.Header(4, 1, 8, 3).Chunk("PLTE", {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120});
  if (!Transparency.empty()) b.Chunk("tRNS", Transparency);
  return b.Data({0, 0, 1, 2, 3}).End().Get();
}

// For a palette, a single entry of alpha 0 among entries of 255 makes a colour key. Two clear
// entries or a partial alpha need blending, and a tRNS chunk of nothing but 255 still counts as
// alpha, not as opaque.
TEST(PngDraw, TransparencyModeFollowsTheChunks) {
  struct Case {
    const char* Name;
    Bytes File;
    TPNGTransparencyMode Mode;
  } cases[] = {
      {"palette without tRNS", PalettePng({}), tkOpaque},
      {"palette, one clear entry", PalettePng({255, 0, 255}), tkColorKey},
      {"palette, two clear entries", PalettePng({0, 0}), tkAlpha},
      {"palette, one half-clear entry", PalettePng({255, 128}), tkAlpha},
      {"palette, all opaque", PalettePng({255, 255}), tkAlpha},
      {"grey with key", PngBuilder().Header(1, 1, 8, 0).Chunk("tRNS", {0, 7}).Data({0, 7}).End().Get(), tkColorKey},
      {"grey", PngBuilder().Header(1, 1, 8, 0).Data({0, 7}).End().Get(), tkOpaque},
      {"grey alpha", PngBuilder().Header(1, 1, 8, 4).Data({0, 7, 9}).End().Get(), tkAlpha},
  };
  for (const Case& c : cases) {
    TPNGObject picture;
    Load(picture, c.File);
    EXPECT_EQ(picture.TransparencyMode(), c.Mode) << c.Name;
  }
}

TEST(PngDraw, HalfClearPaletteEntryIsBlendedNotKeyedOut) {
  TPNGObject picture;
  Load(picture, PalettePng({255, 128}));
  const TBitmap drawn = DrawnOn(picture, RGB(0, 0, 0));
  EXPECT_EQ(drawn.Pixel(0, 0), RGB(10, 20, 30));
  // Over black the target's share vanishes, leaving (20, 25, 30). Treating the entry as a key
  // would give black or the full (40, 50, 60).
  EXPECT_EQ(drawn.Pixel(1, 0), RGB(Blend(40, 0, 128), Blend(50, 0, 128), Blend(60, 0, 128)));
}

TEST(PngDraw, ColorKeyMatchesTheStoredPixelsOfEveryDepth) {
  struct Case {
    const char* Name;
    Bytes File;
    TColor Key;
  } cases[] = {
      // 2-bit grey: key 2 is entry 10 of the ramp.
      {"grey2", PngBuilder().Header(2, 1, 2, 0).Chunk("tRNS", {0, 2}).Data({0, 0x90}).End().Get(), RGB(170, 170, 170)},
      {"rgb8", PngBuilder().Header(2, 1, 8, 2).Chunk("tRNS", {0, 1, 0, 2, 0, 3}).Data({0, 1, 2, 3, 1, 2, 4}).End().Get(),
       RGB(1, 2, 3)},
  };
  // In grey2 the byte 0x90 starts with the bits 10 01, pixels 2 and 1, and key 2 is 2 x 255 / 3 =
  // 170. In rgb8 the key has two bytes per channel even at 8 bits, and the second pixel differs
  // from it in blue alone, by 1.
  for (const Case& c : cases) {
    TPNGObject picture;
    Load(picture, c.File);
    EXPECT_EQ(picture.ColorKey(), c.Key) << c.Name;
    const TBitmap drawn = DrawnOn(picture, kBackground);
    EXPECT_EQ(drawn.Pixel(0, 0), kBackground) << c.Name;
    EXPECT_NE(drawn.Pixel(1, 0), kBackground) << c.Name;
  }
}

// The PNG standard compares whole 16-bit samples: a pixel that differs from the key in a
// low byte only stays, although the rows keep only the high bytes.
TEST(PngDraw, SixteenBitKeysMatchWholeSamples) {
  struct Case {
    const char* Name;
    Bytes File;
    TColor Kept;  // the second pixel, equal to the key but for its low bytes
  } cases[] = {
      {"grey16", PngBuilder().Header(2, 1, 16, 0).Chunk("tRNS", {0x40, 0x80}).Data({0, 0x40, 0x80, 0x40, 0x81}).End().Get(),
       RGB(0x40, 0x40, 0x40)},
      {"rgb16", PngBuilder().Header(2, 1, 16, 2).Chunk("tRNS", {1, 9, 2, 9, 3, 9})
                    .Data({0, 1, 9, 2, 9, 3, 9, /**/ 1, 9, 2, 9, 3, 8}).End().Get(),
       RGB(1, 2, 3)},
  };
  // In grey16 the key is 0x4080 and the samples are 0x4080 and 0x4081. Both keep 0x40 as their
  // high byte, so a comparison made on the stored rows would hide the second pixel too.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TPNGObject picture;
    Load(picture, c.File);
    const TBitmap drawn = DrawnOn(picture, kBackground);
    EXPECT_EQ(drawn.Pixel(0, 0), kBackground);
    EXPECT_EQ(drawn.Pixel(1, 0), c.Kept);
    TBitmap assigned;
    assigned.Assign(&picture);
    EXPECT_EQ(assigned.Pixel(1, 0), c.Kept);
  }
}

TEST(PngDraw, PaletteTransparencyFollowsTheIndexNotTheColour) {
  // Entries 0 and 1 are both red; only entry 0 is clear. The pixels of entry 1 stay red.
  TPNGObject picture;
  // The tRNS chunk has one byte for three entries; those past its end are opaque.
  Load(picture, PngBuilder().Header(3, 1, 8, 3).Chunk("PLTE", {255, 0, 0, 255, 0, 0, 0, 0, 255}).Chunk("tRNS", {0})
                    .Data({0, 0, 1, 2}).End().Get());
  const TBitmap drawn = DrawnOn(picture, kBackground);
  EXPECT_EQ(drawn.Pixel(0, 0), kBackground);
  EXPECT_EQ(drawn.Pixel(1, 0), RGB(255, 0, 0));
  EXPECT_EQ(drawn.Pixel(2, 0), RGB(0, 0, 255));
  TBitmap assigned;
  assigned.Assign(&picture);
  EXPECT_EQ(assigned.Pixel(1, 0), RGB(255, 0, 0));
}

TEST(PngDraw, KeyOutsideTheSampleRangeHidesNothing) {
  TPNGObject picture;
  Load(picture, PngBuilder().Header(1, 1, 1, 0).Chunk("tRNS", {0, 200}).Data({0, 0x80}).End().Get());
  // A 1-bit sample is 0 or 1, so 200 can match none. Cut to its lowest bit, the key would become
  // 0, black; the white pixel drawn below would not show that, but this check does.
  EXPECT_EQ(picture.ColorKey(), clNone);
  EXPECT_EQ(DrawnOn(picture, kBackground).Pixel(0, 0), clWhite);
}

TEST(PngDraw, AlphaPictureDrawnTwiceAsLargeGivesBlocks) {
  // 2 x 1 RGBA: an opaque red pixel and a fully transparent one.
  TPNGObject picture;
  // The clear pixel is stored as green, so any use of its colour would tint the white blocks.
  // Exact red and white also rule out smoothing between the two pixels.
  Load(picture, PngBuilder().Header(2, 1, 8, 6).Data({0, 255, 0, 0, 255, 0, 0, 255, 0}).End().Get());
  const TBitmap drawn = DrawnOn(picture, clWhite, 2);
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(drawn.Pixel(0, y), RGB(255, 0, 0));
    EXPECT_EQ(drawn.Pixel(1, y), RGB(255, 0, 0));
    EXPECT_EQ(drawn.Pixel(2, y), clWhite);
    EXPECT_EQ(drawn.Pixel(3, y), clWhite);
  }
}

TEST(PngDraw, ReversedAndEmptyRectangles) {
  TPNGObject picture;
  Load(picture, PngBuilder().Header(2, 1, 8, 6).Data({0, 255, 0, 0, 255, 0, 0, 255, 0}).End().Get());
  TBitmap target(2, 1, pf24bit);
  // Right lies before left and bottom before top, yet red stays at x = 0: the rectangle is put in
  // order, not taken as a request to mirror. The target is not filled first, so the clear pixel
  // shows the white of a new bitmap.
  picture.Draw(target.Canvas(), Rect(2, 1, 0, 0));
  EXPECT_EQ(target.Pixel(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(target.Pixel(1, 0), clWhite);
  EXPECT_NO_THROW(picture.Draw(target.Canvas(), Rect(1, 0, 1, 1)));
}

TEST(PngDraw, PaletteIndexBeyondThePaletteRaisesWhenBlending) {
  TPNGObject picture;
  // Two clear entries select blending, which looks each pixel's index up; index 5 has no colour in
  // a palette of one. Loading stands outside the try block because the file must load, and only
  // drawing may raise the error.
  Load(picture, PngBuilder().Header(1, 1, 8, 3).Chunk("PLTE", {1, 2, 3}).Chunk("tRNS", {0, 0})
                    .Data({0, 5}).End().Get());
  TBitmap target(1, 1, pf24bit);
  try {
    picture.Draw(target.Canvas(), Bounds(0, 0, 1, 1));
    FAIL() << "no error";
  } catch (const EPngError& e) {
    EXPECT_EQ(e.Message(), EPngErrorText);
  }
}

// Two-bit indices are widened to pf4bit and 16-bit samples end in pf24bit. A palette that needs
// blending also becomes pf24bit, while the same kind of picture without it keeps pf8bit.
TEST(PngDraw, AssignToBitmapChoosesTheFormat) {
  struct Case {
    const char* Name;
    Bytes File;
    TPixelFormat Format;
  } cases[] = {
      {"grey1", PngBuilder().Header(1, 1, 1, 0).Data({0, 0}).End().Get(), pf1bit},
      {"grey4", PngBuilder().Header(1, 1, 4, 0).Data({0, 0}).End().Get(), pf4bit},
      {"grey16", PngBuilder().Header(1, 1, 16, 0).Data({0, 0, 0}).End().Get(), pf24bit},
      {"palette2", PngBuilder().Header(1, 1, 2, 3).Chunk("PLTE", {1, 2, 3}).Data({0, 0}).End().Get(), pf4bit},
      {"palette8", PngBuilder().Header(1, 1, 8, 3).Chunk("PLTE", {1, 2, 3}).Data({0, 0}).End().Get(), pf8bit},
      {"palette8 blended", PalettePng({0, 0}), pf24bit},
      {"rgb16", PngBuilder().Header(1, 1, 16, 2).Data({0, 0, 0, 0, 0, 0, 0}).End().Get(), pf24bit},
  };
  for (const Case& c : cases) {
    TPNGObject picture;
    Load(picture, c.File);
    TBitmap bitmap;
    bitmap.Assign(&picture);
    EXPECT_EQ(bitmap.PixelFormat(), c.Format) << c.Name;
  }
}

TEST(PngDraw, AssignedColourKeyPictureKeepsTheKey) {
  TPNGObject picture;
  Load(picture, PalettePng({255, 0}));
  TBitmap bitmap;
  bitmap.Assign(&picture);
  EXPECT_TRUE(bitmap.Transparent());
  // Entry 1 is the clear one, and its palette colour becomes the bitmap's key.
  EXPECT_EQ(bitmap.TransparentColor(), RGB(40, 50, 60));
  EXPECT_EQ(bitmap.Pixel(0, 0), RGB(10, 20, 30));
}

// Only a picture whose drawing copies its rows unchanged gives them away; the others
// stay whole, since their rows are not what they show.
TEST(PngDraw, OnlyOpaqueTrueColourRowsAreGivenAway) {
  const Bytes rgbRows = {0, 10, 20, 30, 40, 50, 60};
  struct Case {
    const char* Name;
    Bytes File;
    bool Given;
  } cases[] = {
      {"rgb", PngBuilder().Header(2, 1, 8, 2).Data(rgbRows).End().Get(), true},
      {"rgb with a key", PngBuilder().Header(2, 1, 8, 2).Chunk("tRNS", {0, 10, 0, 20, 0, 30}).Data(rgbRows).End().Get(),
       false},
      {"rgb alpha", PngBuilder().Header(1, 1, 8, 6).Data({0, 1, 2, 3, 128}).End().Get(), false},
      {"palette", PalettePng({}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A second copy provides the reference drawing, because a successful release empties the
    // picture it is called on.
    TPNGObject shown;
    Load(shown, c.File);
    const TBitmap drawn = DrawnOn(shown, RGB(255, 255, 255));
    TPNGObject picture;
    Load(picture, c.File);
    const std::optional<TBitmap> rows = picture.ReleaseOpaqueBitmap();
    ASSERT_EQ(rows.has_value(), c.Given);
    // After a refusal the picture must still draw exactly as the untouched copy does. The palette
    // case is refused although it is opaque, as its rows hold indices, not colours.
    if (!c.Given) {
      EXPECT_EQ(picture.Width(), shown.Width());
      EXPECT_TRUE(std::ranges::equal(DrawnOn(picture, RGB(255, 255, 255)).Bits(), drawn.Bits()));
      continue;
    }
    EXPECT_TRUE(picture.Empty());
    EXPECT_EQ(rows->PixelFormat(), pf24bit);
    ASSERT_EQ(rows->Width(), drawn.Width());
    // Both bitmaps are pf24bit and of one width, so their raw bytes can be compared directly.
    EXPECT_TRUE(std::ranges::equal(rows->Bits(), drawn.Bits()));
  }
}

}  // namespace
}  // namespace colvarin::test
