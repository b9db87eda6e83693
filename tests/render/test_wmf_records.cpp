// Windows metafiles made record by record, drawn at their own size on white and
// read back pixel by pixel. Pens are one pixel wide and drawing is aliased, so
// rectangles, straight lines and bitmaps land on exact pixels.
#include <gtest/gtest.h>

#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "render/MetafileBytes.h"

using namespace colvarin;
using namespace colvarin::test;

namespace {

// Record functions as the format numbers them.
enum : uint16_t {
  // Parameter lists below are in the order the file stores them, which for most records is the
  // reverse of the drawing call: y before x, height before width. So MoveTo {2, 1} goes to x 1, y
  // 2, and LineTo {2, 6} ends at x 6, y 2.
  SetBkMode = 0x0102, SetMapMode = 0x0103, SetPolyFillMode = 0x0106, RestoreDC = 0x0127, SaveDC = 0x001E,
  DeleteObject = 0x01F0, SetWindowOrg = 0x020B, SetWindowExt = 0x020C, SetViewportExt = 0x020E, LineTo = 0x0213,
  MoveTo = 0x0214, Polygon = 0x0324, Polyline = 0x0325, ExcludeClipRect = 0x0415, IntersectClipRect = 0x0416,
  PolyPolygon = 0x0538, PatBlt = 0x061D, DibBitBlt = 0x0940, StretchDib = 0x0F43, DibCreatePatternBrush = 0x0142,
  SetPixel = 0x041F, CreateRegion = 0x06FF, SelectClipRegion = 0x012C, ScaleWindowExt = 0x0410,
};
// A raster operation is one 32-bit code stored as two words, low word first: 0x00CC0020 is written
// as 0x0020, 0x00CC.
constexpr int kSrcCopyLow = 0x0020, kSrcCopyHigh = 0x00CC;
constexpr int kPatCopyLow = 0x0021, kPatCopyHigh = 0x00F0;

// White has no entry here; the expected rows write it as a dot.
const std::map<TColor, char> kColors = {{RGB(255, 0, 0), 'R'}, {RGB(0, 255, 0), 'G'}, {RGB(0, 0, 255), 'B'},
                                        {RGB(0, 0, 0), '#'}};

// A red one-pixel pen in slot 0 and a blue brush in slot 1, both selected.
TWmfBuilder RedOnBlue() {
  // Slots follow creation order, so the pen has to be made before the brush for Select(0) and
  // Select(1) to mean pen and brush.
  TWmfBuilder b;
  b.Pen(0, 0, kRed).Brush(0, kBlue).Select(0).Select(1);
  return b;
}

// Red pen and red brush: a shape's whole area comes out red.
TWmfBuilder AllRed() {
  TWmfBuilder b;
  b.Pen(0, 0, kRed).Brush(0, kRed).Select(0).Select(1);
  return b;
}

// The fixed parameters come first, one 16-bit word each, and the bitmap's bytes follow directly. A
// word too many or too few would shift the start of the DIB.
std::vector<uint8_t> WithDib(std::vector<int> Words, const std::vector<uint8_t>& Dib) {
  TByteWriter w;
  for (int v : Words) w.U16(static_cast<uint32_t>(v));
  return w.Add(Dib).Bytes;
}

// One row of the table below. Name is printed when the case fails, and Placeable comes last so
// that a case can leave it out and keep the default.
struct ExactCase {
  const char* Name;
  TWmfBuilder Records;
  std::vector<std::string> Expected;  // 8 x 6 unless the rows say otherwise
  bool Placeable = true;
};

}  // namespace

