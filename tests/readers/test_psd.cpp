// The Photoshop reader on files ImageMagick writes in its modes (decoded by Pillow, or by
// ImageMagick itself where Pillow cannot), and on hand-made files for the modes no tool
// here writes (Lab, duotone) and for damaged headers.
#include <gtest/gtest.h>

#include <ostream>

#include "readers/ExtraReaderTest.h"
#include "readers/PsdGraphic.h"

namespace colvarin::test {
namespace {

struct PsdLayout {
  unsigned Channels = 3;
  uint32_t Height = 1, Width = 1;
  unsigned Depth = 8, Mode = 3;
  Bytes ModeData = {};
  unsigned Compression = 0;
};

// Header, colour mode data, empty resources and layers, compression, then Payload
// (the byte counts and rows, or the raw planes).
Bytes PsdFile(const PsdLayout& L, const Bytes& Payload) {
  Bytes f = Text("8BPS");
  PutBE16(f, 1);                 // version
  f.resize(f.size() + 6, 0);     // reserved
  PutBE16(f, L.Channels);
  PutBE32(f, L.Height);
  PutBE32(f, L.Width);
  PutBE16(f, L.Depth);
  PutBE16(f, L.Mode);
  PutBE32(f, static_cast<uint32_t>(L.ModeData.size()));
  Append(f, L.ModeData);
  PutBE32(f, 0);            // image resources
  PutBE32(f, 0);            // layer and mask information
  PutBE16(f, L.Compression);
  Append(f, Payload);
  return f;
}

// The 13 x 7 pattern as a PPM for ImageMagick to start from.
void WriteSource(const std::string& File) {
  Bytes data = Text("P6\n13 7\n255\n");
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x)
      data.insert(data.end(), {uint8_t(x * 37 + y * 11), uint8_t(x * 5 + y * 53), uint8_t(x * y * 7 + 90)});
  WriteBytes(File, data);
}

enum class Reference { Pillow, MagickHighBytes, Source };

struct ToolCase {
  const char* Name;
  const char* Options;  // ImageMagick's, writing the PSD
  unsigned Mode, Depth, Compression;
  TPixelFormat Format;
  Reference Against;
};

void PrintTo(const ToolCase& Case, std::ostream* Out) { *Out << Case.Name; }

class PsdToolTest : public testing::TestWithParam<ToolCase> {};

// Exact against Pillow for 8-bit files, and against ImageMagick's 16-bit decode (high
// bytes) for 16-bit ones, which Pillow does not read, and for bitmap mode, whose bits
// Pillow takes the other way round from Photoshop (1 is black). CMYK is converted with the reader's
// fixed formula, which undoes ImageMagick's own RGB to CMYK separation up to rounding:
// those files are compared with the source colours within 2.
TEST_P(PsdToolTest, ReadsWhatImageMagickWrote) {
  const ToolCase& c = GetParam();
  COLVARIN_NEED_ORACLES("convert", kPillow);
  TempDir dir;
  WriteSource(dir.File("src.ppm"));
  const std::string psd = dir.File("t.psd");
  ASSERT_TRUE(Tool("convert '" + dir.File("src.ppm") + "' " + c.Options + " psd:'" + psd + "'"));
  const Bytes file = ReadBytes(psd);
  ASSERT_GT(file.size(), 26u);
  ASSERT_EQ(file[25], c.Mode) << "the colour mode ImageMagick wrote";
  ASSERT_EQ(file[23], c.Depth);

  Bytes expected;
  if (c.Against == Reference::Pillow) {
    ASSERT_TRUE(PillowRgb(psd, dir.File("ref.rgb")));
    expected = ReadBytes(dir.File("ref.rgb"));
  } else if (c.Against == Reference::MagickHighBytes) {
    ASSERT_TRUE(Tool("convert '" + psd + "[0]' -endian MSB -depth 16 rgb:'" + dir.File("ref.rgb") + "'"));
    const Bytes wide = ReadBytes(dir.File("ref.rgb"));
    for (size_t i = 0; i < wide.size(); i += 2) expected.push_back(wide[i]);
  } else {
    const Bytes source = ReadBytes(dir.File("src.ppm"));
    expected.assign(source.end() - 13 * 7 * 3, source.end());
  }

  const auto picture = LoadAs<TPSDGraphic>(file);
  EXPECT_EQ(picture->PixelFormat(), c.Format);
  ASSERT_EQ(picture->Width(), 13);
  ASSERT_EQ(picture->Height(), 7);
  if (c.Against == Reference::Source)
    EXPECT_LE(MaxDifference(RgbOf(*picture), expected), 2);
  else
    EXPECT_EQ(RgbOf(*picture), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PsdToolTest,
    testing::Values(ToolCase{"RgbRaw", "-compress none", 3, 8, 0, pf24bit, Reference::Pillow},
                    ToolCase{"RgbPackBits", "-compress RLE", 3, 8, 1, pf24bit, Reference::Pillow},
                    ToolCase{"RgbWithAlphaChannel", "-alpha set -channel A -evaluate set 50% +channel", 3, 8, 1,
                             pf24bit, Reference::Pillow},
                    ToolCase{"Rgb16Raw", "-depth 16 -compress none", 3, 16, 0, pf24bit, Reference::MagickHighBytes},
                    ToolCase{"Rgb16PackBits", "-depth 16 -compress RLE", 3, 16, 1, pf24bit, Reference::MagickHighBytes},
                    ToolCase{"GreyPackBits", "-colorspace gray", 1, 8, 1, pf8bit, Reference::Pillow},
                    ToolCase{"GreyRaw", "-colorspace gray -compress none", 1, 8, 0, pf8bit, Reference::Pillow},
                    ToolCase{"Grey16", "-colorspace gray -depth 16", 1, 16, 1, pf8bit, Reference::MagickHighBytes},
                    ToolCase{"IndexedPackBits", "-type palette", 2, 8, 1, pf8bit, Reference::Pillow},
                    ToolCase{"IndexedRaw", "-type palette -compress none", 2, 8, 0, pf8bit, Reference::Pillow},
                    ToolCase{"BitmapPackBits", "-monochrome -depth 1", 0, 1, 1, pf1bit, Reference::MagickHighBytes},
                    ToolCase{"Cmyk", "-colorspace cmyk", 4, 8, 1, pf24bit, Reference::Source},
                    ToolCase{"Cmyk16", "-colorspace cmyk -depth 16", 4, 16, 1, pf24bit, Reference::Source}),
    CaseName());

// PackBits rows: a repeat packet (1 - n copies) then a literal one (n + 1 bytes).
Bytes PackedRgbRows() {
  Bytes f;
  for (int i = 0; i < 3; ++i) PutBE16(f, 4);  // byte counts: one row a channel
  Append(f, {0xFF, 10, 0x80, 0x80});           // red: 10 10, then two no-op bytes
  Append(f, {0x01, 30, 40, 0x80});             // green: 30 40
  Append(f, {0xFE, 50, 0x80, 0x80});           // blue: 50 50 50, the third past the picture's end
  return f;
}

TEST(PsdTest, RawAndPackBitsGiveTheSameBitmap) {
  const auto packed = LoadAs<TPSDGraphic>(PsdFile({.Channels = 3, .Width = 2, .Compression = 1}, PackedRgbRows()));
  const auto raw = LoadAs<TPSDGraphic>(PsdFile({.Channels = 3, .Width = 2}, {10, 10, 30, 40, 50, 50}));
  EXPECT_EQ(RgbOf(*packed), (Bytes{10, 30, 50, 10, 40, 50}));
  EXPECT_EQ(RgbOf(*raw), RgbOf(*packed));
}

struct HandCase {
  const char* Name;
  PsdLayout Layout;
  Bytes Payload;
  TPixelFormat Format;
  Bytes Rgb;
};

void PrintTo(const HandCase& Case, std::ostream* Out) { *Out << Case.Name; }

class PsdHandTest : public testing::TestWithParam<HandCase> {};

TEST_P(PsdHandTest, Reads) {
  const HandCase& c = GetParam();
  const auto picture = LoadAs<TPSDGraphic>(PsdFile(c.Layout, c.Payload));
  EXPECT_EQ(picture->PixelFormat(), c.Format);
  EXPECT_EQ(RgbOf(*picture), c.Rgb);
}

// Red k, green 255 - k, blue 7, as far as Length reaches; 0xAB after the table.
Bytes IndexedTable(size_t Length) {
  Bytes t(Length, 0xAB);
  for (size_t k = 0; k < 256; ++k) {
    if (k < Length) t[k] = uint8_t(k);
    if (256 + k < Length) t[256 + k] = uint8_t(255 - k);
    if (512 + k < Length) t[512 + k] = 7;
  }
  return t;
}

INSTANTIATE_TEST_SUITE_P(
    Hand, PsdHandTest,
    testing::Values(
        // No ink at all, 255 in the file, reads white.
        HandCase{"CmykAll255IsWhite", {.Channels = 4, .Width = 2, .Mode = 4}, Bytes(8, 255), pf24bit,
                 {255, 255, 255, 255, 255, 255}},
        HandCase{"CmykFullBlackInk", {.Channels = 4, .Mode = 4}, {255, 255, 255, 0}, pf24bit, {0, 0, 0}},
        // Lab: L 255, 0 and 128 with neutral a*, b* (stored + 128); then a* + 72 at L 128.
        HandCase{"Lab",
                 {.Channels = 3, .Width = 4, .Mode = 9},
                 {255, 0, 128, 128, /*a*/ 128, 128, 128, 200, /*b*/ 128, 128, 128, 128},
                 pf24bit,
                 {255, 255, 255, 0, 0, 0, 47, 47, 47, 184, 4, 52}},
        HandCase{"Lab16HighBytes",
                 {.Channels = 3, .Width = 1, .Depth = 16, .Mode = 9},
                 {128, 0xFF, 200, 0x00, 128, 0x77},
                 pf24bit,
                 {184, 4, 52}},
        // Duotone: its colour mode data (the inks) is skipped and the grey ramp used.
        HandCase{"DuotoneIsGrey", {.Channels = 1, .Width = 3, .Mode = 8, .ModeData = Bytes(40, 0x55)}, {0, 100, 255},
                 pf8bit, {0, 0, 0, 100, 100, 100, 255, 255, 255}},
        // Colour mode data longer than a table: its first 768 bytes are the table.
        HandCase{"IndexedTableFollowedByMore", {.Channels = 1, .Width = 2, .Mode = 2, .ModeData = IndexedTable(800)},
                 {3, 250}, pf8bit, {3, 252, 7, 250, 5, 7}},
        HandCase{"IndexedShortTable", {.Channels = 1, .Width = 2, .Mode = 2, .ModeData = IndexedTable(600)},
                 {3, 100}, pf8bit, {3, 252, 7, 100, 155, 0}},
        // Bitmap mode: 1 is black; rows take whole bytes.
        HandCase{"BitmapRaw", {.Channels = 1, .Height = 2, .Width = 3, .Depth = 1, .Mode = 0}, {0xA0, 0x40}, pf1bit,
                 {0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255}},
        // Extra channels after the colour planes are not read.
        HandCase{"GreyWithAlphaChannel", {.Channels = 2, .Width = 2, .Mode = 1}, {9, 99, 1, 2}, pf8bit,
                 {9, 9, 9, 99, 99, 99}}),
    CaseName());

TEST(PsdTest, ColourModesOutsideTheListGiveAnUndecodedPictureOfTheSize) {
  const auto picture = LoadAs<TPSDGraphic>(PsdFile({.Channels = 2, .Height = 3, .Width = 4, .Mode = 7}, Bytes(24, 1)));
  EXPECT_EQ(picture->Width(), 4);
  EXPECT_EQ(picture->Height(), 3);
}

struct FailureCase {
  const char* Name;
  Bytes File;
  const char* Error;
};

void PrintTo(const FailureCase& Case, std::ostream* Out) { *Out << Case.Name; }

class PsdFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(PsdFailureTest, Refuses) { EXPECT_EQ(LoadError<TPSDGraphic>(GetParam().File), GetParam().Error); }

const char* const kInvalid = "Exception: Not a valid psd file.";
const char* const kReadError = "EReadError: Erreur de lecture du flux";

Bytes ModeDataPastTheEnd() {
  Bytes f = PsdFile({.Channels = 1, .Mode = 1}, {});
  f.resize(26);
  PutBE32(f, 1000);
  return f;
}

Bytes WrongSignature() {
  Bytes f = PsdFile({}, {1, 2, 3});
  f[3] = 'Q';
  return f;
}

INSTANTIATE_TEST_SUITE_P(
    Broken, PsdFailureTest,
    testing::Values(
        FailureCase{"Signature", WrongSignature(), kInvalid},
        // An empty picture decodes nothing (the sanitizers watch the rows it has not got).
        FailureCase{"NoColumns", PsdFile({.Channels = 3, .Height = 2, .Width = 0}, {}), "no error"},
        FailureCase{"HeaderCut", Bytes{'8', 'B', 'P', 'S', 0, 1}, kReadError},
        // Channels and depths the colour mode cannot hold.
        FailureCase{"RgbWithTwoChannels", PsdFile({.Channels = 2}, Bytes(2, 0)), kInvalid},
        FailureCase{"CmykWithThreeChannels", PsdFile({.Channels = 3, .Mode = 4}, Bytes(3, 0)), kInvalid},
        FailureCase{"NoChannels", PsdFile({.Channels = 0, .Mode = 1}, Bytes(1, 0)), kInvalid},
        FailureCase{"BitmapOfEightBits", PsdFile({.Channels = 1, .Mode = 0}, Bytes(1, 0)), kInvalid},
        FailureCase{"IndexedOfSixteenBits", PsdFile({.Channels = 1, .Depth = 16, .Mode = 2, .ModeData = Bytes(768)},
                                                    Bytes(2, 0)),
                    kInvalid},
        FailureCase{"GreyOfFourBits", PsdFile({.Channels = 1, .Depth = 4, .Mode = 1}, Bytes(1, 0)), kInvalid},
        FailureCase{"RgbOf32Bits", PsdFile({.Channels = 3, .Depth = 32}, Bytes(12, 0)), kInvalid},
        FailureCase{"RawPlanesCut", PsdFile({.Channels = 3, .Width = 2}, Bytes(5, 0)), kReadError},
        FailureCase{"ByteCountsCut", PsdFile({.Channels = 3, .Height = 2, .Compression = 1}, Bytes(11, 0)), kReadError},
        FailureCase{"PackedRowsCut", PsdFile({.Channels = 1, .Mode = 1, .Compression = 1}, {0, 9, 0x05, 1, 2}), kReadError},
        FailureCase{"ModeDataPastTheEnd", ModeDataPastTheEnd(), kReadError},
        // Sizes weighed against the file before the pixels are allocated.
        FailureCase{"LargeRawPictureInATinyFile", PsdFile({.Height = 10000, .Width = 10000}, Bytes(9, 0)), kReadError},
        FailureCase{"LargePackedPictureInATinyFile",
                    PsdFile({.Channels = 1, .Height = 2, .Width = 30000, .Mode = 1, .Compression = 1}, {0, 2, 0, 2, 0x81, 1, 0x81, 1}),
                    kReadError},
        FailureCase{"UndecodedModeLargerThanItsFile", PsdFile({.Channels = 1, .Height = 10000, .Width = 10000, .Mode = 7}, Bytes(9, 0)),
                    kReadError},
        FailureCase{"PastTheBitmapCap", PsdFile({.Height = 30000, .Width = 30000}, Bytes(9, 0)),
                    "EOutOfMemory: Image trop grande (30000 x 30000)"}),
    CaseName());

}  // namespace
}  // namespace colvarin::test
