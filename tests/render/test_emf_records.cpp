// Enhanced metafiles made record by record. The header's bounds make one record
// unit one pixel, so shapes, lines, clipping and bitmaps are checked pixel for pixel.
#include <gtest/gtest.h>

#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "render/MetafileBytes.h"

using namespace colvarin;
using namespace colvarin::test;

namespace {

// Record type numbers of the enhanced metafile format, handed to Rec or Raw as the first argument.
enum : uint32_t {
  Polygon = 3, Polyline = 4, PolylineTo = 6, PolyPolygon = 8, SetWindowExtEx = 9, SetWindowOrgEx = 10,
  SetViewportExtEx = 11, SetViewportOrgEx = 12, SetMapMode = 17, MoveToEx = 27, ExcludeClipRect = 29,
  IntersectClipRect = 30, SaveDC = 33, RestoreDC = 34, SetWorldTransform = 35, ModifyWorldTransform = 36,
  DeleteObject = 40, LineTo = 54, BeginPath = 59, EndPath = 60, CloseFigure = 61, FillPath = 62,
  StrokeAndFillPath = 63, StrokePath = 64, SelectClipPath = 67, ExtSelectClipRgn = 75, BitBlt = 76,
  StretchBlt = 77, StretchDibits = 81, Polyline16 = 87, PolyPolygon16 = 91, CreateDibPatternBrushPt = 94,
  ExtCreatePen = 95, Polygon16 = 86, SetPixelV = 15,
};
// The high bit marks a handle as a stock object, so 0x80000008 can be selected without a create
// record. The small handles 1 to 3 below name objects that the drawing makes itself.
constexpr uint32_t kStock = 0x80000000;
constexpr uint32_t kNullPen = kStock | 8, kBlackBrush = kStock | 4, kNullBrush = kStock | 5;
constexpr uint32_t kSrcCopy = 0x00CC0020, kSrcInvert = 0x00660046;

// White has no entry: pixels still white appear as dots in the expected pictures.
const std::map<TColor, char> kColors = {{RGB(255, 0, 0), 'R'}, {RGB(0, 255, 0), 'G'}, {RGB(0, 0, 255), 'B'},
                                        {RGB(0, 0, 0), '#'}, {RGB(255, 255, 0), 'Y'}};

// Handles 1 and 2 are taken by the pen and the brush, so a case that adds another object to this
// start uses 3. Edge and interior differ in colour, which shows which of the two painted a pixel.
TEmfBuilder RedOnBlue() {
  TEmfBuilder b;
  b.Pen(1, 0, 0, kRed).Brush(2, 0, kBlue).Select(1).Select(2);
  return b;
}

// Pen and brush share one colour, so a rectangle comes out solid up to its right and bottom
// limits. With a null pen it would be a pixel smaller each way.
TEmfBuilder AllRed() {
  TEmfBuilder b;
  b.Pen(1, 0, 0, kRed).Brush(2, 0, kRed).Select(1).Select(2);
  return b;
}

// The six matrix values come first; Then carries the integer mode that ModifyWorldTransform reads
// after them.
std::vector<uint8_t> Floats(std::initializer_list<float> Values, std::initializer_list<uint32_t> Then = {}) {
  TByteWriter w;
  for (float f : Values) w.F32(f);
  for (uint32_t v : Then) w.U32(v);
  return w.Bytes;
}

// A bitmap record's body: fixed fields, then the DIB's header and its pixels at the offsets they name.
// OffBmi, CbBmi, OffBits and CbBits in Fields stand for the DIB's place and sizes.
constexpr int64_t OffBmi = -1001, CbBmi = -1002, OffBits = -1003, CbBits = -1004;
// Offsets count from the start of the record, so its 8 bytes of type and size are added to the
// fields. With the 18 fields of StretchDibits, fixed is 8 + 72 = 80 and the pixels start at 120. A
// 2 x 2 picture of 24 bits has two rows padded to 8 bytes, so CbBits is 56 - 40 = 16. The constant
// 40 holds only for a DIB without a palette.
std::vector<uint8_t> BitmapBody(std::vector<int64_t> Fields, const std::vector<uint8_t>& Dib) {
  const size_t fixed = 8 + 4 * Fields.size();
  const uint32_t info = 40, offBmi = static_cast<uint32_t>(fixed), offBits = offBmi + info;
  TByteWriter w;
  for (int64_t& f : Fields) {
    if (f == OffBmi) f = offBmi;
    if (f == CbBmi) f = info;
    if (f == OffBits) f = offBits;
    if (f == CbBits) f = static_cast<int64_t>(Dib.size()) - info;
  }
  for (int64_t f : Fields) w.U32(static_cast<uint32_t>(f));
  return w.Add(Dib).Bytes;
}

// Records stays an unbuilt builder. The loop at the end of the test builds each case at 8 x 6, so
// Expected needs six strings of eight characters.
struct ExactCase {
  const char* Name;
  TEmfBuilder Records;
  std::vector<std::string> Expected;
};

}  // namespace