// The cases are collected first and drawn in one loop at the end, so adding a case means adding
// its records and the picture expected from them.
TEST(WmfRecords, ShapesLinesMappingAndBitmapsLandOnExactPixels) {
  const std::vector<uint32_t> square = {kRed, kGreen, kBlue, kBlackRef};  // 2 x 2, top row first
  std::vector<ExactCase> cases;
  // Left 1 and right 6 give columns 1 to 5, top 1 and bottom 5 give rows 1 to 4; the pen takes the
  // outermost pixels of that area.
  cases.push_back({"rectangle: pen on the edge, brush inside, right and bottom edges excluded",
                   RedOnBlue().Rectangle(1, 1, 6, 5),
                   {"........", ".RRRRR..", ".RBBBR..", ".RBBBR..", ".RRRRR..", "........"}});
  // Pen style 5 draws nothing, and the fill does not grow into the space the outline would have
  // had: columns 1 to 4 and rows 1 to 3, against 1 to 5 and 1 to 4 above.
  cases.push_back({"rectangle with the null pen is one pixel smaller",
                   TWmfBuilder().Pen(5, 0, 0).Brush(0, kBlue).Select(0).Select(1).Rectangle(1, 1, 6, 5),
                   {"........", ".BBBB...", ".BBBB...", ".BBBB...", "........", "........"}});
  // No pen is selected, so this also checks the default black one. The line runs from x 1 towards
  // x 6 and stops at 5.
  cases.push_back({"line to leaves its last pixel",
                   TWmfBuilder().Rec(MoveTo, {2, 1}).Rec(LineTo, {2, 6}),
                   {"........", "........", ".#####..", "........", "........", "........"}});
  // Point lists are x first, after a count: (1,1), (5,1), (5,4). The last point stays unpainted,
  // so column 5 ends at row 3.
  cases.push_back({"polyline", RedOnBlue().Rec(Polyline, {3, 1, 1, 5, 1, 5, 4}),
                   {"........", ".RRRRR..", ".....R..", ".....R..", "........", "........"}});
  // Same path plus a fourth corner. A polygon closes itself, so the pixel at (5,4) that the
  // polyline left out is painted here.
  cases.push_back({"polygon outlined and filled", RedOnBlue().Rec(Polygon, {4, 1, 1, 5, 1, 5, 4, 1, 4}),
                   {"........", ".RRRRR..", ".RBBBR..", ".RBBBR..", ".RRRRR..", "........"}});
  // The words are the number of polygons, the point count of each, then the points of both in one
  // run. Without a pen, a square from 0 to 3 covers pixels 0 to 2.
  cases.push_back({"poly-polygon: two squares",
                   TWmfBuilder().Pen(5, 0, 0).Brush(0, kBlue).Select(0).Select(1)
                       .Rec(PolyPolygon, {2, 4, 4, 0, 0, 3, 0, 3, 3, 0, 3, 4, 0, 7, 0, 7, 3, 4, 3}),
                   {"BBB.BBB.", "BBB.BBB.", "BBB.BBB.", "........", "........", "........"}});
  // No fill mode is set, so this also checks that alternate is the default. A point in the inner
  // square lies inside two outlines, an even number, and stays empty.
  cases.push_back({"poly-polygon, alternate fill: the inner square is a hole",
                   TWmfBuilder().Pen(5, 0, 0).Brush(0, kBlue).Select(0).Select(1)
                       .Rec(PolyPolygon, {2, 4, 4, 0, 0, 8, 0, 8, 6, 0, 6, 2, 2, 6, 2, 6, 4, 2, 4}),
                   {"BBBBBBBB", "BBBBBBBB", "BB....BB", "BB....BB", "BBBBBBBB", "BBBBBBBB"}});
  // Mode 2 is winding. Both squares run in the same direction, so the inner area is wound twice,
  // which is not zero, and gets filled; opposite directions would cancel out and leave the hole.
  cases.push_back({"poly-polygon, winding fill: the inner square is filled",
                   TWmfBuilder().Pen(5, 0, 0).Brush(0, kBlue).Select(0).Select(1).Rec(SetPolyFillMode, {2})
                       .Rec(PolyPolygon, {2, 4, 4, 0, 0, 8, 0, 8, 6, 0, 6, 2, 2, 6, 2, 6, 4, 2, 4}),
                   {"BBBBBBBB", "BBBBBBBB", "BBBBBBBB", "BBBBBBBB", "BBBBBBBB", "BBBBBBBB"}});
  // The extent is stored height first: 3 high, 4 wide. The scale is 8/4 = 2 and 6/3 = 2, so x 1 to
  // 3 becomes columns 2 to 5 and y 1 to 2 becomes rows 2 to 3.
  cases.push_back({"window extent 4 x 3 over the 8 x 6 box doubles every unit",
                   AllRed().Rec(SetWindowExt, {3, 4}).Rectangle(1, 1, 3, 2),
                   {"........", "........", "..RRRR..", "..RRRR..", "........", "........"}});
  // The origin is subtracted: x 11 to 14 becomes 1 to 4, y 12 to 13 becomes 2 to 3, which leaves
  // three pixels on row 2.
  cases.push_back({"window origin moves the drawing",
                   AllRed().Rec(SetWindowOrg, {10, 10}).Rectangle(11, 12, 14, 13),
                   {"........", "........", ".RRR....", "........", "........", "........"}});
  // A window of 8 x 6 shown in a viewport of 4 x 3 maps 8 units to 4 pixels and 6 units to 3.
  cases.push_back({"viewport extent halves the window",
                   AllRed().Rec(SetWindowExt, {6, 8}).Rec(SetViewportExt, {3, 4}).Rectangle(0, 0, 8, 6),
                   {"RRRR....", "RRRR....", "RRRR....", "........", "........", "........"}});
  // Each axis stores its divisor before its multiplier, y first. The window grows from 8 x 6 to 16
  // x 12 over the same box, so 8 units cover 4 pixels.
  cases.push_back({"scaling the window extent by 2/1 halves the drawing",
                   AllRed().Rec(ScaleWindowExt, {1, 2, 1, 2}).Rectangle(0, 0, 8, 6),
                   {"RRRR....", "RRRR....", "RRRR....", "........", "........", "........"}});
  // In mode 1 a unit is one pixel. The same extent and rectangle as in the doubling case therefore
  // give two pixels on row 1.
  cases.push_back({"text mapping mode ignores the window extent",
                   AllRed().Rec(SetMapMode, {1}).Rec(SetWindowExt, {3, 4}).Rectangle(1, 1, 3, 2),
                   {"........", ".RR.....", "........", "........", "........", "........"}});
  // Slot 0 is red and slot 1 blue. The state is saved with red selected, and -1 restores the most
  // recent save, undoing the selection of blue.
  cases.push_back({"restoring the saved state brings back the red pen",
                   TWmfBuilder().Pen(0, 0, kRed).Pen(0, 0, kBlue).Select(0).Rec(SaveDC, {}).Select(1)
                       .Rec(RestoreDC, {-1}).Rec(MoveTo, {1, 0}).Rec(LineTo, {1, 8}),
                   {"........", "RRRRRRRR", "........", "........", "........", "........"}});
  // Deleting the blue pen frees slot 0 while green keeps slot 1. The red pen must take the free
  // slot, not a new slot 2, or Select(0) would not find it.
  cases.push_back({"a deleted slot is the next object's",
                   TWmfBuilder().Pen(0, 0, kBlue).Pen(0, 0, kGreen).Rec(DeleteObject, {0}).Pen(0, 0, kRed)
                       .Select(0).Rec(MoveTo, {1, 0}).Rec(LineTo, {1, 8}),
                   {"........", "RRRRRRRR", "........", "........", "........", "........"}});
  // Stored as bottom, right, top, left: columns 2 to 4 over the full height.
  cases.push_back({"intersected clip rectangle",
                   AllRed().Rec(IntersectClipRect, {6, 5, 0, 2}).Rectangle(0, 0, 8, 6),
                   {"..RRR...", "..RRR...", "..RRR...", "..RRR...", "..RRR...", "..RRR..."}});
  // The same order as above: bottom 4, right 5, top 1, left 2 cut out rows 1 to 3 of columns 2 to
  // 4.
  cases.push_back({"excluded clip rectangle",
                   AllRed().Rec(ExcludeClipRect, {4, 5, 1, 2}).Rectangle(0, 0, 8, 6),
                   {"RRRRRRRR", "RR...RRR", "RR...RRR", "RR...RRR", "RRRRRRRR", "RRRRRRRR"}});
  // The region is an object like the pen and the brush, so it takes slot 2, the number given to
  // SelectClipRegion.
  cases.push_back({"clip region of two scans",
                   AllRed().Raw(CreateRegion, [] {
                                 TByteWriter w;
                                 w.U16(0).U16(6).U32(0).U16(40).U16(2).U16(2);  // chain, type, count, size, 2 scans, max
                                 w.U16(0).U16(0).U16(8).U16(6);                 // bounds
                                 // A scan is its number of x values, top, bottom, the left and
                                 // right pairs, then the number again. Right and bottom are
                                 // excluded: 1 and 3 let columns 1 and 2 through. Rows 2 and 3
                                 // have no scan, so nothing is drawn there.
                                 w.U16(2).U16(0).U16(2).U16(1).U16(3).U16(2);   // scan rows 0-1: x 1..3
                                 w.U16(4).U16(4).U16(6).U16(0).U16(2).U16(5).U16(8).U16(4);  // rows 4-5: two runs
                                 return w.Bytes;
                               }())
                       .Rec(SelectClipRegion, {2}).Rectangle(0, 0, 8, 6),
                   {".RR.....", ".RR.....", "........", "........", "RR...RRR", "RR...RRR"}});
  // The colour comes first, low word then high word, followed by y 4 and x 3.
  cases.push_back({"set pixel", TWmfBuilder().Rec(SetPixel, {int(kGreen & 0xFFFF), int(kGreen >> 16), 4, 3}),
                   {"........", "........", "........", "........", "...G....", "........"}});
  // After the operation and the colour use come source height, width, y and x, then destination
  // height, width, y and x. Here 2 x 2 pixels stretch to 4 x 4 at x 2, y 1.
  cases.push_back({"stretched DIB doubles each pixel",
                   TWmfBuilder().Raw(StretchDib, WithDib({kSrcCopyLow, kSrcCopyHigh, 0, 2, 2, 0, 0, 4, 4, 1, 2},
                                                          Dib24(2, square))),
                   {"........", "..RRGG..", "..RRGG..", "..BB##..", "..BB##..", "........"}});
  // One source row is copied at its own size. Row 0 gives blue and black, the lower row of the
  // square.
  cases.push_back({"stretched DIB: a bottom-up source row 0 is the bottom row",
                   TWmfBuilder().Raw(StretchDib, WithDib({kSrcCopyLow, kSrcCopyHigh, 0, 1, 2, 0, 0, 1, 2, 0, 0},
                                                          Dib24(2, square))),
                   {"B#......", "........", "........", "........", "........", "........"}});
  // Source y is 1 here and again yields the lower row, since this record counts rows from the top.
  // The rest is source x 0, height 1, width 2, then the destination y 3 and x 5.
  cases.push_back({"DIB block transfer, top-down source coordinates",
                   TWmfBuilder().Raw(DibBitBlt, WithDib({kSrcCopyLow, kSrcCopyHigh, 1, 0, 1, 2, 3, 5}, Dib24(2, square))),
                   {"........", "........", "........", ".....B#.", "........", "........"}});
  cases.push_back({"pattern block transfer with the brush",
                   TWmfBuilder().Brush(0, kBlue).Select(0).Rec(PatBlt, {kPatCopyLow, kPatCopyHigh, 2, 3, 1, 1}),
                   {"........", ".BBB....", ".BBB....", "........", "........", "........"}});
  // An area of 5 x 3 over a 2 x 2 tile makes the pattern start again at columns 2 and 4 and at row
  // 2.
  cases.push_back({"DIB pattern brush tiles from the origin",
                   TWmfBuilder().Raw(DibCreatePatternBrush, WithDib({5, 0}, Dib24(2, square))).Select(0)
                       .Rec(PatBlt, {kPatCopyLow, kPatCopyHigh, 3, 5, 0, 0}),
                   {"RGRGR...", "B#B#B...", "RGRGR...", "........", "........", "........"}});
  // The line lies on row 5, the last one, and spans the full width, so a picture sized wrongly
  // from the extent would not match.
  cases.push_back({"without the placeable header the window extent sizes the picture",
                   TWmfBuilder().Rec(SetWindowExt, {6, 8}).Pen(0, 0, kRed).Select(0).Rec(MoveTo, {5, 0}).Rec(LineTo, {5, 8}),
                   {"........", "........", "........", "........", "........", "RRRRRRRR"}, false});
  for (const ExactCase& c : cases) {
    // Caught for each case, so a metafile that cannot be read is reported by name and the
    // remaining cases still run.
    try {
      EXPECT_EQ(Art(DrawOnWhite(c.Records.Build(8, 6, c.Placeable)), kColors), c.Expected) << c.Name;
    } catch (const Exception& e) {
      ADD_FAILURE() << c.Name << ": " << e.Message();
    }
  }
}

