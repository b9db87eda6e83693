// The extra readers' PCX class (pcc, scr) on files Pillow and ImageMagick write, decoded
// by Pillow, and on hand-made files for the layouts no tool here writes (raw rows, four
// bit planes, the system palette), the run-length corner cases and hostile headers.
#include <gtest/gtest.h>

#include <ostream>

#include "readers/ExtraReaderTest.h"
#include "readers/PcxGraphic.h"

namespace colvarin::test {
namespace {

// Tests TPCXGraphic as a reader in three parameterised groups. In the first, a shell command from
// ToolCase makes t.pcc in a temporary folder, and Pillow's decode of that file is the reference.
// In the second, PcxFile builds a header and rows in memory and the expected colours are written
// out by hand. The third compares the error text of refused files. Each group gets its test names
// from the Name field through CaseName.
struct ToolCase {
  const char* Name;
  std::string Make;  // turns src.ppm or nothing into t.pcc, in the test folder
  TPixelFormat Format;
};

// GoogleTest finds PrintTo through the argument's namespace, so it has to be declared in the same
// one as ToolCase.
void PrintTo(const ToolCase& Case, std::ostream* Out) { *Out << Case.Name; }

class PcxGraphicToolTest : public testing::TestWithParam<ToolCase> {};

// The 13 x 7 size must match the test's assertions, and t.pcc is a relative name because the
// command runs after a cd into the test folder.
std::string PillowPattern(const char* Mode) {
  return "/usr/bin/python3 '" + std::string(COLVARIN_FIXTURES) + "/../readers/oracle.py' pcx " + Mode + " 13 7 t.pcc";
}

TEST_P(PcxGraphicToolTest, ReadsWhatTheToolWroteAsPillowDoes) {
  const ToolCase& c = GetParam();
  COLVARIN_NEED_ORACLES("convert", kPillow);
  TempDir dir;
  Bytes source = Text("P6\n13 7\n255\n");
  // The casts wrap at 256, which makes red and green jump: pixel 7 has red 259 - 256 = 3. Blue
  // falls evenly from 200 to 110.
  for (int i = 0; i < 13 * 7; ++i) source.insert(source.end(), {uint8_t(i * 37), uint8_t(i * 11 + 5), uint8_t(200 - i)});
  WriteBytes(dir.File("src.ppm"), source);
  ASSERT_TRUE(Tool("cd '" + dir.Path().string() + "' && " + c.Make)) << c.Make;
  // Pillow is the reference for ImageMagick's files too, so each case is judged by the same
  // decoder.
  ASSERT_TRUE(PillowRgb(dir.File("t.pcc"), dir.File("ref.rgb")));
  const auto picture = LoadAs<TPCXGraphic>(ReadBytes(dir.File("t.pcc")));
  EXPECT_EQ(picture->PixelFormat(), c.Format);
  ASSERT_EQ(picture->Width(), 13);
  ASSERT_EQ(picture->Height(), 7);
  EXPECT_EQ(RgbOf(*picture), ReadBytes(dir.File("ref.rgb")));
}

INSTANTIATE_TEST_SUITE_P(
    Tools, PcxGraphicToolTest,
    testing::Values(ToolCase{"PillowBitmap", PillowPattern("1"), pf1bit},
                    ToolCase{"PillowGrey", PillowPattern("L"), pf8bit},
                    ToolCase{"PillowPalette", PillowPattern("P"), pf8bit},
                    ToolCase{"PillowRgb", PillowPattern("RGB"), pf24bit},
                    ToolCase{"MagickRgb", "convert src.ppm pcx:t.pcc", pf24bit},
                    ToolCase{"MagickPalette", "convert src.ppm -colors 8 -type palette pcx:t.pcc", pf8bit}),
    CaseName());

// XMax and YMax are inclusive, so the defaults describe a single pixel, stored raw in one byte.
struct PcxLayout {
  uint8_t Manufacturer = 10, Version = 5, Encoding = 0, BitsPerPixel = 8;
  uint16_t XMin = 0, YMin = 0, XMax = 0, YMax = 0;
  Bytes ColorMap = {};  // up to 48 bytes
  uint8_t NPlanes = 1;
  uint16_t BytesPerLine = 1, PaletteInfo = 1;
};

// The fields are appended in file order, so each must keep its size: 4 bytes, six words, the
// 48-byte map, then the reserved byte at 64 and the planes at 65.
Bytes PcxFile(const PcxLayout& L, const Bytes& Data) {
  Bytes f = {L.Manufacturer, L.Version, L.Encoding, L.BitsPerPixel};
  for (uint16_t v : {L.XMin, L.YMin, L.XMax, L.YMax, uint16_t(72), uint16_t(72)}) PutLE16(f, v);
  Bytes map = L.ColorMap;
  // A shorter map is filled with zeros; the fixed size keeps the fields after it in place.
  map.resize(48, 0);
  Append(f, map);                // 16-colour map
  f.insert(f.end(), {0, L.NPlanes});  // reserved, planes
  PutLE16(f, L.BytesPerLine);
  PutLE16(f, L.PaletteInfo);
  f.resize(128, 0);              // filler
  Append(f, Data);
  return f;
}

// 769 bytes: the marker 12 and colours (k, 255 - k, 9).
Bytes PaletteBlock() {
  Bytes b = {12};
  for (int k = 0; k < 256; ++k) b.insert(b.end(), {uint8_t(k), uint8_t(255 - k), 9});
  return b;
}

// Rgb holds three bytes per pixel, row after row. Width and height are not checked separately; a
// wrong pixel count shows as a different length.
struct HandCase {
  const char* Name;
  PcxLayout Layout;
  Bytes Data;
  TPixelFormat Format;
  Bytes Rgb;
};

void PrintTo(const HandCase& Case, std::ostream* Out) { *Out << Case.Name; }

class PcxGraphicHandTest : public testing::TestWithParam<HandCase> {};

TEST_P(PcxGraphicHandTest, Reads) {
  const HandCase& c = GetParam();
  const auto picture = LoadAs<TPCXGraphic>(PcxFile(c.Layout, c.Data));
  EXPECT_EQ(picture->PixelFormat(), c.Format);
  EXPECT_EQ(RgbOf(*picture), c.Rgb);
}

// Joins two byte strings in one expression, as the case table needs; Data is a copy, so the
// argument is not changed.
Bytes With(Bytes Data, const Bytes& More) {
  Append(Data, More);
  return Data;
}

INSTANTIATE_TEST_SUITE_P(
    Hand, PcxGraphicHandTest,
    testing::Values(
        // Encoding 0: the rows as they are, BytesPerLine apart.
        HandCase{"RawEightBits", {.XMax = 1, .YMax = 1, .BytesPerLine = 3, .PaletteInfo = 2}, {10, 20, 99, 30, 40, 99},
                 pf8bit, {10, 10, 10, 20, 20, 20, 30, 30, 30, 40, 40, 40}},
        // 0xC0 is a run of length 0 that takes the next byte with it.
        HandCase{"RunOfLengthZero", {.Encoding = 1, .XMax = 2, .BytesPerLine = 3, .PaletteInfo = 2},
                 {0xC0, 77, 0xC2, 5, 6}, pf8bit, {5, 5, 5, 5, 5, 5, 6, 6, 6}},
        HandCase{"PaletteBlockAtTheEnd", {.Encoding = 1, .XMax = 1, .BytesPerLine = 2}, With({0xC2, 200}, PaletteBlock()),
                 pf8bit, {200, 55, 9, 200, 55, 9}},
        HandCase{"VersionThreeTakesTheSystemColours", {.Version = 3, .XMax = 1, .BytesPerLine = 2}, {1, 9}, pf8bit,
                 {128, 0, 0, 255, 0, 0}},
        // Without a palette block no byte of the rows is taken for one.
        HandCase{"NoPaletteBlockKeepsTheLastRows", {.XMax = 799, .BytesPerLine = 800}, Bytes(800, 3), pf8bit,
                 Bytes(2400, 3)},
        HandCase{"OneBitBlackThenWhite", {.BitsPerPixel = 1, .XMax = 9, .BytesPerLine = 2}, {0x80, 0x40}, pf1bit,
                 {255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255}},
        // Four bit planes: plane p gives bit p of the index, here with the header's map.
        HandCase{"FourPlanes",
                 {.BitsPerPixel = 1, .XMax = 1, .ColorMap = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6,
                                                             7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 11, 12, 12, 12,
                                                             13, 13, 13, 14, 14, 14, 15, 15, 15},
                  .NPlanes = 4},
                 {0x80, 0x40, 0x00, 0xC0}, pf4bit, {9, 9, 9, 10, 10, 10}},
        // Version 3 has no usable map at any depth above one bit: four planes of one bit take the system colours.
        HandCase{"VersionThreeFourPlanesTakeTheSystemColours",
                 {.Version = 3, .BitsPerPixel = 1, .XMax = 1, .ColorMap = Bytes(48, 7), .NPlanes = 4},
                 {0x80, 0x40, 0x00, 0xC0}, pf4bit, {255, 0, 0, 0, 255, 0}},
        HandCase{"FourPlanesGreyRamp", {.BitsPerPixel = 1, .NPlanes = 4, .PaletteInfo = 2}, {0x80, 0x80, 0x80, 0x80},
                 pf4bit, {240, 240, 240}},
        HandCase{"ThreePlanes", {.XMax = 1, .NPlanes = 3, .BytesPerLine = 2}, {1, 2, 3, 4, 5, 6}, pf24bit,
                 {1, 3, 5, 2, 4, 6}}),
    CaseName());

// Error is the class name, a colon and the message, or "no error" for a file that must load.
struct FailureCase {
  const char* Name;
  Bytes File;
  const char* Error;
};

void PrintTo(const FailureCase& Case, std::ostream* Out) { *Out << Case.Name; }

class PcxGraphicFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(PcxGraphicFailureTest, Refuses) { EXPECT_EQ(LoadError<TPCXGraphic>(GetParam().File), GetParam().Error); }

const char* const kNotPcx = "Exception: Not a PCX or SCR file.";
const char* const kReadError = "EReadError: Erreur de lecture du flux";

// BytesPerLine 9 is too short for the ten pixels of XMax 9, and one byte is too short for nine
// one-bit pixels. RawRowsCut needs 2 x 2 = 4 bytes and has 3. The huge picture asks for 60001 x
// 10001 bytes, while its one run yields 63. XMax one below XMin is refused here, whereas TPCXImage
// reads it as an empty picture. HeaderCut starts with a valid 10, so what fails is the missing
// rest of the header.
INSTANTIATE_TEST_SUITE_P(
    Broken, PcxGraphicFailureTest,
    testing::Values(
        FailureCase{"FirstByte", PcxFile({.Manufacturer = 11}, {1}), kNotPcx},
        FailureCase{"SccFirstByteReads", PcxFile({.Manufacturer = 205, .PaletteInfo = 2}, {1}), "no error"},
        FailureCase{"FourBitsOnePlane", PcxFile({.BitsPerPixel = 4}, {1}), "Exception: PCX: wrong pixel format"},
        FailureCase{"EightBitsTwoPlanes", PcxFile({.NPlanes = 2}, {1, 1}), "Exception: PCX: wrong pixel format"},
        FailureCase{"HeaderCut", Bytes(100, 10), kReadError},
        // The header's sizes against each other and against the data, before any copy.
        FailureCase{"XMaxBelowXMin", PcxFile({.XMin = 5, .XMax = 4}, {1}), kNotPcx},
        FailureCase{"YMaxBelowYMin", PcxFile({.YMin = 1, .YMax = 0}, {1}), kNotPcx},
        FailureCase{"BytesPerLineShorterThanARow", PcxFile({.XMax = 9, .BytesPerLine = 9}, Bytes(10, 0)), kNotPcx},
        FailureCase{"OneBitBytesPerLineShort", PcxFile({.BitsPerPixel = 1, .XMax = 8, .BytesPerLine = 1}, {1, 1}), kNotPcx},
        FailureCase{"RawRowsCut", PcxFile({.XMax = 1, .YMax = 1, .BytesPerLine = 2}, {1, 2, 3}), kReadError},
        FailureCase{"HugeRunLengthPictureInATinyFile",
                    PcxFile({.Encoding = 1, .XMax = 60000, .YMax = 10000, .BytesPerLine = 60001}, {0xFF, 1}), kReadError}),
    CaseName());

}  // namespace
}  // namespace colvarin::test
