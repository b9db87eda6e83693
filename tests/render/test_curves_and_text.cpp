// Curves and text come from Qt's rasteriser and fonts, so they are measured, not
// matched pixel for pixel: areas against the geometry, ink boxes against the
// alignment's reference point, with the tolerance each check states.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "render/MetafileBytes.h"

using namespace colvarin;
using namespace colvarin::test;

namespace {

struct Ink {
  int Count = 0;
  int Left = 1 << 20, Top = 1 << 20, Right = -1, Bottom = -1;  // inclusive
};

// Pixels of one colour (or every non-white one) and their bounding box.
Ink InkOf(const TBitmap& Bitmap, std::optional<TColor> Color = std::nullopt) {
  Ink ink;
  for (int y = 0; y < Bitmap.Height(); ++y)
    for (int x = 0; x < Bitmap.Width(); ++x) {
      const TColor c = Bitmap.Pixel(x, y);
      if (Color ? c != *Color : c == clWhite) continue;
      ++ink.Count;
      ink.Left = std::min(ink.Left, x);
      ink.Right = std::max(ink.Right, x);
      ink.Top = std::min(ink.Top, y);
      ink.Bottom = std::max(ink.Bottom, y);
    }
  return ink;
}

// An EXTTEXTOUTW record of Text at (X, Y), no box, no advances.
std::vector<uint8_t> TextBody(int X, int Y, const std::u16string& Text, uint32_t Options = 0,
                              std::array<int, 4> Box = {0, 0, 0, 0}) {
  TByteWriter w;
  w.U32(0).U32(0).U32(0).U32(0).U32(1).F32(1).F32(1);            // bounds, advanced graphics, scales
  w.U32(static_cast<uint32_t>(X)).U32(static_cast<uint32_t>(Y));  // reference point
  w.U32(static_cast<uint32_t>(Text.size())).U32(76).U32(Options); // characters, string offset, options
  for (int v : Box) w.U32(static_cast<uint32_t>(v));
  w.U32(0);                                                       // no advances
  for (char16_t c : Text) w.U16(c);
  return w.Bytes;
}

// EXTCREATEFONTINDIRECTW: handle, height, width, escapement, orientation, weight, flags, face.
std::vector<uint8_t> FontBody(uint32_t Handle, int Height, int Escapement = 0) {
  TByteWriter w;
  w.U32(Handle).U32(static_cast<uint32_t>(Height)).U32(0).U32(static_cast<uint32_t>(Escapement)).U32(0).U32(400);
  w.U32(0).U32(0);  // italic, underline, strike-out, charset; precisions, quality, pitch
  for (char16_t c : std::u16string(u"DejaVu Sans")) w.U16(c);
  for (size_t i = 11; i < 32; ++i) w.U16(0);
  return w.Bytes;
}

constexpr uint32_t kNullPen = 0x80000008;

}  // namespace

TEST(CurvesAndText, EllipsesArcsPiesAndChordsCoverTheirGeometry) {
  // A 21 x 21 box (0, 0, 21, 21): radius 10.5 about (10, 10) once the right and bottom edges are left out.
  const double full = std::numbers::pi * 10.5 * 10.5;
  const struct {
    const char* Name;
    uint32_t Type;
    std::vector<int64_t> Tail;  // start and end radials
    double Area;                // of the filled shape; 0 for an outline
    int MinX, MaxY;             // where the ink may be: x >= MinX, y <= MaxY
  } cases[] = {
      {"ellipse", 42, {}, full, 0, 24},
      {"pie, the quarter from 3 to 12 o'clock", 47, {21, 10, 10, 0}, full / 4, 9, 11},
      {"chord, the top half", 46, {21, 10, 0, 10}, full / 2, 0, 11},
      {"arc, the same quarter: an outline", 45, {21, 10, 10, 0}, 0, 9, 11},
  };
  for (const auto& c : cases) {
    TEmfBuilder b;
    b.Pen(1, 0, 0, kRed).Brush(2, 0, kRed).Select(1).Select(2);
    std::vector<int64_t> values = {0, 0, 21, 21};
    values.insert(values.end(), c.Tail.begin(), c.Tail.end());
    TByteWriter body;
    for (int64_t v : values) body.U32(static_cast<uint32_t>(v));
    b.Raw(c.Type, body.Bytes);
    const Ink ink = InkOf(DrawOnWhite(b.Build(24, 24)));
    SCOPED_TRACE(c.Name);
    EXPECT_GE(ink.Left, c.MinX);
    EXPECT_LE(ink.Bottom, c.MaxY);
    EXPECT_LE(ink.Right, 20);
    EXPECT_GE(ink.Top, 0);
    if (c.Area > 0) {
      // Within 10 % of the geometric area: the outline's pixels and the rounding of the edge.
      EXPECT_NEAR(ink.Count, c.Area, c.Area * 0.10);
    } else {
      // An outline a pixel wide: about a quarter of the circumference, nothing inside.
      EXPECT_NEAR(ink.Count, std::numbers::pi * 10.5 / 2, 6);
    }
  }
}

