// Metafiles that lie: fields cut short, counts and offsets past their record, bitmaps
// larger than their bytes, endless saved states. Each is refused with the invalid
// metafile error and leaves the target untouched; well-formed extremes just draw.
#include <gtest/gtest.h>

#include <limits>

#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "render/MetafileBytes.h"

using namespace colvarin;
using namespace colvarin::test;

namespace {

// A 2 x 2 DIB header that claims Width x Height pixels over 16 bytes of rows.
std::vector<uint8_t> LyingDib(int Width, int Height) {
  // The result keeps a 40-byte header and 16 bytes of rows whatever size is claimed. A claim of
  // 10000 x 10000 at 24 bits would need 300,000,000 bytes of rows.
  std::vector<uint8_t> dib = Dib24(2, {kRed, kGreen, kBlue, kBlackRef});
  TByteWriter size;
  size.U32(static_cast<uint32_t>(Width)).U32(static_cast<uint32_t>(Height));
  // Width and height sit at offset 4, right after the header's own size field.
  std::copy(size.Bytes.begin(), size.Bytes.end(), dib.begin() + 4);
  return dib;
}

// The claimed size is truthful here; it is the 16 bytes of rows that are dropped.
std::vector<uint8_t> HeaderOnly() {
  std::vector<uint8_t> dib = LyingDib(2, 2);
  dib.resize(40);
  return dib;
}

// Each value is cut to its low 16 bits, the unit of a WMF parameter, and Then follows as raw
// bytes.
std::vector<uint8_t> Words(std::initializer_list<int> Values, const std::vector<uint8_t>& Then = {}) {
  TByteWriter w;
  for (int v : Values) w.U16(static_cast<uint32_t>(v));
  return w.Add(Then).Bytes;
}

// The 64-bit input lets one list mix negative numbers with unsigned 32-bit ones; the low 32 bits
// are written.
std::vector<uint8_t> Longs(std::initializer_list<int64_t> Values, const std::vector<uint8_t>& Then = {}) {
  TByteWriter w;
  for (int64_t v : Values) w.U32(static_cast<uint32_t>(v));
  return w.Add(Then).Bytes;
}

// 0x001E saves the state. No restore follows, so the depth grows to Count.
TWmfBuilder ManySaves(TWmfBuilder B, int Count) {
  for (int i = 0; i < Count; ++i) B.Rec(0x001E, {});
  return B;
}

// The same nesting for an enhanced metafile, where the save record is type 33.
TEmfBuilder ManySaves(TEmfBuilder B, int Count) {
  for (int i = 0; i < Count; ++i) B.Rec(33, {});
  return B;
}

}  // namespace

