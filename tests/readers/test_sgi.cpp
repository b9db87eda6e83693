// The SGI reader on files ImageMagick, netpbm and Pillow write (8 and 16 bits, verbatim
// and run-length, one, three and four channels), decoded by ImageMagick, and on hand-made
// files for row order, odd channel counts and hostile tables.
#include <gtest/gtest.h>

#include <ostream>

#include "readers/ExtraReaderTest.h"
#include "readers/SgiGraphic.h"

namespace colvarin::test {
namespace {

struct ToolCase {
  const char* Name;
  const char* Make;  // shell words writing t.sgi from src.ppm (or src.pam with alpha)
  int ZSize, BytesPerChannel, Storage;
  TPixelFormat Format;
};

void PrintTo(const ToolCase& Case, std::ostream* Out) { *Out << Case.Name; }

class SgiToolTest : public testing::TestWithParam<ToolCase> {};

// ImageMagick's 16-bit decode, high bytes kept, is the reference: exact for 8-bit files
// and the same reduction the reader makes for 16-bit ones.
TEST_P(SgiToolTest, ReadsWhatTheToolWrote) {
  const ToolCase& c = GetParam();
  COLVARIN_NEED_ORACLES("convert", "pnmtosgi", "pamdepth", kPillow);
  TempDir dir;
  Bytes source = Text("P6\n13 7\n255\n");
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x)
      source.insert(source.end(), {uint8_t(x * 37 + y * 11), uint8_t(x * 5 + y * 53), uint8_t(x * y * 7 + 90)});
  WriteBytes(dir.File("src.ppm"), source);
  ASSERT_TRUE(Tool("cd '" + dir.Path().string() + "' && " + c.Make)) << c.Make;
  const Bytes file = ReadBytes(dir.File("t.sgi"));
  ASSERT_GT(file.size(), 512u);
  ASSERT_EQ(file[2], c.Storage) << "storage the tool chose";
  ASSERT_EQ(file[3], c.BytesPerChannel);
  ASSERT_EQ(file[11], c.ZSize);
  ASSERT_TRUE(Tool("convert '" + dir.File("t.sgi") + "' -endian MSB -depth 16 rgba:'" + dir.File("ref.rgba") + "'"));
  Bytes expected;
  const Bytes wide = ReadBytes(dir.File("ref.rgba"));
  for (size_t i = 0; i < wide.size(); i += 2) expected.push_back(wide[i]);

