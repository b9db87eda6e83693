// The LZW decoder: however the data is cut into sub-blocks and the pixels asked
// for in pieces, the same pixels; and the codes of a damaged table decoded as
// they always were.
#include <gtest/gtest.h>

#include <random>

#include "gif/GIFDecoder.h"
#include "gif/GIFEncoder.h"
#include "test_gif_helpers.h"

namespace colvarin {
namespace {

using test::Bytes;

// The code size byte and the sub-blocks of Data, cut again into blocks of Length bytes.
Bytes Recut(const Bytes& Data, size_t Length) {
  Bytes codes;
  for (size_t pos = 1; Data.at(pos) != 0; pos += Data[pos] + 1u)
    codes.insert(codes.end(), Data.begin() + static_cast<long>(pos) + 1, Data.begin() + static_cast<long>(pos) + 1 + Data[pos]);
  Bytes out{Data[0]};
  for (size_t i = 0; i < codes.size(); i += Length) {
    const size_t n = std::min(Length, codes.size() - i);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), codes.begin() + static_cast<long>(i), codes.begin() + static_cast<long>(i + n));
  }
  out.push_back(0);
  return out;
}

// Packs codes of CodeSize + 1 bits (the width of a short table) into one block.
Bytes Pack(int CodeSize, const std::vector<int>& Codes) {
  Bytes bytes;
  uint32_t bits = 0;
  int count = 0;
  for (const int code : Codes) {
    bits |= static_cast<uint32_t>(code) << count;
    for (count += CodeSize + 1; count >= 8; count -= 8, bits >>= 8) bytes.push_back(static_cast<uint8_t>(bits));
  }
  if (count > 0) bytes.push_back(static_cast<uint8_t>(bits));
  Bytes out{static_cast<uint8_t>(CodeSize), static_cast<uint8_t>(bytes.size())};
  out.insert(out.end(), bytes.begin(), bytes.end());
  out.push_back(0);
  return out;
}

// Decodes Count values asking for Piece at a time, as the rows of an interlaced
// frame are; nothing past a piece may be touched.
Bytes DecodeInPieces(TStream& In, int64_t Count, int64_t Piece) {
  const int codeSize = In.ReadByte();
  TGIFLZWDecoder decoder(In, codeSize, nullptr);
  Bytes out;
  for (int64_t done = 0; done < Count;) {
    const int64_t n = std::min(Piece, Count - done);
    Bytes piece(static_cast<size_t>(n) + 8, 0xEE);
    const int got = decoder.Fill(piece.data(), n);
    EXPECT_EQ(Bytes(piece.begin() + n, piece.end()), Bytes(8, 0xEE)) << "written past the piece at " << done;
    out.insert(out.end(), piece.begin(), piece.begin() + got);
    done += got;
    if (got < n) break;
  }
  EXPECT_EQ(decoder.NextValue(), -2) << "the end code follows the last pixel";
  return out;
}

TEST(LZWDecoder, EveryCutOfTheBlocksAndOfThePixelsGivesThePicture) {
  constexpr int kWidth = 160, kHeight = 120;
  std::mt19937 rng(5);
  const auto make = [&](auto Pixel) {
    Bytes p(kWidth * kHeight);
    for (int i = 0; i < kWidth * kHeight; ++i) p[static_cast<size_t>(i)] = static_cast<uint8_t>(Pixel(i % kWidth, i / kWidth));
    return p;
  };
  const struct {
    const char* Name;
    int Bits;
    Bytes Pixels;
  } pictures[] = {
      {"noise", 8, make([&](int, int) { return rng() & 0xFF; })},
      {"smooth", 8, make([](int X, int Y) { return (X / 3 + Y / 5) & 0xFF; })},
      {"one colour: strings as long as the table allows", 8, make([](int, int) { return 7; })},
      {"two colours at random", 1, make([&](int, int) { return rng() & 1; })},
  };
  for (const auto& picture : pictures) {
    TMemoryStream encoded;
    CreateEncoder(ckLZW)->EncodeFrame(encoded, picture.Bits, 1 << picture.Bits, picture.Pixels.data(), false, kHeight,
                                      kWidth);
    for (const size_t block : {size_t{255}, size_t{1}, size_t{2}, size_t{3}})
      for (const int64_t piece : {int64_t{kWidth} * kHeight, int64_t{1}, int64_t{5}, int64_t{kWidth}}) {
        SCOPED_TRACE(std::string(picture.Name) + ", blocks of " + std::to_string(block) + ", pieces of " +
                     std::to_string(piece));
        TMemoryStream in(Recut(encoded.Data(), block));
        EXPECT_EQ(DecodeInPieces(in, kWidth * kHeight, piece), picture.Pixels);
        EXPECT_EQ(in.Position(), in.Size()) << "the data ends at its terminator";
      }
  }
}

// Code size 3: literals 0-7, clear 8, end 9, the table from 10; four-bit codes.
TEST(LZWDecoder, CodesOfAWellFormedOrDamagedTableGiveThesePixels) {
  const struct {
    const char* Name;
    std::vector<int> Codes;
    Bytes Pixels;
  } cases[] = {
      {"a string made of itself, twice, then a clear", {8, 3, 10, 11, 8, 5, 5, 9}, {3, 3, 3, 3, 3, 3, 5, 5}},
      // 14 is past the next entry: taken as that entry, and the table records it
      // as the prefix of entry 11, whose string then ends with 14's own (empty) entry.
      {"a code past the next entry", {8, 1, 14, 10, 11, 9}, {1, 1, 1, 1, 1, 0, 0, 1}},
      {"a first code that is no colour", {8, 12, 10, 0, 9}, {12, 0, 0, 12, 0}},
  };
  for (const auto& c : cases)
    for (const int64_t piece : {int64_t{64}, int64_t{1}, int64_t{2}, int64_t{3}}) {
      SCOPED_TRACE(std::string(c.Name) + ", pieces of " + std::to_string(piece));
      TMemoryStream in(Pack(3, c.Codes));
      EXPECT_EQ(DecodeInPieces(in, static_cast<int64_t>(c.Pixels.size()), piece), c.Pixels);
    }
}

}  // namespace
}  // namespace colvarin