TEST(WmfRecords, HatchedBrushesFollowTheBackgroundMode) {
  // An 8 x 8 horizontal hatch: one blue row in eight; opaque mode paints the rest with the background colour.
  for (const bool opaque : {true, false}) {
    TWmfBuilder b;
    b.Brush(0, kRed).Select(0).Rec(PatBlt, {kPatCopyLow, kPatCopyHigh, 8, 8, 0, 0});  // red underneath
    // The background colour and mode have to be set before the hatch is painted. Mode 2 is opaque,
    // mode 1 transparent.
    b.Rec(0x0201, {int(kGreen & 0xFFFF), int(kGreen >> 16)}).Rec(SetBkMode, {opaque ? 2 : 1});
    // Style 2 is a hatched brush and hatch 0 the horizontal one. It goes to slot 1, as the red
    // brush still holds slot 0.
    b.Brush(2, kBlue, 0).Select(1).Rec(PatBlt, {kPatCopyLow, kPatCopyHigh, 8, 8, 0, 0});
    const std::vector<std::string> art = Art(DrawOnWhite(b.Build(8, 8)), kColors);
    const std::string paper(8, opaque ? 'G' : 'R');
    // Blue rows are counted, not located, so the test does not depend on which of the eight rows
    // the hatch starts from.
    int inkRows = 0;
    for (const std::string& row : art) {
      if (row == "BBBBBBBB")
        ++inkRows;
      else
        EXPECT_EQ(row, paper) << (opaque ? "opaque" : "transparent");
    }
    EXPECT_EQ(inkRows, 1) << (opaque ? "opaque" : "transparent");
  }
}

