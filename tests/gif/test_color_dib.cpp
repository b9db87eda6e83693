// Row access to bitmaps: the reader's in-place conversion and the writer's
// padded rows, colour table and hand-over to the target bitmap.
#include <gtest/gtest.h>

#include "gif/DIB.h"
#include "gif/GIFException.h"
#include "platform/Exceptions.h"

namespace colvarin {
namespace {

TEST(DIBWriter, RowsArePaddedAndStoredFromTheTop) {
  // Rows are padded to a multiple of four bytes: 3 pixels of 8 bits take 4 bytes, 3 of 24 bits
  // need 9 and take 12, and 5 need 15 and take 16.
  struct Case { int Width; TPixelFormat Format; int RowBytes; };
  for (const Case& c : {Case{3, pf8bit, 4}, Case{3, pf24bit, 12}, Case{5, pf24bit, 16}}) {
    TBitmap target;
    // The writer takes the height before the width, the reverse of the TBitmap constructor.
    TDIBWriter writer(target, nullptr, 2, c.Width, c.Format);
    uint8_t* row0 = writer.ScanLine(0);
    uint8_t* row1 = writer.ScanLine(1);
    EXPECT_EQ(writer.RowBytes(), c.RowBytes);
    // The rows are those the target receives, top first.
    EXPECT_EQ(row1 - row0, c.RowBytes);
  }
}

TEST(DIBWriter, CommitGivesTheTargetRowsFromTheTopAndTheColourTable) {
  const TPalette palette(std::vector<TPaletteEntry>{{10, 20, 30, PC_NOCOLLAPSE}, {200, 100, 50, 0}});
  TBitmap target;
  {
    // The inner block matters: the rows reach the target when the writer is destroyed at its end,
    // so the checks have to come after it.
    TDIBWriter writer(target, &palette, 2, 3, pf8bit);
    const uint8_t top[] = {0, 1, 0};
    const uint8_t bottom[] = {1, 1, 0};
    std::copy(std::begin(top), std::end(top), writer.ScanLine(0));
    std::copy(std::begin(bottom), std::end(bottom), writer.ScanLine(1));
  }
  ASSERT_EQ(target.Width(), 3);
  ASSERT_EQ(target.Height(), 2);
  ASSERT_EQ(target.PixelFormat(), pf8bit);
  EXPECT_EQ(target.ScanLine(0)[1], 1);
  EXPECT_EQ(target.ScanLine(1)[0], 1);
  EXPECT_EQ(target.ScanLine(1)[2], 0);
  const TPalette* table = target.GetPalette();
  ASSERT_NE(table, nullptr);
  // The two palette entries are extended to a full table of 256, with black in the rest.
  ASSERT_EQ(table->Count(), 256);
  EXPECT_EQ(table->ColorOf(0), RGB(10, 20, 30));
  EXPECT_EQ(table->ColorOf(1), RGB(200, 100, 50));
  for (int i = 2; i < 256; ++i) EXPECT_EQ(table->ColorOf(i), clBlack) << i;
}

TEST(DIBWriter, TwentyFourBitRowsAreBlueGreenRed) {
  TBitmap target;
  TDIBWriter writer(target, nullptr, 1, 2, pf24bit);
  const uint8_t row[] = {1, 2, 3, 4, 5, 6};
  std::copy(std::begin(row), std::end(row), writer.ScanLine(0));
  // An explicit Commit hands the rows over while the writer still exists, so the target can be
  // checked in the same scope.
  writer.Commit();
  ASSERT_EQ(target.PixelFormat(), pf24bit);
  EXPECT_EQ(target.Pixel(0, 0), RGB(3, 2, 1));
  EXPECT_EQ(target.Pixel(1, 0), RGB(6, 5, 4));
}

// No row is requested here, so destroying the writer must not replace the target's size, format or
// pixels.
TEST(DIBWriter, UntouchedWriterCommitsNothing) {
  TBitmap target(4, 4, pf24bit);
  target.SetPixel(1, 1, RGB(9, 8, 7));
  { TDIBWriter writer(target, nullptr, 2, 2, pf8bit); }
  EXPECT_EQ(target.Width(), 4);
  EXPECT_EQ(target.Pixel(1, 1), RGB(9, 8, 7));
}

TEST(DIBWriter, RefusesBadArguments) {
  TBitmap target;
  try {
    TDIBWriter w(target, nullptr, 1, 1, pf4bit);
    FAIL();
  } catch (const GIFException& e) {
    EXPECT_STREQ(e.what(), "Unsupported PixelFormat");
  }
  // The pairs are height and width: zero in either place and a negative height are refused by the
  // constructor itself.
  for (auto [h, w] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{-1, 5}}) {
    try {
      TDIBWriter writer(target, nullptr, h, w, pf8bit);
      FAIL() << h << " x " << w;
    } catch (const GIFException& e) {
      EXPECT_STREQ(e.what(), "Invalid image dimensions");
    }
  }
  // Three rows allow the indexes 0 to 2, so -1 and 3 are the nearest values outside. Here the
  // error is the bitmap's own exception class, not GIFException.
  TDIBWriter writer(target, nullptr, 3, 3, pf8bit);
  for (int row : {-1, 3}) {
    try {
      writer.ScanLine(row);
      FAIL() << row;
    } catch (const EInvalidGraphicOperation& e) {
      EXPECT_STREQ(e.what(), SScanLine);
    }
  }
}

TEST(DIBWriter, HugePictureIsAClearOutOfMemory) {
  TBitmap target;
  // A row takes 300000 bytes, so the whole picture needs 30,000,000,000, more than 32 bits can
  // count. Construction has to succeed, as the memory is requested only with the first row.
  TDIBWriter writer(target, nullptr, 100000, 100000, pf24bit);
  try {
    writer.ScanLine(0);
    FAIL();
  } catch (const EOutOfMemory& e) {
    EXPECT_STREQ(e.what(), "Failed to allocate memory for GIF DIB");
  }
}

TEST(DIBReader, ConvertsTheBitmapInPlace) {
  TBitmap bitmap(2, 1, pf8bit);
  bitmap.SetPalette(&DefaultPalette());
  bitmap.ScanLine(0)[0] = 19;  // white
  {
    // The conversion changes the caller's bitmap and outlasts the reader, so the bitmap is still
    // pf24bit after the block.
    TDIBReader reader(bitmap, pf24bit);
    const uint8_t* row = reader.ScanLine(0);
    EXPECT_EQ(row[0], 255);
    EXPECT_EQ(row[2], 255);
  }
  EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
}

}  // namespace
}  // namespace colvarin