TEST(HostileMetafiles, LyingRecordsAreRefusedAndDrawNothing) {
  // Several counts are picked at the edge of 32-bit arithmetic: 2^30 polygon counts of 4 bytes, or
  // 2^28 rectangles of 16 bytes, make 2^32 bytes, which wraps to 0. A length check must therefore
  // not multiply in 32 bits. Likewise, the offset 0x7FFFFFF0 plus 40 passes the signed range.
  const struct {
    const char* Name;
    std::vector<uint8_t> Bytes;
  } cases[] = {
      {"WMF rectangle with two of its four parameters", TWmfBuilder().Rec(0x041B, {5, 5}).Build(8, 8)},
      {"WMF polyline of 30000 points holding two", TWmfBuilder().Rec(0x0325, {30000, 0, 0, 5, 5}).Build(8, 8)},
      {"WMF poly-polygon of 65535 polygons", TWmfBuilder().Rec(0x0538, {65535, 3, 0, 0}).Build(8, 8)},
      {"WMF poly-polygon whose counts outrun its points", TWmfBuilder().Rec(0x0538, {2, 3, 900, 0, 0, 1, 1, 2, 2}).Build(8, 8)},
      {"WMF text out of 200 characters holding 4", TWmfBuilder().Raw(0x0521, Words({200, 0x4848, 0x4848, 0, 0})).Build(8, 8)},
      {"WMF extended text out cut before its string", TWmfBuilder().Rec(0x0A32, {0, 0, 50, 0}).Build(8, 8)},
      {"WMF stretched DIB whose header claims 10000 x 10000",
       TWmfBuilder().Raw(0x0F43, Words({0x20, 0xCC, 0, 2, 2, 0, 0, 2, 2, 0, 0}, LyingDib(10000, 10000))).Build(8, 8)},
      {"WMF block transfer whose DIB is cut to its header",
       TWmfBuilder().Raw(0x0940, Words({0x20, 0xCC, 0, 0, 2, 2, 0, 0}, HeaderOnly())).Build(8, 8)},
      {"WMF 2000 saved states", ManySaves(TWmfBuilder(), 2000).Build(8, 8)},
      {"EMF polyline claiming 2^31 points", TEmfBuilder().Rec(4, {0, 0, 0, 0, 0x7FFFFFFF, 1, 1}).Build(8, 8)},
      {"EMF 16-bit polygon claiming 2^32 - 1 points", TEmfBuilder().Rec(86, {0, 0, 0, 0, 0xFFFFFFFF, 0}).Build(8, 8)},
      {"EMF poly-polygon of 2^30 polygons", TEmfBuilder().Rec(8, {0, 0, 0, 0, 0x40000000, 4, 4}).Build(8, 8)},
      {"EMF poly-polyline whose counts outrun its points", TEmfBuilder().Rec(7, {0, 0, 0, 0, 1, 2, 1000, 0, 0, 1, 1}).Build(8, 8)},
      {"EMF rectangle record without its box", TEmfBuilder().Rec(43, {1, 1}).Build(8, 8)},
      {"EMF text whose string lies past its record",
       TEmfBuilder().Raw(84, Longs({0, 0, 0, 0, 1, 0, 0, 0, 0, 4, 5000, 0, 0, 0, 0, 0, 0})).Build(8, 8)},
      {"EMF text of 2^31 characters",
       TEmfBuilder().Raw(84, Longs({0, 0, 0, 0, 1, 0, 0, 0, 0, 0x7FFFFFFF, 76, 0, 0, 0, 0, 0, 0})).Build(8, 8)},
      {"EMF stretched DIB bits whose header offset passes the record",
       TEmfBuilder().Raw(81, Longs({0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0x7FFFFFF0, 40, 80, 16, 0, 0xCC0020, 2, 2})).Build(8, 8)},
      {"EMF stretched DIB bits larger than their bytes",
       TEmfBuilder().Raw(81, Longs({0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 80, 40, 120, 16, 0, 0xCC0020, 2, 2}, LyingDib(5000, 5000))).Build(8, 8)},
      {"EMF clip region of 2^28 rectangles",
       TEmfBuilder().Rec(75, {48, 5, 32, 1, 0x10000000, 16, 0, 0, 8, 8, 0, 0, 4, 4}).Build(8, 8)},
      {"EMF clip region larger than its record", TEmfBuilder().Rec(75, {4000, 5, 32, 1, 1, 16}).Build(8, 8)},
      {"EMF pattern brush whose bits lie past the record", TEmfBuilder().Rec(94, {1, 0, 32, 40, 0x7FFFFFFF, 16}).Build(8, 8)},
      {"EMF 2000 saved states", ManySaves(TEmfBuilder(), 2000).Build(8, 8)},
  };
  // A refusal may come while loading or while drawing, and either one satisfies the case as long
  // as the error and its message match.
  for (const auto& c : cases) {
    std::unique_ptr<TMetafile> metafile;
    try {
      metafile = LoadMetafile(c.Bytes);
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), SInvalidMetafile) << c.Name;
      // With no metafile loaded there is nothing to draw, so the pixel check is skipped.
      continue;
    }
    // The target starts out red, so white or black left by a partly drawn record would show up.
    TBitmap target(8, 8, pf24bit);
    target.Canvas().Brush.Color = clRed;
    target.Canvas().FillRect(Rect(0, 0, 8, 8));
    // The failure line is reached only when Draw returns normally; the expected path jumps to the
    // handler and then on to the pixel check.
    try {
      target.Canvas().Draw(0, 0, *metafile);
      ADD_FAILURE() << c.Name << ": drawn";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), SInvalidMetafile) << c.Name;
    }
    // ASSERT ends the whole test at the first changed pixel, so later cases do not run after such
    // a failure.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_EQ(target.Pixel(x, y), clRed) << c.Name << " at " << x << ", " << y;
  }
}