TEST(CurvesAndText, RoundRectanglesAndBeziers) {
  TEmfBuilder round;
  round.Pen(1, 0, 0, kRed).Brush(2, 0, kRed).Select(1).Select(2).Rec(44, {0, 0, 21, 17, 10, 10});
  const TBitmap r = DrawOnWhite(round.Build(24, 20));
  EXPECT_EQ(r.Pixel(0, 0), clWhite);    // the corner is cut
  EXPECT_EQ(r.Pixel(20, 16), clWhite);
  EXPECT_NE(r.Pixel(10, 0), clWhite);   // the edges' middles are not
  EXPECT_NE(r.Pixel(0, 8), clWhite);
  // 21 x 17 less four corners of (1 - pi/4) r^2 with r = 5: within 8 %.
  const double area = 21.0 * 17 - 4 * (1 - std::numbers::pi / 4) * 25;
  EXPECT_NEAR(InkOf(r).Count, area, area * 0.08);

  // A cubic from (0, 20) over (0, 0) and (20, 0) to (20, 20) peaks at y = 5, at x = 10.
  TEmfBuilder bezier;
  bezier.Pen(1, 0, 0, kBlue).Select(1).Rec(85, {0, 0, 0, 0, 4, 0x00140000, 0x00000000, 0x00000014, 0x00140014});
  const Ink ink = InkOf(DrawOnWhite(bezier.Build(24, 24)));
  EXPECT_NEAR(ink.Top, 5, 1);
  EXPECT_NEAR(ink.Left, 0, 1);
  EXPECT_NEAR(ink.Right, 20, 1);
  EXPECT_GE(ink.Bottom, 18);
  // One pixel wide: about the curve's length (about 43 pixels), not a filled area.
  EXPECT_NEAR(ink.Count, 43, 10);
}

TEST(CurvesAndText, TextIsPlacedByItsAlignment) {
  // "HH" 20 pixels high; H has no descender, so its ink sits on the baseline and reaches up
  // to the cap height (about 0.73 of the em for this face). Tolerances: 3 pixels for side bearings and hinting.
  const struct {
    const char* Name;
    uint32_t Align;
    int X, Y;
    std::optional<int> Left, Right, Centre, Top, Bottom;
  } cases[] = {
      {"left, top", 0, 10, 5, 10, {}, {}, {}, {}},
      {"right", 2, 70, 5, {}, 70, {}, {}, {}},
      {"centre", 6, 40, 5, {}, {}, 40, {}, {}},
      {"baseline", 24, 10, 30, 10, {}, {}, {}, 30},
  };
  for (const auto& c : cases) {
    TEmfBuilder b;
    b.Raw(82, FontBody(1, -20)).Select(1).Rec(22, {c.Align}).Raw(84, TextBody(c.X, c.Y, u"HH"));
    const Ink ink = InkOf(DrawOnWhite(b.Build(80, 40)), RGB(0, 0, 0));
    SCOPED_TRACE(c.Name);
    ASSERT_GT(ink.Count, 40);
    EXPECT_NEAR(ink.Bottom - ink.Top + 1, 15, 3);  // the cap height
    // Each case checks the edges its alignment fixes.
    auto near = [](std::optional<int> Want, double Got, double Tolerance, const char* What) {
      if (Want) {
        EXPECT_NEAR(Got, *Want, Tolerance) << What;
      }
    };
    near(c.Left, ink.Left, 3, "left");
    near(c.Right, ink.Right + 1, 3, "right");
    near(c.Centre, (ink.Left + ink.Right + 1) / 2.0, 2, "centre");
    near(c.Bottom, ink.Bottom + 1, 1, "baseline");
    // Top alignment: the em's top at Y, the cap's about 5 pixels lower.
    near(c.Bottom ? std::nullopt : std::optional<int>(c.Y + 5), ink.Top, 3, "top");
  }
}

