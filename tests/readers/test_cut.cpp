// The Dr. Halo reader and its palette file. No tool here writes either: the fixtures are
// written by hand, field by field, from the formats' descriptions. A picture is its width,
// height and two unused bytes, then one run-length row after another, each a 16-bit length,
// packets and a 0 end byte. A palette file is read in 512-byte blocks: a 40-byte header
// ("AH", version, size, file type, subtype, board, mode, the highest index at offset 12,
// the largest red, green and blue values, the maker's name) and then entries of three
// 16-bit values that never straddle two blocks.
#include <gtest/gtest.h>

#include "readers/CutGraphic.h"
#include "readers/ExtraReaderTest.h"

namespace colvarin::test {
namespace {

Bytes CutFile(unsigned Width, unsigned Height, const std::vector<Bytes>& Rows) {
  Bytes f;
  PutLE16(f, Width);
  PutLE16(f, Height);
  PutLE16(f, 0);  // not used
  for (const Bytes& packets : Rows) {
    PutLE16(f, static_cast<unsigned>(packets.size() + 1));  // the row's length, skipped by the reader
    Append(f, packets);
    f.push_back(0);  // end of row
  }
  return f;
}

// Entry k is (k, 2k, 255 - k); Count entries, the highest index field Count - 1.
Bytes PalFile(unsigned HighestIndex, size_t Entries) {
  Bytes f = Text("AH");
  PutLE16(f, 0x0A);        // version
  PutLE16(f, 0);           // file size in blocks: not read
  f.insert(f.end(), {10, 0});  // file type: palette, subtype
  PutLE16(f, 0);           // board id
  PutLE16(f, 0);           // graphics mode
  PutLE16(f, HighestIndex);
  for (int i = 0; i < 3; ++i) PutLE16(f, 255);  // largest red, green, blue
  Append(f, Text("Dr. Halo"));
  f.resize(40, 0);
  for (size_t k = 0; k < Entries; ++k) {
    if (f.size() % 512 > 506) f.resize((f.size() / 512 + 1) * 512, 0);  // the rest of a block is padding
    for (unsigned v : {unsigned(k), unsigned(2 * k) | 0xAB00, unsigned(255 - k)}) PutLE16(f, v);
  }
  return f;
}

const std::vector<Bytes> kRows = {
    {0x83, 7, 0x02, 1, 2},  // a run of three 7s, then the two bytes 1 and 2
    {0x85, 0},              // five 0s
};

TEST(CutTest, RowsFollowOneAnotherAndWithoutAPaletteFileThePictureIsGrey) {
  TempDir dir;
  WriteBytes(dir.File("photo.cut"), CutFile(5, 2, kRows));
  TCUTGraphic picture;
  picture.LoadFromFile(dir.File("photo.cut"));
  EXPECT_EQ(picture.PaletteFileName(), dir.File("photo.pal"));
  EXPECT_EQ(picture.PixelFormat(), pf8bit);
  ASSERT_EQ(picture.Width(), 5);
  ASSERT_EQ(picture.Height(), 2);
  EXPECT_EQ(Bytes(picture.ScanLine(0), picture.ScanLine(0) + 5), (Bytes{7, 7, 7, 1, 2}));
  EXPECT_EQ(Bytes(picture.ScanLine(1), picture.ScanLine(1) + 5), (Bytes{0, 0, 0, 0, 0}));
  EXPECT_EQ(picture.Pixel(0, 0), RGB(7, 7, 7));
}

TEST(CutTest, ThePaletteFileBesideThePictureGivesItsColours) {
  const struct {
    const char* Name;
    unsigned HighestIndex;
    size_t Entries;
    std::vector<int> Indices;  // checked to be (k, 2k, 255 - k)
  } cases[] = {
      {"three entries", 2, 3, {0, 1, 2}},
      // 78 entries fill the first block (the last at 502); 85 go in each block after it.
      {"entries across blocks", 199, 200, {77, 78, 162, 163, 199}},
      // A highest index past 255 is read as 256 entries.
      {"more than 256 entries", 1000, 300, {0, 127, 255}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    Bytes rows;
    for (int k : c.Indices) rows.insert(rows.end(), {0x81, uint8_t(k)});
    WriteBytes(dir.File("a.CUT"), CutFile(static_cast<unsigned>(c.Indices.size()), 1, {rows}));
    WriteBytes(dir.File("a.pal"), PalFile(c.HighestIndex, c.Entries));
    TCUTGraphic picture;
    picture.LoadFromFile(dir.File("a.CUT"));
    EXPECT_EQ(picture.ColorTableSize(), static_cast<int>(std::min<size_t>(c.HighestIndex + 1, 256))) << c.Name;
    for (size_t x = 0; x < c.Indices.size(); ++x) {
      const int k = c.Indices[x];
      EXPECT_EQ(picture.Pixel(static_cast<int>(x), 0), RGB(uint8_t(k), uint8_t(2 * k), uint8_t(255 - k)))
          << c.Name << ", index " << k;
    }
  }
}

TEST(CutTest, AStreamLoadUsesThePaletteFileNamed) {
  TempDir dir;
  WriteBytes(dir.File("colours.pal"), PalFile(2, 3));
  TCUTGraphic picture;
  picture.SetPaletteFileName(dir.File("colours.pal"));
  const Bytes file = CutFile(1, 1, {{0x81, 2}});
  TSpanStream stream(file);
  picture.LoadFromStream(stream);
  EXPECT_EQ(picture.Pixel(0, 0), RGB(2, 4, 253));
}

TEST(CutTest, Refuses) {
  const struct {
    const char* Name;
    Bytes File;
    const char* Error;
  } cases[] = {
      {"header cut", Bytes{4, 0, 4}, "EReadError: Erreur de lecture du flux"},
      // Sizes weighed against the file before the pixels are allocated.
      {"large picture in a tiny file", CutFile(60000, 60000, {{0x81, 1}}), "EReadError: Erreur de lecture du flux"},
      {"rows missing read as 0", CutFile(2, 3, {{0x82, 9}}), "no error"},
  };
  for (const auto& c : cases) EXPECT_EQ(LoadError<TCUTGraphic>(c.File), c.Error) << c.Name;
}

}  // namespace
}  // namespace colvarin::test