TEST(HostileMetafiles, ExtremeButWellFormedRecordsDrawQuietly) {
  // Held in 64 bits, so the lists can take both ends. Their distance is 2^32 - 1, which a signed
  // 32-bit width cannot hold.
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
  TByteWriter nanWorld;
  // Six floats in matrix order: NaN as the first scale, zeros, then moves of 10^30 and -10^30, far
  // outside the range of an integer coordinate.
  nanWorld.F32(std::numeric_limits<float>::quiet_NaN()).F32(0).F32(0).F32(0).F32(1e30f).F32(-1e30f);
  TByteWriter hugeFont;
  // Handle 1 comes first, then the height -2^31, whose positive counterpart does not fit in 32
  // bits. 400 is the weight, and the 32 zero words fill the fixed-length face name.
  hugeFont.U32(1).U32(static_cast<uint32_t>(kMin)).U32(0).U32(0).U32(0).U32(400).U32(0).U32(0);
  for (int i = 0; i < 32; ++i) hugeFont.U16(0);
  // When Paints is false, the case asks only that drawing does not throw.
  const struct {
    const char* Name;
    std::vector<uint8_t> Bytes;
    bool Paints;  // something lands on the 8 x 8 picture (a giant glyph's corner is blank)
  } cases[] = {
      {"a line across the whole 32-bit plane", TEmfBuilder().Rec(27, {kMin, 4}).Rec(54, {kMax, 4}).Build(8, 8), true},
      {"an ellipse of 2^32 units", TEmfBuilder().Select(0x80000004).Rec(42, {kMin, kMin, kMax, kMax}).Build(8, 8), true},
      {"a window extent of one unit over 2^31 units of viewport",
       TEmfBuilder().Rec(17, {8}).Rec(9, {1, 1}).Rec(11, {kMax, kMax}).Rectangle(0, 0, 1, 1).Build(8, 8), true},
      {"zero extents are refused, drawing goes on", TEmfBuilder().Rec(17, {8}).Rec(9, {0, 0}).Rectangle(0, 0, 4, 4).Build(8, 8), true},
      {"a world transform of NaN and 10^30", TEmfBuilder().Raw(35, nanWorld.Bytes).Rectangle(0, 0, 4, 4).Rec(42, {0, 0, 5, 5}).Build(8, 8), false},
      {"a font of -2^31 units", TEmfBuilder().Raw(82, hugeFont.Bytes).Select(1).Rec(84, {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 76, 0, 0, 0, 0, 0, 0, 0x48}).Build(8, 8), false},
      {"a bitmap stretched over 2^31 units",
       TEmfBuilder().Raw(81, Longs({0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 80, 40, 120, 16, 0, 0xCC0020, kMax, kMax}, Dib24(2, {kRed, kRed, kRed, kRed}))).Build(8, 8), true},
      {"restoring more states than were saved", TEmfBuilder().Rec(34, {-5}).Rec(34, {100}).Rectangle(0, 0, 4, 4).Build(8, 8), true},
      {"handles past the table and unknown stock objects", TEmfBuilder().Select(70000).Select(0x80000063).Rec(40, {99999}).Rectangle(0, 0, 4, 4).Build(8, 8, 1), true},
      {"unknown record types", TEmfBuilder().Rec(999, {1, 2, 3}).Rec(0x7FFFFFFF, {}).Rectangle(0, 0, 4, 4).Build(8, 8), true},
      {"WMF objects past the header's table", [] {
         // Without deletions the pens take slots 0 to 39, so selecting 39 reaches far beyond the 2
         // objects passed to Build. The lambda is called at once because the initializer needs a
         // loop.
         TWmfBuilder b;
         for (int i = 0; i < 40; ++i) b.Pen(0, 0, kRed);
         return b.Select(39).Rectangle(0, 0, 4, 4).Build(8, 8, true, 2);
       }(), true},
  };
  for (const auto& c : cases) {
    TBitmap drawn;
    // The assignment happens inside the macro, so drawn is declared before it and can be inspected
    // afterwards.
    ASSERT_NO_THROW(drawn = DrawOnWhite(c.Bytes)) << c.Name;
    if (c.Paints) {
      // One painted pixel is enough; no exact picture is demanded of these extremes.
      EXPECT_GT(PaintedPixels(drawn), 0) << c.Name;
    }
  }
}
