// The Autodesk animator picture reader. No tool here writes these files: the fixtures are
// written by hand, field by field, from the format's description (a 32-byte header, a
// palette of 256 six-bit triples, then the rows as bytes).
#include <gtest/gtest.h>

#include "readers/AutodeskGraphic.h"
#include "readers/ExtraReaderTest.h"

namespace colvarin::test {
namespace {

Bytes AutodeskFile(unsigned Magic, unsigned Width, unsigned Height, const Bytes& Rows) {
  Bytes f;
  PutLE16(f, Magic);   // 0x9119: the old-style picture
  PutLE16(f, Width);
  PutLE16(f, Height);
  f.resize(32, 0);     // origin, depth, compression, sizes, reserved: not read
  for (int i = 0; i < 256; ++i)  // palette: (i, 63 - i, i / 2) with six bits a value
    f.insert(f.end(), {uint8_t(i & 63), uint8_t(63 - (i & 63)), uint8_t((i & 63) / 2)});
  Append(f, Rows);
  return f;
}

TEST(AutodeskTest, ReadsRowsFromTheTopWithTheSixBitPalette) {
  const auto picture = LoadAs<TAutodeskGraphic>(AutodeskFile(0x9119, 3, 2, {0, 1, 63, 10, 20, 30}));
  EXPECT_EQ(picture->PixelFormat(), pf8bit);
  ASSERT_EQ(picture->Width(), 3);
  ASSERT_EQ(picture->Height(), 2);
  EXPECT_EQ(Bytes(picture->ScanLine(0), picture->ScanLine(0) + 3), (Bytes{0, 1, 63}));
  EXPECT_EQ(Bytes(picture->ScanLine(1), picture->ScanLine(1) + 3), (Bytes{10, 20, 30}));
  EXPECT_EQ(picture->Pixel(0, 0), RGB(0, 252, 0));
  EXPECT_EQ(picture->Pixel(2, 0), RGB(252, 0, 124));   // 63 x 4, 0, 31 x 4
  EXPECT_EQ(picture->Pixel(1, 1), RGB(80, 172, 40));   // 20, 43, 10 times 4
}

TEST(AutodeskTest, Refuses) {
  const struct {
    const char* Name;
    Bytes File;
    const char* Error;
  } cases[] = {
      {"new style magic", AutodeskFile(0xAF12, 2, 2, {1, 2, 3, 4}),
       "Exception: Cannot load image. Only old style Autodesk images are supported."},
      {"header cut", Bytes{0x19, 0x91, 2, 0}, "EReadError: Erreur de lecture du flux"},
      {"palette cut", Cut(AutodeskFile(0x9119, 1, 1, {}), 1), "EReadError: Erreur de lecture du flux"},
      {"rows cut", AutodeskFile(0x9119, 2, 2, {1, 2, 3}), "EReadError: Erreur de lecture du flux"},
      // 65535 x 65535 announced by a tiny file: refused before the pixels are allocated.
      {"huge size", AutodeskFile(0x9119, 65535, 65535, {1, 2}), "EReadError: Erreur de lecture du flux"},
  };
  for (const auto& c : cases) EXPECT_EQ(LoadError<TAutodeskGraphic>(c.File), c.Error) << c.Name;
}

}  // namespace
}  // namespace colvarin::test
