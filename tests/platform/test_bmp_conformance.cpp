// Our BMP reader against ImageMagick's, on files of every common variant.
#include <gtest/gtest.h>

#include "ImageOracle.h"
#include "platform/Bitmap.h"
#include "support/ByteWriter.h"
#include "support/TestSupport.h"

using namespace colvarin;
using namespace colvarin::test;

namespace {

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// A run-length file, 4 or 8 bits, 16 colours; Codes is the compressed stream as written.
std::vector<uint8_t> RleFile(int Width, int Height, bool Rle4, std::vector<uint8_t> Codes) {
  // ImageMagick refuses very short compressed data; bytes after the end-of-picture code are ignored.
  Codes.resize(Codes.size() + 64, 0);
  std::vector<uint8_t> f = {'B', 'M'};
  const uint32_t offset = 14 + 40 + 16 * 4;
  PutLE32(f, offset + static_cast<uint32_t>(Codes.size()));
  PutLE32(f, 0);
  PutLE32(f, offset);
  PutLE32(f, 40);                                  // header size
  PutLE32(f, static_cast<uint32_t>(Width));
  PutLE32(f, static_cast<uint32_t>(Height));
  PutLE16(f, 1);                                   // planes
  PutLE16(f, Rle4 ? 4 : 8);                        // bit count
  PutLE32(f, Rle4 ? 2 : 1);                        // BI_RLE4 / BI_RLE8
  PutLE32(f, static_cast<uint32_t>(Codes.size()));  // image size
  PutLE32(f, 0);
  PutLE32(f, 0);
  PutLE32(f, 16);  // colours used
  PutLE32(f, 0);
  for (int i = 0; i < 16; ++i) f.insert(f.end(), {uint8_t(i * 17), uint8_t(255 - i * 17), uint8_t(i * 9), 0});
  f.insert(f.end(), Codes.begin(), Codes.end());
  return f;
}

class BmpConformance : public ::testing::Test {
protected:
  void SetUp() override {
    COLVARIN_NEED_ORACLES("convert");
    WritePpm(Dir.File("source.ppm"), 37, 21, PhotoLikeRgb(37, 21, 7));
  }

  // Reads File with our reader and compares with ImageMagick's pixels.
  void ExpectLikeImageMagick(const std::string& File, const std::string& What, int Tolerance = 0) {
    ASSERT_EQ(test::Run("convert " + File + " -depth 8 " + File + ".ppm"), 0) << What;
    TBitmap ours;
    TFileStream s(File, fmOpenRead);
    ASSERT_NO_THROW(ReadBmp(s, ours)) << What;
    ExpectSamePixels(ours, ReadPnm(File + ".ppm"), Tolerance, What);
  }

  TempDir Dir;
};

}  // namespace

TEST_F(BmpConformance, ImageMagickVariants) {
  const struct {
    const char* Name;
    const char* Options;
    uint32_t HeaderSize;
    int Bits;
    uint32_t Compression;
  } variants[] = {
      {"1 bit", "-monochrome BMP3:", 40, 1, 0},
      {"4 bits", "-colors 16 -compress None BMP3:", 40, 4, 0},
      {"8 bits", "-colors 200 -compress None BMP3:", 40, 8, 0},
      {"RLE8", "-colors 200 -compress RLE BMP3:", 40, 8, 1},
      {"16 bits 5-6-5 bit fields", "-define bmp:subtype=RGB565 BMP:", 124, 16, 3},
      {"16 bits 5-5-5 bit fields", "-define bmp:subtype=RGB555 BMP:", 124, 16, 3},
      {"24 bits", "-type TrueColor BMP3:", 40, 24, 0},
      {"24 bits, V5 header", "-type TrueColor -alpha off BMP:", 124, 24, 0},
      {"32 bits bit fields", "-alpha set -define bmp:subtype=ARGB8888 BMP:", 124, 32, 3},
      {"OS/2 core header, 8 bits", "-colors 200 BMP2:", 12, 8, 0},
      {"OS/2 core header, 24 bits", "-type TrueColor BMP2:", 12, 24, 0},
  };
  for (const auto& v : variants) {
    const std::string file = Dir.File("v.bmp");
    ASSERT_EQ(test::Run("convert " + Dir.File("source.ppm") + " " + v.Options + file), 0) << v.Name;
    const std::vector<uint8_t> bytes = ReadBytes(file);
    // The tool wrote the variant this case is about.
    ASSERT_EQ(Le32(bytes, 14), v.HeaderSize) << v.Name;
    ASSERT_EQ(v.HeaderSize == 12 ? bytes[24] : bytes[28], v.Bits) << v.Name;
    if (v.HeaderSize != 12) {
      ASSERT_EQ(Le32(bytes, 30), v.Compression) << v.Name;
    }
    ExpectLikeImageMagick(file, v.Name);
  }
}