TEST(CurvesAndText, TextBackgroundsOpaqueBoxesAndTurnedFonts) {
  // Opaque background mode fills the text's cell with the background colour.
  TEmfBuilder opaque;
  opaque.Raw(82, FontBody(1, -20)).Select(1).Rec(25, {kGreen}).Raw(84, TextBody(10, 5, u"HH"));
  const Ink cell = InkOf(DrawOnWhite(opaque.Build(80, 40)), RGB(0, 255, 0));
  EXPECT_NEAR(cell.Top, 5, 1);
  EXPECT_NEAR(cell.Bottom - cell.Top + 1, 23, 4);  // ascent and descent of a 20-pixel em
  EXPECT_NEAR(cell.Left, 10, 1);

  // The opaque option fills its box even without text, and transparent mode leaves the cell alone.
  TEmfBuilder box;
  box.Rec(18, {1}).Rec(25, {kBlue}).Raw(84, TextBody(0, 0, u"", 2, {2, 3, 7, 5}));
  const Ink filled = InkOf(DrawOnWhite(box.Build(10, 8)), RGB(0, 0, 255));
  EXPECT_EQ(filled.Count, 10);
  EXPECT_EQ(filled.Left, 2);
  EXPECT_EQ(filled.Top, 3);
  // Glyph numbers instead of characters: the box, and no stray letters for numbers read as text.
  TEmfBuilder glyphs;
  glyphs.Raw(82, FontBody(1, -20)).Select(1).Rec(18, {1}).Rec(25, {kBlue}).Raw(84, TextBody(0, 0, u"\x2B\x2B", 0x12, {2, 3, 7, 5}));
  const TBitmap numbered = DrawOnWhite(glyphs.Build(40, 30));
  EXPECT_EQ(InkOf(numbered, RGB(0, 0, 255)).Count, 10);
  EXPECT_EQ(InkOf(numbered).Count, 10);

  // Escapement 900 (90 degrees counter-clockwise): the text runs upwards from its reference point.
  TEmfBuilder turned;
  turned.Raw(82, FontBody(1, -20, 900)).Select(1).Rec(18, {1}).Rec(22, {24}).Raw(84, TextBody(30, 70, u"HHHH"));
  const Ink up = InkOf(DrawOnWhite(turned.Build(40, 80)), RGB(0, 0, 0));
  ASSERT_GT(up.Count, 40);
  EXPECT_GT(up.Bottom - up.Top, 2 * (up.Right - up.Left));
  EXPECT_LE(up.Bottom, 70);
  EXPECT_LE(up.Right, 30);

  // The Windows metafile's 8-bit text record, in the Western code page.
  TWmfBuilder wmf;
  TByteWriter font;
  font.U16(static_cast<uint32_t>(-20)).U16(0).U16(0).U16(0).U16(700).U8(0).U8(0).U8(0).U8(0).U32(0);
  for (char c : std::string("DejaVu Sans")) font.U8(static_cast<uint8_t>(c));
  font.U8(0);
  wmf.Raw(0x02FB, font.Bytes).Select(0).Rec(0x0102, {1});
  TByteWriter text;
  text.U16(3).U8('H').U8(0x80).U8('H').U8(0).U16(5).U16(10);  // count, "H€H" padded, y, x
  wmf.Raw(0x0521, text.Bytes);
  const Ink ansi = InkOf(DrawOnWhite(wmf.Build(80, 40)), RGB(0, 0, 0));
  EXPECT_NEAR(ansi.Left, 10, 3);
  EXPECT_GT(ansi.Right - ansi.Left, 30);  // three wide glyphs, the euro sign among them
}
