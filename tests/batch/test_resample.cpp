/*
 * Checks the target size and the averaged pixels of ResampleBitmap against values worked out by
 * hand or by a plain loop. A target pixel is the mean of the block of source pixels it covers,
 * taken per channel and truncated. ResampleBitmap gives the target its size and format itself, so
 * the tests hand it a default or wrongly sized bitmap.
 */
#include <gtest/gtest.h>

#include <random>

#include "batch/ResampleBitmap.h"
#include "platform/Canvas.h"

using namespace colvarin;

namespace {
TBitmap Random24(int w, int h, unsigned seed) {
  TBitmap b(w, h, pf24bit);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int i = 0; i < w * 3; ++i) b.ScanLine(y)[i] = static_cast<uint8_t>(rng());
  return b;
}
}  // namespace

TEST(ResampleBitmap, TargetSizesRoundToNearestEvenAndAreAtLeastOne) {
  // Halves go to the even neighbour: 5 * 0.5 = 2.5 gives 2, while 7 * 0.5 = 3.5 gives 4. 10 * 0.01
  // = 0.1 would round to 0 and is raised to 1.
  struct Case {
    int size;
    double scale;
    int expect;
  } cases[] = {{1000, 0.5, 500}, {600, 0.5, 300}, {5, 0.5, 2}, {7, 0.5, 4}, {3, 0.5, 2}, {1000, 0.0, 1}, {10, 0.01, 1}, {333, 1.0, 333}};
  for (const Case& c : cases) EXPECT_EQ(ScaledSize(c.size, c.scale), c.expect) << c.size << " x " << c.scale;
}

TEST(ResampleBitmap, FullScaleIsAnExactCopy) {
  const TBitmap source = Random24(37, 11, 1);
  TBitmap target;
  ResampleBitmap(source, target, 1.0);
  ASSERT_EQ(target.Width(), 37);
  ASSERT_EQ(target.Height(), 11);
  for (int y = 0; y < 11; ++y)
    EXPECT_TRUE(std::equal(source.ScanLine(y), source.ScanLine(y) + 37 * 3, target.ScanLine(y))) << y;
}

TEST(ResampleBitmap, HalfScaleAveragesPairsWithTruncation) {
  const TBitmap source = Random24(1000, 600, 2);
  TBitmap target;
  ResampleBitmap(source, target, 0.5);
  ASSERT_EQ(target.Width(), 500);
  ASSERT_EQ(target.Height(), 300);
  // The first and last rows and columns are among the samples because a wrong span shows up first
  // at the edges.
  for (int ty : {0, 1, 150, 299})
    for (int tx : {0, 1, 2, 250, 499})
      for (int c = 0; c < 3; ++c) {
        // The sum is at most 4 * 255 = 1020, and the integer division drops the rest: a sum of 7
        // gives 1, not 2.
        unsigned sum = 0;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) sum += source.ScanLine(2 * ty + dy)[3 * (2 * tx + dx) + c];
        ASSERT_EQ(target.ScanLine(ty)[3 * tx + c], sum / 4) << tx << "," << ty;
      }
}

TEST(ResampleBitmap, UnevenRatiosCoverEverySourceLineOnce) {
  // 5 columns to 2: d = 2.5, spans 0..1 and 2..4 (nearest(2.5) = 2).
  TBitmap source(5, 1, pf24bit);
  const uint8_t values[] = {10, 20, 30, 40, 50};
  // Only the first byte of each pixel is set, so only that channel is checked below.
  for (int x = 0; x < 5; ++x) source.ScanLine(0)[3 * x] = values[x];
  TBitmap target;
  ResampleBitmap(source, target, 0.5);
  ASSERT_EQ(target.Width(), 2);
  // (10 + 20) / 2 = 15 for the first span, and (30 + 40 + 50) / 3 = 40 for the second.
  EXPECT_EQ(target.ScanLine(0)[0], 15);
  EXPECT_EQ(target.ScanLine(0)[3], 40);
}

TEST(ResampleBitmap, ZeroScaleGivesOnePixelMeanAndOtherFormatsAreRead) {
  TBitmap source(4, 2, pf8bit);
  source.Canvas().Brush.Color = clWhite;
  source.Canvas().FillRect({0, 0, 4, 2});
  source.Canvas().Brush.Color = clBlack;
  // The right and bottom edges are excluded, so this blackens columns 0 and 1 and leaves four
  // black and four white pixels.
  source.Canvas().FillRect({0, 0, 2, 2});
  TBitmap target;
  ResampleBitmap(source, target, 0.0);
  EXPECT_EQ(target.PixelFormat(), pf24bit);
  ASSERT_EQ(target.Width(), 1);
  EXPECT_EQ(target.ScanLine(0)[0], 127);  // (0 * 4 + 255 * 4) / 8
  EXPECT_EQ(source.PixelFormat(), pf8bit);
}

TEST(ResampleBitmap, EmptySourceGivesEmptyTarget) {
  // The target starts at 3 x 3 to show that its old size does not survive; the minimum of one
  // pixel does not apply to an empty source.
  TBitmap source(0, 0, pf24bit), target(3, 3, pf24bit);
  ResampleBitmap(source, target, 0.5);
  EXPECT_TRUE(target.Empty());
}