TEST(EmfRecords, ShapesMappingClippingAndBitmapsLandOnExactPixels) {
  // Listed as seen in the picture: red and green on the top row, blue and black below.
  const std::vector<uint32_t> square = {kRed, kGreen, kBlue, kBlackRef};
  std::vector<ExactCase> cases;
  // The right and bottom limits are exclusive: 1, 1, 6, 5 covers columns 1 to 5 and rows 1 to 4.
  cases.push_back({"rectangle", RedOnBlue().Rectangle(1, 1, 6, 5),
                   {"........", ".RRRRR..", ".RBBBR..", ".RBBBR..", ".RRRRR..", "........"}});
  // Without a pen the rectangle loses one more row and column, so 3 x 3 units paint 2 x 2 pixels.
  cases.push_back({"stock objects: null pen, black brush",
                   TEmfBuilder().Select(kNullPen).Select(kBlackBrush).Rectangle(0, 0, 3, 3),
                   {"##......", "##......", "........", "........", "........", "........"}});
  // PolylineTo starts at the position LineTo left. Its fields are four bounds, a count of 1 and
  // the point 5, 4. The second line paints the corner 5, 1, while the final point 5, 4 stays
  // blank.
  cases.push_back({"move to, line to and polyline to",
                   TEmfBuilder().Pen(1, 0, 0, kGreen).Select(1).Rec(MoveToEx, {1, 1}).Rec(LineTo, {5, 1})
                       .Rec(PolylineTo, {0, 0, 0, 0, 1, 5, 4}),
                   {"........", ".GGGGG..", ".....G..", ".....G..", "........", "........"}});
  // The upward segment from 7, 5 to 7, 0 paints rows 5 to 1 and leaves the top row blank.
  cases.push_back({"32-bit polyline: each segment leaves its end, whichever way it runs",
                   RedOnBlue().Rec(Polyline, {0, 0, 0, 0, 3, 0, 5, 7, 5, 7, 0}),
                   {"........", ".......R", ".......R", ".......R", ".......R", "RRRRRRRR"}});
  // A packed point holds x in its low half and y in its high half: 0x00070002 is 2, 7. The line
  // runs past row 5 and is cut off by the picture's edge.
  cases.push_back({"16-bit polyline", RedOnBlue().Rec(Polyline16, {0, 0, 0, 0, 2, 0x00000002, 0x00070002}),
                   {"..R.....", "..R.....", "..R.....", "..R.....", "..R.....", "..R....."}});
  // The points lie on the outline itself, so corners at 5 and 4 give the same picture as the
  // rectangle with limits 6 and 5.
  cases.push_back({"polygon", RedOnBlue().Rec(Polygon, {0, 0, 0, 0, 4, 1, 1, 5, 1, 5, 4, 1, 4}),
                   {"........", ".RRRRR..", ".RBBBR..", ".RBBBR..", ".RRRRR..", "........"}});
  // Unlike the rectangle without a pen, the polygon's fill keeps its full 3 x 2 area: columns 0 to
  // 2, rows 0 and 1.
  cases.push_back({"16-bit polygon", TEmfBuilder().Select(kNullPen).Brush(2, 0, kBlue).Select(2)
                                         .Rec(Polygon16, {0, 0, 0, 0, 4, 0, 3, 0x00020003, 0x00020000}),
                   {"BBB.....", "BBB.....", "........", "........", "........", "........"}});
  // After the bounds come 2 polygons, 8 points in total, then 4 points for each polygon. Column 3
  // stays white between the squares.
  cases.push_back({"poly-polygon of 32-bit points",
                   TEmfBuilder().Select(kNullPen).Brush(2, 0, kBlue).Select(2)
                       .Rec(PolyPolygon, {0, 0, 0, 0, 2, 8, 4, 4, 0, 0, 3, 0, 3, 3, 0, 3, 4, 0, 7, 0, 7, 3, 4, 3}),
                   {"BBB.BBB.", "BBB.BBB.", "BBB.BBB.", "........", "........", "........"}});
  // Only the points are packed; the counts before them stay 32 bits wide.
  cases.push_back({"poly-polygon of 16-bit points",
                   TEmfBuilder().Select(kNullPen).Brush(2, 0, kBlue).Select(2)
                       .Rec(PolyPolygon16, {0, 0, 0, 0, 1, 4, 4, 0x00030005, 0x00030008, 0x00060008, 0x00060005}),
                   {"........", "........", "........", ".....BBB", ".....BBB", ".....BBB"}});
  // Both axes scale by 2, as 8 / 4 and 6 / 3 agree, so 1, 1, 3, 2 becomes 2, 2, 6, 4.
  cases.push_back({"anisotropic window and viewport extents",
                   AllRed().Rec(SetMapMode, {8}).Rec(SetWindowExtEx, {4, 3}).Rec(SetViewportExtEx, {8, 6})
                       .Rectangle(1, 1, 3, 2),
                   {"........", "........", "..RRRR..", "..RRRR..", "........", "........"}});
  // The extents ask for 8 / 4 = 2 across and 4 / 4 = 1 down; using 1 for both keeps the square a
  // square.
  cases.push_back({"isotropic mode takes the smaller scale",
                   AllRed().Rec(SetMapMode, {7}).Rec(SetWindowExtEx, {4, 4}).Rec(SetViewportExtEx, {8, 4})
                       .Rectangle(0, 0, 4, 4),
                   {"RRRR....", "RRRR....", "RRRR....", "RRRR....", "........", "........"}});
  // Across, 10 - 10 + 2 = 2 and 12 - 10 + 2 = 4, so columns 2 and 3 are painted.
  cases.push_back({"origins: window at 10, 10 and viewport at 2, 1",
                   AllRed().Rec(SetWindowOrgEx, {10, 10}).Rec(SetViewportOrgEx, {2, 1}).Rectangle(10, 10, 12, 11),
                   {"........", "..RR....", "........", "........", "........", "........"}});
  // The move is in x alone: 0 to 2 becomes 1 to 5 across and 0 to 4 down.
  cases.push_back({"world transform: scale by 2 and move by 1",
                   AllRed().Raw(SetWorldTransform, Floats({2, 0, 0, 2, 1, 0})).Rectangle(0, 0, 2, 2),
                   {".RRRR...", ".RRRR...", ".RRRR...", ".RRRR...", "........", "........"}});
  // Mode 1 resets the transform. Multiplying by the identity matrix instead would keep the scale
  // of 2 and paint 4 x 4 pixels.
  cases.push_back({"world transform set back to identity",
                   AllRed().Raw(SetWorldTransform, Floats({2, 0, 0, 2, 0, 0})).Raw(ModifyWorldTransform, Floats({1, 0, 0, 1, 0, 0}, {1}))
                       .Rectangle(0, 0, 2, 2),
                   {"RR......", "RR......", "........", "........", "........", "........"}});
  // The value -1 restores the latest saved state. If the fourfold mapping survived, the rectangle
  // would cover the whole picture.
  cases.push_back({"saved state restored: the mapping comes back",
                   AllRed().Rec(SaveDC, {}).Rec(SetMapMode, {8}).Rec(SetWindowExtEx, {1, 1}).Rec(SetViewportExtEx, {4, 4})
                       .Rec(RestoreDC, {-1}).Rectangle(0, 0, 2, 2),
                   {"RR......", "RR......", "........", "........", "........", "........"}});
  cases.push_back({"deleted pen leaves the selected one in place",
                   TEmfBuilder().Pen(1, 0, 0, kGreen).Select(1).Rec(DeleteObject, {1}).Rec(MoveToEx, {0, 0}).Rec(LineTo, {3, 0}),
                   {"GGG.....", "........", "........", "........", "........", "........"}});
  cases.push_back({"extended cosmetic pen",
                   TEmfBuilder().Rec(ExtCreatePen, {1, 0, 0, 0, 0, 0, 1, 0, kBlue, 0, 0}).Select(1)
                       .Rec(MoveToEx, {0, 2}).Rec(LineTo, {8, 2}),
                   {"........", "........", "BBBBBBBB", "........", "........", "........"}});
  // The first record leaves columns 1 to 6; the second cuts columns 3 and 4 out of rows 2 and 3.
  cases.push_back({"intersect and exclude clip rectangles",
                   AllRed().Rec(IntersectClipRect, {1, 0, 7, 6}).Rec(ExcludeClipRect, {3, 2, 5, 4}).Rectangle(0, 0, 8, 6),
                   {".RRRRRR.", ".RRRRRR.", ".RR..RR.", ".RR..RR.", ".RRRRRR.", ".RRRRRR."}});
  // The 48 bytes are a 32-byte region header and one 16-byte rectangle, and mode 5 replaces the
  // clip. A size of 0 in the same mode drops it, which the green line across the full bottom row
  // shows.
  cases.push_back({"clip region in device units, then reset",
                   AllRed().Rec(ExtSelectClipRgn, {48, 5, 32, 1, 1, 16, 0, 0, 8, 6, 2, 1, 4, 3})
                       .Rectangle(0, 0, 8, 6).Rec(ExtSelectClipRgn, {0, 5}).Pen(3, 0, 0, kGreen).Select(3)
                       .Rec(MoveToEx, {0, 5}).Rec(LineTo, {8, 5}),
                   {"........", "..RR....", "..RR....", "........", "........", "GGGGGGGG"}});
  cases.push_back({"path filled: the figure closed, the pen not used",
                   RedOnBlue().Rec(BeginPath, {}).Rec(MoveToEx, {0, 0}).Rec(LineTo, {4, 0}).Rec(LineTo, {4, 3})
                       .Rec(LineTo, {0, 3}).Rec(CloseFigure, {}).Rec(EndPath, {}).Rec(FillPath, {0, 0, 0, 0}),
                   {"BBBB....", "BBBB....", "BBBB....", "........", "........", "........"}});
  // The figure stays open, so no line returns to 0, 0, and the last point 4, 3 is left blank as in
  // a polyline.
  cases.push_back({"path stroked: the brush not used",
                   RedOnBlue().Rec(BeginPath, {}).Rec(MoveToEx, {0, 0}).Rec(LineTo, {4, 0}).Rec(LineTo, {4, 3})
                       .Rec(EndPath, {}).Rec(StrokePath, {0, 0, 0, 0}),
                   {"RRRRR...", "....R...", "....R...", "........", "........", "........"}});
  cases.push_back({"path stroked and filled",
                   RedOnBlue().Rec(BeginPath, {}).Rectangle(0, 0, 5, 4).Rec(EndPath, {}).Rec(StrokeAndFillPath, {0, 0, 0, 0}),
                   {"RRRRR...", "RBBBR...", "RBBBR...", "RRRRR...", "........", "........"}});
  // Mode 5 makes the path the new clip, so the full-width rectangle keeps only columns 2 to 5.
  cases.push_back({"path as the clip",
                   AllRed().Rec(BeginPath, {}).Rec(Polygon, {0, 0, 0, 0, 4, 2, 0, 6, 0, 6, 6, 2, 6}).Rec(EndPath, {})
                       .Rec(SelectClipPath, {5}).Rectangle(0, 0, 8, 6),
                   {"..RRRR..", "..RRRR..", "..RRRR..", "..RRRR..", "..RRRR..", "..RRRR.."}});
  cases.push_back({"set pixel", TEmfBuilder().Rec(SetPixelV, {7, 0, kGreen}),
                   {".......G", "........", "........", "........", "........", "........"}});
  // The source origin and size precede the DIB's place, while the target size 4 x 4 comes last.
  cases.push_back({"stretched DIB bits: doubled, source row 0 at the bottom of a bottom-up picture",
                   TEmfBuilder().Raw(StretchDibits, BitmapBody({0, 0, 0, 0, 1, 1, 0, 0, 2, 2, OffBmi, CbBmi, OffBits, CbBits, 0, kSrcCopy, 4, 4},
                                                               Dib24(2, square))),
                   {"........", ".RRGG...", ".RRGG...", ".BB##...", ".BB##...", "........"}});
  cases.push_back({"stretched DIB bits, top-down picture: row 0 is the top",
                   TEmfBuilder().Raw(StretchDibits, BitmapBody({0, 0, 0, 0, 0, 0, 0, 0, 2, 1, OffBmi, CbBmi, OffBits, CbBits, 0, kSrcCopy, 2, 1},
                                                               Dib24(2, square, true))),
                   {"RG......", "........", "........", "........", "........", "........"}});
  // 0x3F800000 holds the bits of 1.0f; the six values starting there are an identity source
  // transform.
  cases.push_back({"block transfer",
                   TEmfBuilder().Raw(BitBlt, BitmapBody({0, 0, 0, 0, 5, 3, 2, 2, kSrcCopy, 0, 0, 0x3F800000, 0, 0, 0x3F800000, 0, 0, 0, 0,
                                                                 OffBmi, CbBmi, OffBits, CbBits},
                                                        Dib24(2, square))),
                   {"........", "........", "........", ".....RG.", ".....B#.", "........"}});
  // The source size 1 x 1 follows the DIB's place. Source y counts from the top here, so 1, 1 is
  // the black pixel.
  cases.push_back({"stretched block transfer of one source pixel",
                   TEmfBuilder().Raw(StretchBlt, BitmapBody({0, 0, 0, 0, 0, 0, 3, 2, kSrcCopy, 1, 1, 0x3F800000, 0, 0, 0x3F800000, 0, 0, 0, 0,
                                                                         OffBmi, CbBmi, OffBits, CbBits, 1, 1},
                                                            Dib24(2, square))),
                   {"###.....", "###.....", "........", "........", "........", "........"}});
  // In red, green, blue order FF0000 xor 00FF00 is FFFF00, and the black source pixel leaves its
  // red target unchanged.
  cases.push_back({"exclusive-or transfer over red: green on red gives yellow",
                   AllRed().Rectangle(0, 0, 8, 6).Raw(BitBlt, BitmapBody({0, 0, 0, 0, 0, 0, 2, 1, kSrcInvert, 0, 0, 0x3F800000, 0, 0, 0x3F800000, 0, 0, 0, 0,
                                                                                    OffBmi, CbBmi, OffBits, CbBits},
                                                                           Dib24(2, {kGreen, kBlackRef}))),
                   {"YRRRRRRR", "RRRRRRRR", "RRRRRRRR", "RRRRRRRR", "RRRRRRRR", "RRRRRRRR"}});
  // The rectangle without a pen paints 4 x 2 pixels, enough to show the 2 x 2 pattern twice side
  // by side.
  cases.push_back({"DIB pattern brush",
                   TEmfBuilder().Raw(CreateDibPatternBrushPt, BitmapBody({3, 0, OffBmi, CbBmi, OffBits, CbBits}, Dib24(2, square)))
                       .Select(3).Select(kNullPen).Rectangle(0, 0, 5, 3),
                   {"RGRG....", "B#B#....", "........", "........", "........", "........"}});
  cases.push_back({"null brush draws the outline alone",
                   TEmfBuilder().Pen(1, 0, 0, kRed).Select(1).Select(kNullBrush).Rectangle(0, 0, 4, 4),
                   {"RRRR....", "R..R....", "R..R....", "RRRR....", "........", "........"}});
  for (const ExactCase& c : cases) {
    // An exception of this type counts against its own case, and the remaining cases still run.
    try {
      EXPECT_EQ(Art(DrawOnWhite(c.Records.Build(8, 6)), kColors), c.Expected) << c.Name;
    } catch (const Exception& e) {
      ADD_FAILURE() << c.Name << ": " << e.Message();
    }
  }
}

