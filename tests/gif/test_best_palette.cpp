// The converter's best palette: refined colours that fit the picture better than
// the octree's, and the nearest-colour mapping behind it.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "gif/BestPalette.h"
#include "gif/ColorLookup.h"
#include "gif/ColorReduction.h"
#include "platform/Bitmap.h"

namespace colvarin {
namespace {

// Smooth waves over the picture, with noise from -6 to 6 on red and green, give far more colours
// than a palette holds. The fixed seed makes the picture the same in each run, so the error limits
// below stay meaningful.
TBitmap PhotoLike(int W, int H) {
  TBitmap b(W, H, pf24bit);
  std::mt19937 rng(12);
  for (int y = 0; y < H; ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < W; ++x) {
      const double fx = x / double(W), fy = y / double(H);
      row[3 * x + 2] = static_cast<uint8_t>(std::clamp(int(128 + 110 * std::sin(fx * 6.1 + fy * 2.3)) + int(rng() % 13) - 6, 0, 255));
      row[3 * x + 1] = static_cast<uint8_t>(std::clamp(int(120 + 100 * std::cos(fy * 5.3 - fx * 1.7)) + int(rng() % 13) - 6, 0, 255));
      row[3 * x + 0] = static_cast<uint8_t>(std::clamp(int(90 + 80 * std::sin((fx + fy) * 4.7)), 0, 255));
    }
  }
  return b;
}

// Mean squared error of an 8-bit reduction against its 24-bit source.
double MeanSquaredError(const TBitmap& Source, TBitmap& Reduced) {
  const TPalette* palette = Reduced.GetPalette();
  double sum = 0;
  for (int y = 0; y < Source.Height(); ++y) {
    const uint8_t* s = Source.ScanLine(y);
    const uint8_t* r = Reduced.ScanLine(y);
    for (int x = 0; x < Source.Width(); ++x) {
      const TPaletteEntry& e = (*palette)[r[x]];
      // Rows store blue, green, red, so red is at offset 2. The sum is later divided by three
      // channels per pixel: a picture off by 2 in each channel has an error of 4.
      const double dr = e.peRed - s[3 * x + 2], dg = e.peGreen - s[3 * x + 1], db = e.peBlue - s[3 * x];
      sum += dr * dr + dg * dg + db * db;
    }
  }
  return sum / (3.0 * Source.Width() * Source.Height());
}

double ErrorOnPalette(TBitmap& Source, const TPalette& Palette) {
  TNearestColorLookup lookup(Palette);
  TBitmap copy;
  // The reader converts the bitmap it is given in place, so it works on a copy and Source stays as
  // the measure for the error.
  copy.Assign(&Source);
  TDIBReader reader(copy, pf24bit);
  const std::unique_ptr<TBitmap> reduced = DitherOntoPalette(reader, &Palette, lookup, dkNearest);
  return MeanSquaredError(Source, *reduced);
}

TEST(BestPalette, PassesBringTheColoursCloserToThePicture) {
  TBitmap photo = PhotoLike(160, 120);
  // The huge start value lets the run with 0 passes succeed, and each later count of passes must
  // then do strictly better than the one before.
  double previous = 1e30;
  for (int passes : {0, 1, 3, 8}) {
    const TPaletteHandle palette = BestPaletteForBitmap(photo, passes);
    ASSERT_GT(palette->Count(), 200) << passes;
    const double error = ErrorOnPalette(photo, *palette);
    EXPECT_LT(error, previous) << passes << " passes";
    previous = error;
  }
  // and closer than the program's own palette with the system colours
  TBitmap copy;
  copy.Assign(&photo);
  const std::unique_ptr<TBitmap> octree = ReduceBitmapColors(copy, rdOctreeSystem, dkNearest, nullptr, 8);
  // Here previous holds the error after 8 passes, and the octree's error must be more than one and
  // a half times as large.
  EXPECT_LT(previous * 1.5, MeanSquaredError(photo, *octree));
}

TEST(BestPalette, AFewColoursInCellsOfTheirOwnComeOutExactly) {
  // 40 colours, each in its own 4 x 4 x 4 cell of the lookup.
  TBitmap picture(50, 8, pf24bit);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 50; ++x) {
      // The first row is 50 pixels wide and so already shows all 40 colours. Blue moves by 6 and
      // green by 5 from one colour to the next, both more than a cell's width of 4, which keeps
      // the cells apart.
      const int c = (x + y * 3) % 40;
      uint8_t* p = picture.ScanLine(y) + 3 * x;
      p[0] = static_cast<uint8_t>(c * 6);
      p[1] = static_cast<uint8_t>(255 - c * 5);
      p[2] = static_cast<uint8_t>((c * 37) % 256);
    }
  // Exact palette colours leave no error to spread, so the diffusing kinds must give the same
  // perfect result as dkNearest.
  for (TDitherKind dither : {dkNearest, dkFloydSteinberg, dkStevensonArce}) {
    TBitmap copy;
    copy.Assign(&picture);
    const std::unique_ptr<TBitmap> reduced = ReduceToBestPalette(copy, dither);
    ASSERT_EQ(reduced->PixelFormat(), pf8bit);
    EXPECT_EQ(MeanSquaredError(picture, *reduced), 0.0) << static_cast<int>(dither);
  }
}

TEST(BestPalette, NearestLookupTakesTheClosestEntryAndTheLowestOnATie) {
  const TPalette palette({{0, 0, 0, 0}, {200, 10, 10, 0}, {10, 200, 10, 0}, {10, 10, 200, 0}, {106, 106, 106, 0}, {98, 98, 98, 0}});
  TNearestColorLookup lookup(palette);
  uint8_t r, g, b;
  EXPECT_EQ(lookup.MapColor(190, 20, 0, r, g, b), 1);
  // The colour handed back is the palette entry's, not the one asked for, because dithering needs
  // it to work out the error.
  EXPECT_EQ((std::array{r, g, b}), (std::array<uint8_t, 3>{200, 10, 10}));
  EXPECT_EQ(lookup.MapColor(0, 250, 0, r, g, b), 2);
  EXPECT_EQ(lookup.MapColor(3, 3, 3, r, g, b), 0);
  // the cell of (100..103)^3 has its centre (102, 102, 102) at equal distance from 98 and 106
  EXPECT_EQ(lookup.MapColor(101, 100, 103, r, g, b), 4);
  // Taken by itself, (101, 100, 103) is nearer to 98, with a squared distance of 38 against 70,
  // but the cell's centre decides. From the centre both are 48 away, and entry 4 wins over entry
  // 5.
  EXPECT_EQ(lookup.MapColor(255, 255, 255, r, g, b), 4);
}

}  // namespace
}  // namespace colvarin
