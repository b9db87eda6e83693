// The converter's best palette: refined colours that fit the picture better than
// the octree's, the histogram it is made from, and the mapping onto it.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <tuple>

#include "platform/Exceptions.h"

#include "gif/BestMapping.h"
#include "gif/BestPalette.h"
#include "gif/TrueColorHistogram.h"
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
  TBitmap copy;
  copy.Assign(&Source);
  const std::unique_ptr<TBitmap> reduced = MapOntoBestPalette(copy, Palette, dkNearest);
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

// Bitmap of W x H pixels whose pixel i is Colours[i % size].
TBitmap FromColours(const std::vector<TPaletteEntry>& Colours, int W, int H) {
  TBitmap b(W, H, pf24bit);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const TPaletteEntry& c = Colours[static_cast<size_t>(y * W + x) % Colours.size()];
      uint8_t* p = b.ScanLine(y) + 3 * x;
      p[0] = c.peBlue;
      p[1] = c.peGreen;
      p[2] = c.peRed;
    }
  return b;
}

TEST(ExactColorLookup, AgreesWithAFullSearchOnEveryKindOfPalette) {
  std::mt19937 rng(3);
  auto level = [&](int Low, int High) { return static_cast<uint8_t>(Low + static_cast<int>(rng() % (High - Low + 1))); };
  std::vector<std::pair<const char*, std::vector<TPaletteEntry>>> palettes;
  std::vector<TPaletteEntry> spread, dense, ties;
  for (int i = 0; i < 256; ++i) spread.push_back({level(0, 255), level(0, 255), level(0, 255), 0});
  // A photo of one hue: most entries a level or two apart, a few far away.
  for (int i = 0; i < 250; ++i) dense.push_back({level(100, 115), level(60, 72), level(30, 40), 0});
  for (int i = 0; i < 6; ++i) dense.push_back({level(0, 255), level(0, 255), level(0, 255), 0});
  // Repeated entries and entries at equal distances from many colours.
  for (int i = 0; i < 64; ++i) {
    const auto v = static_cast<uint8_t>(i * 4);
    ties.push_back({v, v, v, 0});
    ties.push_back({v, v, v, 0});
    ties.push_back({static_cast<uint8_t>(v + 2), v, v, 0});
  }
  palettes.push_back({"spread", spread});
  palettes.push_back({"dense", dense});
  palettes.push_back({"ties", ties});
  palettes.push_back({"one colour", {{200, 10, 90, 0}}});
  for (const auto& [name, entries] : palettes) {
    const TPalette palette(entries);
    TExactColorLookup lookup(palette);
    int wrong = 0;
    for (int i = 0; i < 40000; ++i) {
      // Half of the colours near the dense cluster, where the candidate lists are long.
      const bool near = i % 2 == 0;
      const uint8_t r = near ? level(90, 125) : level(0, 255), g = near ? level(50, 82) : level(0, 255),
                    b = near ? level(20, 50) : level(0, 255);
      uint8_t er, eg, eb;
      const int got = lookup.Map(r, g, b, er, eg, eb);
      const int expected = palette.NearestIndex(r, g, b);
      if (got != expected && ++wrong <= 5)
        ADD_FAILURE() << name << ": (" << int(r) << "," << int(g) << "," << int(b) << ") gave " << got << ", not "
                      << expected;
      EXPECT_EQ((std::tuple{er, eg, eb}), (std::tuple{palette[got].peRed, palette[got].peGreen, palette[got].peBlue}));
    }
    EXPECT_EQ(wrong, 0) << name;
  }
}

TEST(TrueColorHistogram, CountsEveryExactColourOverSeveralPictures) {
  TTrueColorHistogram histogram;
  // Runs of one colour and colours one level apart, in two pictures.
  histogram.Add(FromColours({{10, 20, 30, 0}, {10, 20, 30, 0}, {10, 20, 31, 0}, {11, 20, 30, 0}}, 8, 2));
  histogram.Add(FromColours({{10, 20, 31, 0}, {255, 255, 255, 0}}, 3, 2));
  const std::vector<TColorCount> colours = histogram.Colors();
  ASSERT_EQ(colours.size(), 4u);
  // In order of blue, then green, then red.
  const std::tuple<int, int, int, uint32_t> expected[] = {
      {10, 20, 30, 8}, {11, 20, 30, 4}, {10, 20, 31, 4 + 3}, {255, 255, 255, 3}};
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ((std::tuple<int, int, int, uint32_t>{colours[i].Red, colours[i].Green, colours[i].Blue, colours[i].Count}),
              expected[i])
        << i;
  EXPECT_THROW(histogram.Add(TBitmap(2, 2, pf8bit)), EInvalidGraphic);
}

