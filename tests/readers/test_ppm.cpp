// The portable map reader on files netpbm, ImageMagick and Pillow write (plain and raw,
// several maximum values), hand-made headers, and broken or hostile files.
#include <gtest/gtest.h>

#include <ostream>

#include "readers/ExtraReaderTest.h"
#include "readers/PpmGraphic.h"

namespace colvarin::test {
namespace {

// A 13 x 7 colour pattern as a raw PPM: odd widths leave partial bytes in bitmap rows.
void WriteSource(const std::string& File) {
  std::string head = "P6\n13 7\n255\n";
  Bytes data(head.begin(), head.end());
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x)
      data.insert(data.end(), {uint8_t(x * 37 + y * 11), uint8_t(x * 5 + y * 53), uint8_t(x * y * 7 + 90)});
  WriteBytes(File, data);
}

struct ToolCase {
  const char* Name;
  const char* Make;  // shell words turning src.ppm into the tested file
  const char* Extension;
  TPixelFormat Format;
};

void PrintTo(const ToolCase& Case, std::ostream* Out) { *Out << Case.Name; }

class PpmToolTest : public testing::TestWithParam<ToolCase> {};

// netpbm's pamdepth brings every file to maximum 255 (rounding to nearest): the reference.
TEST_P(PpmToolTest, ReadsWhatTheToolWrote) {
  const ToolCase& c = GetParam();
  COLVARIN_NEED_ORACLES("pamdepth", "pnmtoplainpnm", "convert", kPillow);
  TempDir dir;
  WriteSource(dir.File("src.ppm"));
  const std::string file = dir.File(std::string("t.") + c.Extension);
  ASSERT_TRUE(Tool("cd '" + dir.Path().string() + "' && " + c.Make + " > '" + file + "'")) << c.Make;
  ASSERT_TRUE(Tool("pamdepth 255 < '" + file + "' | pnmtopnm > '" + dir.File("ref.pnm") + "'"));
  const RgbImage ref = ReadPnm(dir.File("ref.pnm"));

  const auto picture = LoadAs<TPPMGraphic>(ReadBytes(file));
  EXPECT_EQ(picture->PixelFormat(), c.Format);
  ASSERT_EQ(picture->Width(), 13);
  ASSERT_EQ(picture->Height(), 7);
  EXPECT_EQ(RgbOf(*picture), ref.Rgb);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, PpmToolTest,
    testing::Values(
        ToolCase{"PpmRaw255", "pamtopnm src.ppm", "ppm", pf24bit},
        ToolCase{"PpmPlain255", "pnmtoplainpnm src.ppm", "ppm", pf24bit},
        ToolCase{"PpmRaw15", "pamdepth 15 src.ppm", "ppm", pf24bit},
        ToolCase{"PpmPlain1000", "pamdepth 1000 src.ppm | pnmtoplainpnm", "ppm", pf24bit},
        ToolCase{"PpmRaw65535", "pamdepth 65535 src.ppm", "ppm", pf24bit},
        ToolCase{"PgmRaw255", "ppmtopgm src.ppm", "pgm", pf8bit},
        ToolCase{"PgmPlain3", "ppmtopgm src.ppm | pamdepth 3 | pnmtoplainpnm", "pgm", pf8bit},
        ToolCase{"PgmRaw1000", "ppmtopgm src.ppm | pamdepth 1000", "pgm", pf8bit},
        ToolCase{"PbmRaw", "ppmtopgm src.ppm | pamditherbw | pamtopnm", "pbm", pf1bit},
        ToolCase{"PbmPlainDigitsRunTogether", "ppmtopgm src.ppm | pamditherbw | pnmtoplainpnm", "pbm", pf1bit},
        ToolCase{"MagickPpmPlain", "convert src.ppm -compress none ppm:-", "ppm", pf24bit},
        ToolCase{"MagickPgm16", "convert src.ppm -colorspace gray -depth 16 pgm:-", "pgm", pf8bit},
        ToolCase{"MagickPbmPlain", "convert src.ppm -monochrome -compress none pbm:-", "pbm", pf1bit},
        ToolCase{"PillowPpm",
                 "/usr/bin/python3 -c \"import sys; from PIL import Image; "
                 "Image.open('src.ppm').save(sys.stdout.buffer, format='PPM')\"",
                 "ppm", pf24bit},
        ToolCase{"PillowPgm",
                 "/usr/bin/python3 -c \"import sys; from PIL import Image; "
                 "Image.open('src.ppm').convert('L').save(sys.stdout.buffer, format='PPM')\"",
                 "pgm", pf8bit}),
    CaseName());

struct BytesCase {
  const char* Name;
  std::string File;
  Bytes Rgb;     // expected pixels, row by row
  Bytes Line0;   // when not empty: the first scan line's leading bytes
};

void PrintTo(const BytesCase& Case, std::ostream* Out) { *Out << Case.Name; }

class PpmBytesTest : public testing::TestWithParam<BytesCase> {};

TEST_P(PpmBytesTest, ReadsHandMadeFiles) {
  const BytesCase& c = GetParam();
  const auto picture = LoadAs<TPPMGraphic>(Text(c.File));
  EXPECT_EQ(RgbOf(*picture), c.Rgb);
  if (!c.Line0.empty()) {
    const Bytes line(picture->ScanLine(0), picture->ScanLine(0) + c.Line0.size());
    EXPECT_EQ(line, c.Line0);
  }
}

const Bytes W = {255, 255, 255}, K = {0, 0, 0};
Bytes Repeat(std::initializer_list<Bytes> Pixels, int Times) {
  Bytes out;
  for (int i = 0; i < Times; ++i)
    for (const Bytes& p : Pixels) Append(out, p);
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Headers, PpmBytesTest,
    testing::Values(
        // The whole header on the magic's line.
        BytesCase{"HeaderOnOneLine", "P6 2 1 255\n\x0A\x14\x1E\x28\x32\x3C", {10, 20, 30, 40, 50, 60}, {}},
        // Width 10: two bytes a row, the second holding two pixels in its top bits.
        BytesCase{"PlainBitmapWidth10", "P1\n10 1\n0 1 0 1 0 1 0 1 0 1\n", Repeat({W, K}, 5), {0x55, 0x40}},
        BytesCase{"PlainBitmapDigitsRunTogether", "P1\n10 1\n0101010101", Repeat({W, K}, 5), {0x55, 0x40}},
        // Comments anywhere between numbers; the last sample may end the file.
        BytesCase{"CommentsAndNoFinalNewline", "P2\n# by hand\n2 1 # size\n15\n0 15", {0, 0, 0, 255, 255, 255}, {}},
        BytesCase{"CarriageReturns", "P3\r\n1 1\r\n255\r\n1 2 3\r\n", {1, 2, 3}, {3, 2, 1}},
        // Samples above the maximum read as the maximum.
        BytesCase{"SampleAboveMaximum", "P2\n2 1\n100\n50 300\n", {128, 128, 128, 255, 255, 255}, {}}),
    CaseName());

struct FailureCase {
  const char* Name;
  std::string File;
  const char* Error;
};

void PrintTo(const FailureCase& Case, std::ostream* Out) { *Out << Case.Name; }

class PpmFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(PpmFailureTest, Refuses) {
  const FailureCase& c = GetParam();
  EXPECT_EQ(LoadError<TPPMGraphic>(Text(c.File)), c.Error);
}

const char* const kInvalid = "Exception: Not a valid ppm file.";
const char* const kReadError = "Exception: PPM: Stream read error.";

INSTANTIATE_TEST_SUITE_P(
    Broken, PpmFailureTest,
    testing::Values(FailureCase{"NoP", "Q6\n1 1\n255\nabc", kInvalid},
                    FailureCase{"TypeSeven", "P7\n1 1\n255\nabc", kInvalid},
                    FailureCase{"TypeZero", "P0\n1 1\n255\nabc", kInvalid},
                    FailureCase{"TypeNotADigit", "Px\n1 1\n255\nabc", kInvalid},
                    FailureCase{"MaximumZero", "P5\n1 1\n0\na", kInvalid},
                    FailureCase{"MaximumAbove65535", "P5\n1 1\n65536\naa", kInvalid},
                    FailureCase{"NumberTooLong", "P5\n99999999999 1\n255\na", kInvalid},
                    FailureCase{"Empty", "", kReadError},
                    FailureCase{"NoColumns", "P6\n0 2\n255\n", "no error"},
                    FailureCase{"HeaderCut", "P6\n4", kReadError},
                    FailureCase{"RawRowsCut", "P6\n2 2\n255\n12345", kReadError},
                    FailureCase{"PlainSamplesCut", "P3\n2 1\n255\n1 2 3 4", kReadError},
                    // Sizes are weighed against the file before any pixel is allocated.
                    FailureCase{"HugeRawSize", "P6\n60000 60000\n255\nabc", kReadError},
                    FailureCase{"HugePlainSize", "P1\n2000000000 2000000000\n0 1", kReadError}),
    CaseName());

}  // namespace
}  // namespace colvarin::test
