// The Wavefront RLA reader. No tool here writes RLA: the fixtures are written by hand,
// field by field, from the format's description (a 740-byte header, a table of row offsets,
// then per row each channel as a 16-bit length and run-length packets: a negative count n
// copies -n bytes, a count n of 0 or more repeats the next byte n + 1 times).
#include <gtest/gtest.h>

#include "readers/ExtraReaderTest.h"
#include "readers/RlaGraphic.h"

namespace colvarin::test {
namespace {

struct RlaLayout {
  int Left = 0, Right = 2, Bottom = 0, Top = 1;
  unsigned ColourChannels = 3, MatteChannels = 0;
};

// Rows in stored order, each a list of channel packets (red, green, blue, then matte).
Bytes RlaFile(const RlaLayout& L, const std::vector<std::vector<Bytes>>& Rows) {
  Bytes f(740, 0);
  auto put = [&f](size_t At, unsigned V) { f[At] = uint8_t(V >> 8), f[At + 1] = uint8_t(V); };
  // Whole window, then the active window: left, right, bottom, top.
  for (size_t at : {size_t{0}, size_t{8}}) {
    put(at, unsigned(L.Left) & 0xFFFF);
    put(at + 2, unsigned(L.Right) & 0xFFFF);
    put(at + 4, unsigned(L.Bottom) & 0xFFFF);
    put(at + 6, unsigned(L.Top) & 0xFFFF);
  }
  put(18, 0);                 // storage type
  put(20, L.ColourChannels);
  put(22, L.MatteChannels);
  put(26, 0xFFFE);            // revision
  put(658, 8);                // bits per colour channel
  put(660, 0);                // matte type
  put(662, 8);                // bits per matte channel
  Bytes offsets, body;
  uint32_t at = 740 + 4 * static_cast<uint32_t>(Rows.size());
  for (const auto& row : Rows) {
    PutBE32(offsets, at);
    for (const Bytes& packets : row) {
      PutBE16(body, static_cast<unsigned>(packets.size()));
      Append(body, packets);
      at += 2 + static_cast<uint32_t>(packets.size());
    }
  }
  Append(f, offsets);
  Append(f, body);
  return f;
}

// Two stored rows of three pixels: the bottom one first in a normal file.
const std::vector<std::vector<Bytes>> kRows = {
    {{0xFD, 10, 20, 30}, {0x02, 40}, {0xFF, 50, 0x01, 60}},    // red 10 20 30, green 40 40 40, blue 50 60 60
    {{0x02, 1}, {0xFD, 2, 3, 4}, {0x00, 5, 0xFE, 6, 7}},       // red 1 1 1, green 2 3 4, blue 5 6 7
};
const Bytes kBottomUpRgb = {1, 2, 5, 1, 3, 6, 1, 4, 7, 10, 40, 50, 20, 40, 60, 30, 40, 60};

TEST(RlaTest, StoredRowsGoBottomUpWhenBottomIsBelowTop) {
  const auto picture = LoadAs<TRLAGraphic>(RlaFile({}, kRows));
  EXPECT_EQ(picture->PixelFormat(), pf24bit);
  ASSERT_EQ(picture->Width(), 3);
  ASSERT_EQ(picture->Height(), 2);
  EXPECT_EQ(RgbOf(*picture), kBottomUpRgb);
}

TEST(RlaTest, Variants) {
  const struct {
    const char* Name;
    RlaLayout Layout;
    std::vector<std::vector<Bytes>> Rows;
    TPixelFormat Format;
    Bytes Rgb;
  } cases[] = {
      {"top below bottom: rows from the top", {.Bottom = 1, .Top = 0}, kRows, pf24bit,
       {10, 40, 50, 20, 40, 60, 30, 40, 60, 1, 2, 5, 1, 3, 6, 1, 4, 7}},
      {"window away from the origin", {.Left = -5, .Right = -3, .Bottom = 100, .Top = 101}, kRows, pf24bit, kBottomUpRgb},
      {"four colour channels read as three", {.ColourChannels = 4}, kRows, pf24bit, kBottomUpRgb},
  };
  for (const auto& c : cases) {
    const auto picture = LoadAs<TRLAGraphic>(RlaFile(c.Layout, c.Rows));
    EXPECT_EQ(picture->PixelFormat(), c.Format) << c.Name;
    EXPECT_EQ(RgbOf(*picture), c.Rgb) << c.Name;
  }
}

TEST(RlaTest, TheMatteBecomesAlpha) {
  const auto picture =
      LoadAs<TRLAGraphic>(RlaFile({.Right = 1, .Top = 0, .MatteChannels = 1}, {{{0x01, 9}, {0x01, 8}, {0x01, 7}, {0xFE, 100, 200}}}));
  EXPECT_EQ(picture->PixelFormat(), pf32bit);
  EXPECT_EQ(Bytes(picture->ScanLine(0), picture->ScanLine(0) + 8), (Bytes{7, 8, 9, 100, 7, 8, 9, 200}));
}

TEST(RlaTest, Refuses) {
  const char* const readError = "EReadError: Erreur de lecture du flux";
  Bytes farRow = RlaFile({}, kRows);
  farRow[740] = 0x7F;  // the first row's offset, far past the end
  const struct {
    const char* Name;
    Bytes File;
    const char* Error;
  } cases[] = {
      {"two colour channels", RlaFile({.ColourChannels = 2}, kRows), "Exception: RLA: image must be RGB(A)."},
      {"no colour channels", RlaFile({.ColourChannels = 0}, kRows), "Exception: RLA: image must be RGB(A)."},
      {"right left of left", RlaFile({.Left = 3, .Right = 2}, kRows), "Exception: RLA: invalid active window."},
      // A channel longer than two bytes a pixel is more than any row of this width holds.
      {"scan line longer than its buffer", RlaFile({}, {{Bytes(7, 0x00), {0x02, 1}, {0x02, 1}}, kRows[1]}),
       "Exception: RLA: scan line too long."},
      {"row offset past the end", farRow, readError},
      {"header cut", Bytes(700, 0), readError},
      {"rows cut", Cut(RlaFile({}, kRows), 4), readError},
      // Sizes weighed against the file before the pixels are allocated.
      {"large window in a tiny file", RlaFile({.Right = 19999, .Top = 9999}, kRows), readError},
      {"window past the bitmap cap", RlaFile({.Right = 30000, .Top = 30000}, kRows),
       "EOutOfMemory: Image trop grande (30001 x 30001)"},
  };
  for (const auto& c : cases) EXPECT_EQ(LoadError<TRLAGraphic>(c.File), c.Error) << c.Name;
}

}  // namespace
}  // namespace colvarin::test