TEST(EmfRecords, TheFrameChoosesThePartShownAndStretchingScalesIt) {
  // An 8 x 6 drawing whose frame (0.01 mm at 96 dots an inch) starts 2 pixels in: the picture is
  // 6 x 6 and everything moves 2 pixels left. Stretched into 12 x 12, every unit doubles.
  std::vector<uint8_t> bytes = AllRed().Rectangle(3, 1, 5, 2).Build(8, 6);
  TByteWriter frame;
  frame.U32(53).U32(0).U32(212).U32(159);  // 2, 0, 8, 6 pixels: 53 = 2 * 2540 / 96 rounded
  // The frame follows 8 bytes of type and size and 16 bytes of bounds, hence offset 24. The bounds
  // keep their values, so only the part shown changes.
  std::copy(frame.Bytes.begin(), frame.Bytes.end(), bytes.begin() + 24);
  const auto metafile = LoadMetafile(bytes);
  ASSERT_EQ(metafile->Width(), 6);
  ASSERT_EQ(metafile->Height(), 6);
  EXPECT_EQ(Art(DrawOnWhite(*metafile), kColors),
            (std::vector<std::string>{"......", ".RR...", "......", "......", "......", "......"}));
  TBitmap stretched(12, 12, pf24bit);
  stretched.Canvas().StretchDraw(Rect(0, 0, 12, 12), *metafile);
  // 2.004 reference pixels a unit after rounding of the frame: corners land within a pixel of twice their place.
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool red = stretched.Pixel(x, y) == RGB(255, 0, 0);
      // Exact doubling would paint columns 2 to 5 on rows 2 and 3. The left and top edges may
      // start a pixel later, so red is required only from 3 on.
      if (x >= 3 && x < 6 && y >= 3 && y < 4) {
        EXPECT_TRUE(red) << x << ", " << y;
      }
      // Nothing red may lie outside columns 1 to 6 and rows 1 to 4. Pixels between this limit and
      // the required core are not checked.
      if (x < 1 || x > 6 || y < 1 || y > 4) {
        EXPECT_FALSE(red) << x << ", " << y;
      }
    }
}