TEST(BestPalette, SeveralPicturesOfAtMost256ColoursTogetherGiveExactlyTheirColours) {
  std::vector<TPaletteEntry> first, second;
  for (int i = 0; i < 120; ++i) first.push_back({static_cast<uint8_t>(i), 0, 7, 0});
  for (int i = 0; i < 136; ++i) second.push_back({0, static_cast<uint8_t>(i), 9, 0});
  TTrueColorHistogram histogram;
  histogram.Add(FromColours(first, 40, 6));
  histogram.Add(FromColours(second, 17, 16));
  const TPaletteHandle palette = BestPaletteFromHistogram(histogram);
  std::set<std::tuple<int, int, int>> got, wanted;
  for (const TPaletteEntry& e : palette->Entries()) got.insert({e.peRed, e.peGreen, e.peBlue});
  for (const auto* colours : {&first, &second})
    for (const TPaletteEntry& e : *colours) wanted.insert({e.peRed, e.peGreen, e.peBlue});
  EXPECT_EQ(palette->Count(), 256);
  EXPECT_EQ(got, wanted);

  // One colour more: the palette still has 256 entries.
  histogram.Add(FromColours({{255, 0, 0, 0}}, 1, 1));
  const TPaletteHandle full = BestPaletteFromHistogram(histogram);
  EXPECT_EQ(full->Count(), 256);
  EXPECT_EQ(BestPaletteFromHistogram(TTrueColorHistogram())->Count(), 0);
}

// The indexes of a mapping of Picture onto Palette.
std::vector<uint8_t> MappedIndexes(TBitmap& Picture, const TPalette& Palette, TDitherKind Dither) {
  TBitmap copy;
  copy.Assign(&Picture);
  const std::unique_ptr<TBitmap> reduced = MapOntoBestPalette(copy, Palette, Dither);
  std::vector<uint8_t> indexes;
  for (int y = 0; y < reduced->Height(); ++y)
    indexes.insert(indexes.end(), reduced->ScanLine(y), reduced->ScanLine(y) + reduced->Width());
  return indexes;
}

TEST(BestMapping, DiffusionMixesColoursForAToneBetweenThem) {
  // Grey 100 between the entries 88 and 108: the nearest is always 108, the
  // diffusion mixes both so that the tone is kept.
  const TPalette palette({{88, 88, 88, 0}, {108, 108, 108, 0}});
  TBitmap flat = FromColours({{100, 100, 100, 0}}, 64, 64);
  const std::vector<uint8_t> nearest = MappedIndexes(flat, palette, dkNearest);
  EXPECT_EQ(std::count(nearest.begin(), nearest.end(), 1), 64 * 64);
  const std::vector<uint8_t> diffused = MappedIndexes(flat, palette, dkFloydSteinberg);
  const double mean = 88 + 20.0 * static_cast<double>(std::count(diffused.begin(), diffused.end(), 1)) / (64 * 64);
  EXPECT_NEAR(mean, 100, 3);
}

TEST(BestMapping, BusyAreasGetLittleOfTheError) {
  // Noise of every colour on a cube of 4 levels a channel: the picture's own detail
  // hides the steps, and a full diffusion adds a third to the error of the nearest
  // colours by moving pixels off them.
  std::vector<TPaletteEntry> entries;
  for (int i = 0; i < 64; ++i)
    entries.push_back({static_cast<uint8_t>(i % 4 * 85), static_cast<uint8_t>(i / 4 % 4 * 85), static_cast<uint8_t>(i / 16 * 85), 0});
  const TPalette palette(entries);
  TBitmap noise(64, 64, pf24bit);
  std::mt19937 rng(5);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64 * 3; ++x) noise.ScanLine(y)[x] = static_cast<uint8_t>(rng());
  auto error = [&](TDitherKind Dither) {
    TBitmap copy;
    copy.Assign(&noise);
    const std::unique_ptr<TBitmap> reduced = MapOntoBestPalette(copy, palette, Dither);
    return MeanSquaredError(noise, *reduced);
  };
  EXPECT_LT(error(dkFloydSteinberg), 1.1 * error(dkNearest));
}

}  // namespace
}  // namespace colvarin