TEST(WmfRecords, DrawnAtAnOffsetIntoAnyTargetFormat) {
  // A 4 x 3 picture with a red rectangle over its whole box, drawn at (7, 1) on a 10 x 4 target:
  // the part past the right edge is lost, the pixels around it are kept.
  const auto metafile = LoadMetafile(AllRed().Rectangle(0, 0, 4, 3).Build(4, 3));
  // Every format gets the same drawing; columns 7 to 9 hold three of the picture's four, as 10 - 7
  // = 3.
  for (const TPixelFormat format : {pf24bit, pf32bit, pf8bit, pf1bit}) {
    TBitmap target(10, 4, format);
    // The target is painted black first, so that any pixel changed outside the rectangle would
    // show up in the comparison.
    target.Canvas().Brush.Color = clBlack;
    target.Canvas().FillRect(Rect(0, 0, 10, 4));
    target.Canvas().Draw(7, 1, *metafile);
    const std::map<TColor, char> colors = {{RGB(255, 0, 0), 'R'}, {RGB(0, 0, 0), '#'}};
    // One bit a pixel has no red: the nearest of black and white by brightness stands in.
    const std::vector<std::string> expected =
        format == pf1bit ? std::vector<std::string>{"##########", "##########", "##########", "##########"}
                         : std::vector<std::string>{"##########", "#######RRR", "#######RRR", "#######RRR"};
    EXPECT_EQ(Art(target, colors), expected) << static_cast<int>(format);
  }
}