  const auto picture = LoadAs<TSGIGraphic>(file);
  EXPECT_EQ(picture->PixelFormat(), c.Format);
  ASSERT_EQ(picture->Width(), 13);
  ASSERT_EQ(picture->Height(), 7);
  EXPECT_EQ(RgbOf(*picture), Channels(expected, 4, {0, 1, 2}));
  if (c.Format == pf32bit) {
    Bytes alpha;
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 13; ++x) alpha.push_back(picture->ScanLine(y)[4 * x + 3]);
    EXPECT_EQ(alpha, Channels(expected, 4, {3}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tools, SgiToolTest,
    testing::Values(
        ToolCase{"MagickRunLength", "convert src.ppm -compress RLE sgi:t.sgi", 3, 1, 1, pf24bit},
        ToolCase{"MagickVerbatim", "convert src.ppm -compress none sgi:t.sgi", 3, 1, 0, pf24bit},
        ToolCase{"MagickVerbatim16", "convert src.ppm -depth 16 sgi:t.sgi", 3, 2, 0, pf24bit},
        ToolCase{"MagickGrey", "convert src.ppm -colorspace gray -compress RLE sgi:t.sgi", 1, 1, 1, pf8bit},
        ToolCase{"MagickAlpha", "convert src.ppm -alpha set -channel A -fx 'i/w' +channel -compress RLE sgi:t.sgi", 4, 1,
                 1, pf32bit},
        ToolCase{"NetpbmRunLength", "pnmtosgi -rle src.ppm > t.sgi", 3, 1, 1, pf24bit},
        ToolCase{"NetpbmVerbatim", "pnmtosgi -verbatim src.ppm > t.sgi", 3, 1, 0, pf24bit},
        ToolCase{"NetpbmRunLength16", "pamdepth 65535 src.ppm | pnmtosgi -rle > t.sgi", 3, 2, 1, pf24bit},
        ToolCase{"NetpbmVerbatim16", "pamdepth 65535 src.ppm | pnmtosgi -verbatim > t.sgi", 3, 2, 0, pf24bit},
        ToolCase{"NetpbmGrey16RunLength", "ppmtopgm src.ppm | pamdepth 65535 | pnmtosgi -rle > t.sgi", 1, 2, 1, pf8bit},
        ToolCase{"PillowVerbatim",
                 "/usr/bin/python3 -c \"from PIL import Image; Image.open('src.ppm').save('t.sgi', format='SGI')\"", 3,
                 1, 0, pf24bit}),
    CaseName());

struct SgiLayout {
  uint8_t Storage = 0, BytesPerChannel = 1;
  uint16_t Magic = 474, XSize = 1, YSize = 1, ZSize = 1;
};

Bytes SgiFile(const SgiLayout& L, const Bytes& AfterHeader) {
  Bytes f;
  PutBE16(f, L.Magic);
  f.insert(f.end(), {L.Storage, L.BytesPerChannel});
  PutBE16(f, 3);  // dimension
  PutBE16(f, L.XSize);
  PutBE16(f, L.YSize);
  PutBE16(f, L.ZSize);
  f.resize(512, 0);  // minimum, maximum, name, colour map: not read
  Append(f, AfterHeader);
  return f;
}

// Offset and length tables for rows that follow them back to back.
Bytes RunLengthBody(const std::vector<Bytes>& Rows) {
  Bytes offsets, lengths, data;
  uint32_t at = 512 + 8 * static_cast<uint32_t>(Rows.size());
  for (const Bytes& r : Rows) {
    PutBE32(offsets, at);
    PutBE32(lengths, static_cast<uint32_t>(r.size()));
    Append(data, r);
    at += static_cast<uint32_t>(r.size());
  }
  Append(offsets, lengths);
  Append(offsets, data);
  return offsets;
}

TEST(SgiTest, GreyRowsAreStoredFromTheBottom) {
  const auto picture = LoadAs<TSGIGraphic>(SgiFile({.XSize = 2, .YSize = 2}, {1, 2, 3, 4}));
  EXPECT_EQ(picture->PixelFormat(), pf8bit);
  EXPECT_EQ(RgbOf(*picture), (Bytes{3, 3, 3, 4, 4, 4, 1, 1, 1, 2, 2, 2}));
}

TEST(SgiTest, TwoChannelsGiveTheFirstAsGrey) {
  const auto picture = LoadAs<TSGIGraphic>(SgiFile({.XSize = 2, .ZSize = 2}, {10, 20, 200, 250}));
  EXPECT_EQ(RgbOf(*picture), (Bytes{10, 10, 10, 20, 20, 20}));
}

TEST(SgiTest, SixteenBitRunsKeepTheHighByte) {
  // Run word 0x0005, then the sample 0x1234; a literal of one word; the end word.
  const Bytes row = {0x00, 0x05, 0x12, 0x34, 0x00, 0x81, 0xAB, 0xCD, 0x00, 0x00};
  const auto picture =
      LoadAs<TSGIGraphic>(SgiFile({.Storage = 1, .BytesPerChannel = 2, .XSize = 6}, RunLengthBody({row})));
  EXPECT_EQ(Bytes(picture->ScanLine(0), picture->ScanLine(0) + 6), (Bytes{0x12, 0x12, 0x12, 0x12, 0x12, 0xAB}));
}

TEST(SgiTest, Refuses) {
  const char* const invalid = "Exception: Not a valid sgi, bw or rgb(a) image.";
  const char* const readError = "EReadError: Erreur de lecture du flux";
  Bytes farOffset = SgiFile({.Storage = 1, .XSize = 2}, RunLengthBody({{0x82, 1, 2, 0}}));
  farOffset[515] = 0xF0;  // the row's offset, far past the end
  const struct {
    const char* Name;
    Bytes File;
    const char* Error;
  } cases[] = {
      {"magic", SgiFile({.Magic = 475}, {1}), invalid},
      // An empty picture decodes nothing (the sanitizers watch the rows it has not got).
      {"no columns", SgiFile({.XSize = 0, .YSize = 2, .ZSize = 3}, {}), "no error"},
      {"z size 0", SgiFile({.ZSize = 0}, {1}), invalid},
      {"three bytes a channel", SgiFile({.BytesPerChannel = 3}, {1, 2, 3}), invalid},
      {"header cut", Bytes{0x01, 0xDA, 0, 1}, readError},
      // A row claiming more bytes than any row of this width can take.
      {"row longer than its buffer", SgiFile({.Storage = 1, .XSize = 2}, RunLengthBody({Bytes(7, 0x81)})), invalid},
      {"row offset past the end", farOffset, readError},
      {"tables cut", Cut(SgiFile({.Storage = 1, .XSize = 2}, RunLengthBody({{0x82, 1, 2, 0}})), 6), readError},
      {"verbatim rows cut", SgiFile({.XSize = 2, .YSize = 2, .ZSize = 3}, Bytes(11, 0)), readError},
      // Sizes weighed against the file before the pixels are allocated.
      {"large verbatim picture in a tiny file", SgiFile({.XSize = 30000, .YSize = 30000}, {1}), readError},
      {"large run-length picture in a tiny file",
       SgiFile({.Storage = 1, .XSize = 60000, .YSize = 2}, RunLengthBody({{0x7F, 1, 0}, {0x7F, 1, 0}})), readError},
  };
  for (const auto& c : cases) EXPECT_EQ(LoadError<TSGIGraphic>(c.File), c.Error) << c.Name;
}

}  // namespace
}  // namespace colvarin::test
