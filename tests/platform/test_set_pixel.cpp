// Setting pixels of an indexed bitmap keeps its nearest-colour lookup between
// calls; whatever replaces the colour table must be seen by the next call.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Palette.h"

namespace colvarin {
namespace {

TPalette Table(std::vector<TPaletteEntry> Entries) { return TPalette(std::move(Entries)); }

// The same two colours in opposite order. Near-red is index 0 in the first table and 1 in the
// second, so an answer remembered from the old table is wrong under the new one.
const TPalette kRedFirst = Table({{255, 0, 0, 0}, {0, 0, 255, 0}});
const TPalette kBlueFirst = Table({{0, 0, 255, 0}, {255, 0, 0, 0}});

// Valid for 8-bit bitmaps only, where each byte of the row is one index.
uint8_t IndexAt(const TBitmap& Bitmap, int X) { return Bitmap.ScanLine(0)[X]; }

TEST(SetPixel, TheIndexFollowsTheCurrentColourTable) {
  struct Case {
    std::string Name;
    std::function<void(TBitmap&)> ChangeTable;
  };
  const std::vector<Case> cases = {
      {"SetPalette", [](TBitmap& b) { b.SetPalette(&kBlueFirst); }},
      {"taking another bitmap's pixels",
       [](TBitmap& b) {
         // Same size as the bitmap it replaces, so pixel 1 is still in range afterwards.
         TBitmap other(4, 1, pf8bit);
         other.SetPalette(&kBlueFirst);
         b.TakeFrom(std::move(other));
       }},
      {"move assignment",
       [](TBitmap& b) {
         TBitmap other(4, 1, pf8bit);
         other.SetPalette(&kBlueFirst);
         b = std::move(other);
       }},
      {"through 24 bits and back",
       [](TBitmap& b) {
         b.SetPixelFormat(pf24bit);
         b.SetPixelFormat(pf8bit);  // the halftone table: pure red is not index 0 there
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TBitmap bitmap(4, 1, pf8bit);
    bitmap.SetPalette(&kRedFirst);
    // Looks the colour up once under the old table. The same colour is set again after the change,
    // so a stale lookup would return 0.
    bitmap.SetPixel(0, 0, RGB(250, 10, 10));
    ASSERT_EQ(IndexAt(bitmap, 0), 0);
    c.ChangeTable(bitmap);
    bitmap.SetPixel(1, 0, RGB(250, 10, 10));
    const TPalette& table = *bitmap.GetPalette();
    // Computed from the table now in force, since the halftone index is not written down here.
    const int expected = table.NearestIndex(250, 10, 10);
    EXPECT_EQ(IndexAt(bitmap, 1), expected);
    EXPECT_EQ(bitmap.Pixel(1, 0), table.ColorOf(expected));
  }
}

TEST(SetPixel, CanvasPixelsOfAnIndexedBitmapTakeTheNearestEntry) {
  TBitmap bitmap(3, 1, pf4bit);
  bitmap.SetPalette(&kRedFirst);
  bitmap.Canvas().SetPixel(0, 0, RGB(10, 10, 200));
  bitmap.Canvas().SetPixel(1, 0, RGB(200, 10, 10));
  // Replacing the table does not renumber existing pixels: the first two keep indices 1 and 0,
  // while blue now maps to 0.
  bitmap.SetPalette(&kBlueFirst);
  bitmap.Canvas().SetPixel(2, 0, RGB(10, 10, 200));
  EXPECT_EQ(bitmap.ScanLine(0)[0], 0x10);  // 1 then 0 in the high and low nibbles
  // Pixel 2 is in the high nibble; the low one lies past the width of 3 and is not compared.
  EXPECT_EQ(bitmap.ScanLine(0)[1] >> 4, 0);
}

}  // namespace
}  // namespace colvarin