TEST_F(BmpConformance, TopDownRows) {
  const std::string file = Dir.File("b24.bmp");
  ASSERT_EQ(test::Run("convert " + Dir.File("source.ppm") + " -type TrueColor BMP3:" + file), 0);
  std::vector<uint8_t> bytes = ReadBytes(file);
  const uint32_t offset = Le32(bytes, 10);
  const int32_t height = static_cast<int32_t>(Le32(bytes, 22));
  const size_t row = (37 * 3 + 3) / 4 * 4;
  std::vector<uint8_t> flipped(bytes.begin(), bytes.begin() + offset);
  for (int y = height - 1; y >= 0; --y)
    flipped.insert(flipped.end(), bytes.begin() + offset + y * row, bytes.begin() + offset + (y + 1) * row);
  const uint32_t negative = static_cast<uint32_t>(-height);
  for (int i = 0; i < 4; ++i) flipped[22 + i] = static_cast<uint8_t>(negative >> (8 * i));
  const std::string topDown = Dir.File("topdown.bmp");
  WriteBytes(topDown, flipped);
  ExpectLikeImageMagick(topDown, "top-down");
}

TEST_F(BmpConformance, RunLengthCodesOfEveryKind) {
  // Rows are listed bottom first, as stored. Runs, literal runs (odd lengths get padded), a delta
  // that skips pixels and rows, lines ended early, and the end-of-picture code.
  const std::vector<uint8_t> rle8 = {
      5, 3, 0, 3, 1, 2, 7, 0, 0, 0,  // row 0: run of five 3s, literal 1 2 7 (+ pad), end of line
      2, 9, 0, 2, 3, 1, 4, 6,     // row 1: run of two 9s, delta right 3 and up 1, run of four 6s
      0, 0, 10, 15,               // row 2 ended; row 3: run of ten 15s
      0, 0, 0, 4, 1, 2, 3, 4,     // row 3 ended; row 4: literal 1 2 3 4
      0, 1,                       // end of picture: the rest stays index 0
  };
  const std::vector<uint8_t> rle4 = {
      7, 0x12, 0, 3, 0x45, 0x60, 0, 0,  // row 0: 1 2 1 2 1 2 1, literal 4 5 6 (+ pad), end of line
      3, 0xFF, 0, 2, 2, 1, 2, 0xAB,     // row 1: 15 15 15, delta right 2 up 1, A B
      0, 0, 0, 5, 0x13, 0x57, 0x90, 0,  // row 2 ended; row 3: literal 1 3 5 7 9 (+ pad)
      0, 1,
  };
  for (const auto& [name, codes, rle4Flag] :
       {std::tuple{"RLE8", rle8, false}, std::tuple{"RLE4", rle4, true}}) {
    const std::string file = Dir.File(std::string(name) + ".bmp");
    WriteBytes(file, RleFile(13, 6, rle4Flag, codes));
    ExpectLikeImageMagick(file, name);
  }
}
