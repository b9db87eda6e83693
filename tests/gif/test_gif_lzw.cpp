// The image data compressors: exact bytes for small frames, the pixel walk, the
// string table, errors and sub-block cutting.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include <random>

#include "gif/GIFDecoder.h"
#include "gif/GIFEncoder.h"
#include "gif/GIFException.h"
#include "test_gif_helpers.h"

namespace colvarin {
namespace {

using test::Bytes;

Bytes Encode(TCompressionKind Kind, int Bits, int Limit, const Bytes& Pixels, int Width, int Height,
             bool Interlaced = false) {
  TMemoryStream out;
  auto encoder = CreateEncoder(Kind);
  encoder->EncodeFrame(out, Bits, Limit, Pixels.empty() ? nullptr : Pixels.data(), Interlaced, Height, Width);
  return out.Data();
}

// Decodes with our decoder, into natural order as the frame reader does (not interlaced).
Bytes DecodeOurs(const Bytes& Data, int64_t Count) {
  TMemoryStream in(Data);
  const int codeSize = in.ReadByte();
  TGIFLZWDecoder decoder(in, codeSize, nullptr);
  Bytes out(static_cast<size_t>(Count), 0xEE);
  decoder.Fill(out.data(), Count);
  return out;
}

struct ExactCase {
  const char* Name;
  int Bits, Limit, Width, Height;
  Bytes Pixels;
  Bytes Expected;
};

// Test names show the case, not its bytes.
void PrintTo(const ExactCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ExactBytes : public ::testing::TestWithParam<std::tuple<ExactCase, TCompressionKind>> {};

TEST_P(ExactBytes, BothCompressorsWriteTheseBytes) {
  const auto& [c, kind] = GetParam();
  EXPECT_EQ(Encode(kind, c.Bits, c.Limit, c.Pixels, c.Width, c.Height), c.Expected) << c.Name;
}

const ExactCase kExactCases[] = {
    // code size 2; codes clear 4, 0, end 5 at 3 bits: one sub-block of 2 bytes, terminator
    {"one pixel", 2, 4, 1, 1, {0}, {0x02, 0x02, 0x44, 0x01, 0x00}},
    // clear 4, 1, 6, 7 at 3 bits, then 8 and end 5 at 4 bits
    {"ten pixels of 1", 2, 4, 10, 1, Bytes(10, 1), {0x02, 0x03, 0x8C, 0x8F, 0x05, 0x00}},
    // a 2-colour and a 1-colour table still use code size 2
    {"one bit", 1, 2, 1, 1, {0}, {0x02, 0x02, 0x44, 0x01, 0x00}},
    {"zero bits", 0, 1, 1, 1, {0}, {0x02, 0x02, 0x44, 0x01, 0x00}},
    // no pixels: only the end code (5 at 3 bits)
    {"no pixel buffer", 2, 4, 4, 4, {}, {0x02, 0x01, 0x05, 0x00}},
    {"zero width", 2, 4, 0, 4, {1, 2}, {0x02, 0x01, 0x05, 0x00}},
    {"zero height", 2, 4, 4, 0, {1, 2}, {0x02, 0x01, 0x05, 0x00}},
};

INSTANTIATE_TEST_SUITE_P(Frames, ExactBytes,
                         ::testing::Combine(::testing::ValuesIn(kExactCases), ::testing::Values(ckLZW, ckRunLength)));

TEST(Compressors, PixelAtTheIndexLimitIsRefusedAndLeavesAPartialStream) {
  for (TCompressionKind kind : {ckLZW, ckRunLength}) {
    EXPECT_NO_THROW(Encode(kind, 2, 3, {0, 1, 2, 2}, 4, 1));
    TMemoryStream out;
    auto encoder = CreateEncoder(kind);
    Bytes pixels;
    for (int i = 0; i < 60; ++i) pixels.push_back(static_cast<uint8_t>(i * 7 % 3));
    pixels.push_back(3);
    try {
      encoder->EncodeFrame(out, 2, 3, pixels.data(), false, 1, static_cast<int>(pixels.size()));
      FAIL() << "no exception";
    } catch (const GIFException& e) {
      EXPECT_STREQ(e.what(), "Color not in color table");
    }
    // the code size byte and a partial block, but no terminator
    ASSERT_GE(out.Size(), 3);
    EXPECT_EQ(out.Data()[0], 2);
    EXPECT_EQ(out.Data()[1], out.Size() - 2);
  }
}

TEST(Compressors, InterlacedFramesGoOutInPassOrder) {
  // Each row holds its row number, so the decoded stream shows the order.
  const std::vector<std::pair<int, std::vector<int>>> cases = {
      {1, {0}}, {2, {0, 1}}, {3, {0, 2, 1}}, {4, {0, 2, 1, 3}}, {5, {0, 4, 2, 1, 3}}, {9, {0, 8, 4, 2, 6, 1, 3, 5, 7}},
  };
  for (TCompressionKind kind : {ckLZW, ckRunLength})
    for (const auto& [height, order] : cases) {
      const int width = 3;
      Bytes pixels;
      for (int y = 0; y < height; ++y) pixels.insert(pixels.end(), width, static_cast<uint8_t>(y));
      const Bytes decoded = DecodeOurs(Encode(kind, 4, 16, pixels, width, height, true), width * height);
      Bytes expected;
      for (int y : order) expected.insert(expected.end(), width, static_cast<uint8_t>(y));
      EXPECT_EQ(decoded, expected) << "height " << height;
    }
}

TEST(Compressors, RandomFrameIsCutInto255ByteBlocksAndDecodes) {
  std::mt19937 rng(7);
  Bytes pixels(200 * 200);
  for (auto& p : pixels) p = static_cast<uint8_t>(rng());
  for (TCompressionKind kind : {ckLZW, ckRunLength}) {
    const Bytes data = Encode(kind, 8, 256, pixels, 200, 200);
    size_t pos = 1;
    std::vector<int> lengths;
    while (data.at(pos) != 0) {
      lengths.push_back(data[pos]);
      pos += data[pos] + 1;
    }
    EXPECT_EQ(pos, data.size() - 1);
    ASSERT_GT(lengths.size(), 2u);
    for (size_t i = 0; i + 1 < lengths.size(); ++i) ASSERT_EQ(lengths[i], 255);
    EXPECT_LT(lengths.back(), 255);
    EXPECT_EQ(DecodeOurs(data, static_cast<int64_t>(pixels.size())), pixels);
  }
}

// Reads codes back from LZW output to see widths and clears.
std::vector<int> ReadCodes(const Bytes& Data) {
  Bytes stream;
  for (size_t pos = 1; Data[pos] != 0; pos += Data[pos] + 1)
    stream.insert(stream.end(), Data.begin() + static_cast<long>(pos) + 1, Data.begin() + static_cast<long>(pos) + 1 + Data[pos]);
  const int codeSize = Data[0];
  const int clear = 1 << codeSize;
  std::vector<int> codes;
  int width = codeSize + 1, next = clear + 2;
  size_t bit = 0;
  bool first = true;
  while (bit + width <= stream.size() * 8) {
    int code = 0;
    for (int i = 0; i < width; ++i, ++bit) code |= ((stream[bit / 8] >> (bit % 8)) & 1) << i;
    codes.push_back(code);
    if (code == clear + 1) break;
    if (code == clear) {
      width = codeSize + 1;
      next = clear + 2;
      first = true;
      continue;
    }
    if (!first && next < 4096) {
      ++next;
      if (next == (1 << width) && width < 12) ++width;
    }
    first = false;
  }
  return codes;
}

TEST(Compressors, LzwWidensToTwelveBitsAndClearsInsteadOfCode4095) {
  std::mt19937 rng(3);
  Bytes pixels(300 * 300);
  for (auto& p : pixels) p = static_cast<uint8_t>(rng() % 256);
  const Bytes data = Encode(ckLZW, 8, 256, pixels, 300, 300);
  const std::vector<int> codes = ReadCodes(data);
  // Between two clears: one first code and then one new table entry per code, up to 4094.
  int sinceClear = -1, clears = 0;
  for (int code : codes) {
    if (code == 256) {
      if (sinceClear >= 0) {
        EXPECT_EQ(sinceClear, 4095 - 258 + 1);
        ++clears;
      }
      sinceClear = 0;
      continue;
    }
    ++sinceClear;
  }
  EXPECT_GE(clears, 2);
  EXPECT_EQ(DecodeOurs(data, static_cast<int64_t>(pixels.size())), pixels);
}

TEST(LZWCodeTable, FindsEveryStringAndForgetsThemAtAClear) {
  for (int shift : {2, 4, 8}) {
    SCOPED_TRACE(shift);
    TLZWCodeTable table(shift);
    std::mt19937 rng(static_cast<unsigned>(shift));
    std::vector<std::pair<int, int>> strings;
    const int first = (1 << std::max(shift, 2)) + 2;
    for (int code = first; code < 4095; ++code) {
      const int prefix = static_cast<int>(rng() % 4095), pixel = static_cast<int>(rng() % (1u << shift));
      if (table.Find(prefix, pixel) != 0) continue;
      table.Insert(prefix, pixel, code);
      strings.emplace_back(prefix, pixel);
      ASSERT_EQ(table.Find(prefix, pixel), code);
    }
    // the corners of the table: the largest prefix with the largest pixel, and the first entry
    table.Insert(4094, (1 << shift) - 1, 4094);
    EXPECT_EQ(table.Find(4094, (1 << shift) - 1), 4094);
    table.Clear();
    for (const auto& [prefix, pixel] : strings) ASSERT_EQ(table.Find(prefix, pixel), 0);
    EXPECT_EQ(table.Find(4094, (1 << shift) - 1), 0);
    // a table used again after a clear keeps only the new strings
    table.Insert(7, 1, first);
    EXPECT_EQ(table.Find(7, 1), first);
    const bool same = strings[0] == std::pair{7, 1};
    EXPECT_EQ(table.Find(strings[0].first, strings[0].second), same ? first : 0);
  }
}

TEST(RunLength, RunCostCountsCodesOfGrowingRuns) {
  // limit 3: runs 1 + 2 + 3 = 6 per three codes
  EXPECT_EQ(TRLEEncoder::RunCost(1, 3), 1);
  EXPECT_EQ(TRLEEncoder::RunCost(2, 3), 2);  // 1 + 1
  EXPECT_EQ(TRLEEncoder::RunCost(3, 3), 2);  // 1 + 2
  EXPECT_EQ(TRLEEncoder::RunCost(4, 3), 3);
  EXPECT_EQ(TRLEEncoder::RunCost(6, 3), 3);
  EXPECT_EQ(TRLEEncoder::RunCost(7, 3), 4);
  EXPECT_EQ(TRLEEncoder::RunCost(12, 3), 6);
  // below one whole series: the smallest n with n (n + 1) >= 2 000 000
  EXPECT_EQ(TRLEEncoder::RunCost(1000000, 3837), 1414);
  // two whole series of 3837 codes and a rest
  EXPECT_EQ(TRLEEncoder::RunCost(2 * 7363203 + 1, 3837), 2 * 3837 + 1);
}

Bytes Runs(std::initializer_list<std::pair<int, int>> ColourAndLength) {
  Bytes out;
  for (auto [colour, length] : ColourAndLength) out.insert(out.end(), static_cast<size_t>(length), static_cast<uint8_t>(colour));
  return out;
}

TEST(RunLength, FlushRulesPickTheseCodes) {
  struct Case {
    const char* Name;
    int Bits;
    Bytes Pixels;
    std::vector<int> Codes;
  };
  const Case cases[] = {
      // After the clear, 12 pixels go out as runs 1, 2, 3, 4 and a short run of 2. The
      // single 0 is plain; the next 7 pixels of 1 reuse the run table (5 + 2); the 3
      // pixels of 2 are plain, and the ninth code since the clear forces a clear.
      {"small table",
       2,
       Runs({{1, 12}, {0, 1}, {1, 7}, {2, 3}, {3, 2}, {2, 1}}),
       {4, 1, 6, 7, 8, 6, 0, 9, 6, 2, 4, 2, 2, 3, 3, 2, 5}},
      // A run of 40 is built from 1 to 8 and a rest of 4; the 25 pixels of 5 after an
      // interruption repeat the longest run code (8) three times and add a single pixel.
      {"run table reused",
       8,
       Runs({{5, 40}, {9, 1}, {5, 25}, {7, 2}, {7, 1}}),
       {256, 5, 258, 259, 260, 261, 262, 263, 264, 260, 9, 265, 265, 263, 7, 7, 7, 257}},
      // A long run of another colour is cheaper after a clear than in plain codes.
      {"restart", 8, Runs({{5, 3}, {6, 10}}), {256, 5, 258, 256, 6, 258, 259, 260, 257}},
  };
  for (const Case& c : cases) {
    const Bytes data = Encode(ckRunLength, c.Bits, 1 << c.Bits, c.Pixels, static_cast<int>(c.Pixels.size()), 1);
    EXPECT_EQ(ReadCodes(data), c.Codes) << c.Name;
    EXPECT_EQ(DecodeOurs(data, static_cast<int64_t>(c.Pixels.size())), c.Pixels) << c.Name;
  }
}

TEST(RunLength, OneColourFramesOfEverySizeDecode) {
  for (int size : {1, 2, 3, 5, 17, 100, 255, 4096, 10007, 65536, 250000}) {
    for (int bits : {1, 2, 4, 8}) {
      const Bytes pixels(static_cast<size_t>(size), static_cast<uint8_t>((1 << bits) - 1));
      const Bytes data = Encode(ckRunLength, bits, 1 << bits, pixels, size, 1);
      ASSERT_EQ(DecodeOurs(data, size), pixels) << size << " pixels, " << bits << " bits";
    }
  }
}

TEST(Writer, ReadingOrSeekingIsRefused) {
  TMemoryStream target;
  TGIFWriter writer(target);
  uint8_t b;
  EXPECT_THROW(writer.Read(&b, 1), Exception);
  EXPECT_THROW(writer.Seek(0, TSeekOrigin::soBeginning), Exception);
  writer.Write("abc", 3);
  writer.Finish();
  EXPECT_EQ(target.Data(), (Bytes{3, 'a', 'b', 'c'}));
}

}  // namespace
}  // namespace colvarin
