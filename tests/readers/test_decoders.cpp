// The decompression decoders: worked values byte by byte, the LZW width switch, round trips
// against an independent encoder, bad codes, and hostile streams that must stay in bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "LZWTestEncoder.h"
#include "platform/Exceptions.h"
#include "readers/decoders/GIFLZW.h"
#include "readers/decoders/RunLengthDecoders.h"
#include "readers/decoders/TIFFLZW.h"

namespace colvarin {
namespace {

using Bytes = std::vector<uint8_t>;
using test::LZWFlavour;

struct DecoderKind {
  const char* Name;
  std::function<std::unique_ptr<TDecoder>()> Make;
};

const DecoderKind kPackbits{"PackBits", [] { return std::make_unique<TPackbitsRLE>(); }};
const DecoderKind kPcx{"PCX", [] { return std::make_unique<TPCXRLE>(); }};
const DecoderKind kSgi1{"SGI 1-byte", [] { return std::make_unique<TSGIRLE>(1); }};
const DecoderKind kSgi2{"SGI 2-byte", [] { return std::make_unique<TSGIRLE>(2); }};
const DecoderKind kCut{"CUT", [] { return std::make_unique<TCUTRLE>(); }};
const DecoderKind kRla{"RLA", [] { return std::make_unique<TRLADecoder>(); }};
const DecoderKind kTiffLzw{"TIFF LZW", [] { return std::make_unique<TTIFFLZW>(); }};
const DecoderKind kGifLzw{"GIF LZW", [] { return std::make_unique<TGIFLZW>(8); }};

// A case name as a test name.
std::string Identifier(std::string Name) {
  for (char& ch : Name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return Name;
}

// Decodes into a buffer that starts dirty, so that the zero fill is seen.
struct Decoded {
  Bytes Out;
  TDecodeResult Result;
};
Decoded DecodeWith(const DecoderKind& Kind, const Bytes& Source, size_t OutSize) {
  Decoded d{Bytes(OutSize, 0xEE), {}};
  d.Result = Kind.Make()->Decode(Source, d.Out);
  return d;
}

struct WorkedCase {
  const char* Name;
  const DecoderKind* Kind;
  Bytes Source;
  size_t OutSize;
  Bytes Expected;
  size_t Consumed;
};
void PrintTo(const WorkedCase& Case, std::ostream* Out) { *Out << Case.Name; }

class WorkedValues : public ::testing::TestWithParam<WorkedCase> {};

TEST_P(WorkedValues, GiveTheseBytesAndStepPastWhatTheyRead) {
  const WorkedCase& c = GetParam();
  const Decoded d = DecodeWith(*c.Kind, c.Source, c.OutSize);
  EXPECT_EQ(d.Out, c.Expected);
  EXPECT_EQ(d.Result.Consumed, c.Consumed);
}

INSTANTIATE_TEST_SUITE_P(
    RunLength, WorkedValues,
    ::testing::Values(
        // 0x80 is no operation; then a literal of three
        WorkedCase{"packbits 0x80 skipped", &kPackbits, {0x80, 0x02, 0x41, 0x42, 0x43}, 3, {0x41, 0x42, 0x43}, 5},
        // 0xFE = -2: the next byte three times
        WorkedCase{"packbits 0xFE 0x41", &kPackbits, {0xFE, 0x41}, 3, {0x41, 0x41, 0x41}, 2},
        WorkedCase{"packbits literal", &kPackbits, {0x02, 0x41, 0x42, 0x43}, 3, {0x41, 0x42, 0x43}, 4},
        // a literal of six with only two bytes left: those two, then zeros
        WorkedCase{"packbits cut literal", &kPackbits, {0x05, 0x41, 0x42}, 4, {0x41, 0x42, 0, 0}, 3},
        // a run byte with nothing to repeat
        WorkedCase{"packbits cut run", &kPackbits, {0x00, 0x07, 0xFD}, 3, {0x07, 0, 0}, 3},
        // the run of 128 is cut to the caller's buffer
        WorkedCase{"packbits longer than output", &kPackbits, {0x81, 0x09, 0x00, 0x01}, 4, {9, 9, 9, 9}, 2},
        // 0xC0: a run of length 0 that swallows 0x41
        WorkedCase{"pcx 0xC0", &kPcx, {0xC0, 0x41, 0x42}, 2, {0x42, 0}, 3},
        WorkedCase{"pcx run and literal", &kPcx, {0xC3, 0x41, 0xBF}, 4, {0x41, 0x41, 0x41, 0xBF}, 3},
        WorkedCase{"pcx run cut at output", &kPcx, {0xFF, 0x07, 0x01}, 5, {7, 7, 7, 7, 7}, 2},
        WorkedCase{"pcx run without its byte", &kPcx, {0x01, 0xC2}, 3, {1, 0, 0}, 2},
        // copy three, repeat 7 twice, end of row; the bytes after it belong to the next row
        WorkedCase{"sgi bytes", &kSgi1, {0x83, 1, 2, 3, 0x02, 7, 0x00, 0x85}, 6, {1, 2, 3, 7, 7, 0}, 7},
        // word 0x0005: repeat the next word's high byte five times
        WorkedCase{"sgi words 0x0005 0x1234", &kSgi2, {0x00, 0x05, 0x12, 0x34}, 5, Bytes(5, 0x12), 4},
        // word 0x0082: copy two words, keeping their high bytes; word 0 ends the row
        WorkedCase{"sgi words copy", &kSgi2, {0x00, 0x82, 0xAA, 0x01, 0xBB, 0x02, 0x00, 0x00}, 3, {0xAA, 0xBB, 0}, 8},
        WorkedCase{"sgi words odd tail ignored", &kSgi2, {0x00, 0x03, 0x12}, 2, {0, 0}, 2},
        // length 0x0009, repeat 0x41 three times, copy 1 2, end byte; the next row follows
        WorkedCase{"cut row", &kCut, {0x09, 0x00, 0x83, 0x41, 0x02, 1, 2, 0x00, 0x99}, 5, {0x41, 0x41, 0x41, 1, 2}, 8},
        // the whole row is walked to its end byte even past a full output
        WorkedCase{"cut row longer than output", &kCut, {0x05, 0x00, 0x84, 0x41, 0x00, 0x55}, 2, {0x41, 0x41}, 5},
        // 0xFE = -2: copy two; 0x02: the next byte three times
        WorkedCase{"rla copy and run", &kRla, {0xFE, 1, 2, 0x02, 0x41}, 5, {1, 2, 0x41, 0x41, 0x41}, 5},
        WorkedCase{"rla cut copy", &kRla, {0xFC, 1}, 3, {1, 0, 0}, 2}),
    [](const auto& Info) { return Identifier(Info.param.Name); });

// Codes put together by hand at the widths given.
Bytes Codes(LZWFlavour Flavour, const std::vector<std::pair<int, int>>& CodeAndWidth) {
  test::LZWCodeWriter writer{Flavour};
  for (const auto& [code, width] : CodeAndWidth) writer.Put(code, width);
  return writer.Flush();
}

// After a clear and a first code, each code adds one entry: TIFF reaches entry 510 and
// changes to 10 bits after 254 codes, GIF stores entry 511 first and changes after 255.
TEST(LZWWidth, SwitchesAt511ForTiffAnd512ForGif) {
  for (const auto flavour : {LZWFlavour::Tiff, LZWFlavour::Gif}) {
    const int nineBitCodes = flavour == LZWFlavour::Tiff ? 254 : 255;
    std::vector<std::pair<int, int>> codes{{256, 9}};
    Bytes expected;
    for (int i = 0; i < nineBitCodes; ++i) {
      codes.push_back({i, 9});
      expected.push_back(static_cast<uint8_t>(i));
    }
    // entry 258 is the first two bytes; then the end code, at 10 bits too
    codes.push_back({258, 10});
    codes.push_back({257, 10});
    expected.insert(expected.end(), {0, 1});
    const Bytes packed = Codes(flavour, codes);
    Bytes out(expected.size() + 3, 0xEE);
    std::unique_ptr<TDecoder> decoder =
        flavour == LZWFlavour::Tiff ? std::unique_ptr<TDecoder>(std::make_unique<TTIFFLZW>())
                                    : std::unique_ptr<TDecoder>(std::make_unique<TGIFLZW>(8));
    const TDecodeResult r = decoder->Decode(packed, out);
    EXPECT_EQ(r.Produced, expected.size());
    expected.insert(expected.end(), 3, 0);
    EXPECT_EQ(out, expected) << (flavour == LZWFlavour::Tiff ? "TIFF" : "GIF");
  }
}

struct CodeCase {
  const char* Name;
  LZWFlavour Flavour;
  std::vector<std::pair<int, int>> Codes;
  Bytes Expected;  // empty: the decoder's error
};
void PrintTo(const CodeCase& Case, std::ostream* Out) { *Out << Case.Name; }

class LZWCodes : public ::testing::TestWithParam<CodeCase> {};

TEST_P(LZWCodes, DecodeOrRaiseTheDecodersError) {
  const CodeCase& c = GetParam();
  const Bytes packed = Codes(c.Flavour, c.Codes);
  Bytes out(c.Expected.empty() ? 8 : c.Expected.size());
  TTIFFLZW tiff;
  TGIFLZW gif(c.Flavour == LZWFlavour::Gif ? 2 : 8);
  TDecoder& decoder = c.Flavour == LZWFlavour::Tiff ? static_cast<TDecoder&>(tiff) : gif;
  if (c.Expected.empty()) {
    try {
      decoder.Decode(packed, out);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.ClassName(), "Exception");
      EXPECT_EQ(e.Message(), c.Flavour == LZWFlavour::Tiff ? STIFFLZWInvalidCode : SGIFLZWInvalidCode);
    }
  } else {
    decoder.Decode(packed, out);
    EXPECT_EQ(out, c.Expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LZWCodes,
    ::testing::Values(
        // 258 is the next free code: "A" + its first byte
        CodeCase{"tiff code equal to next free", LZWFlavour::Tiff, {{256, 9}, {65, 9}, {258, 9}, {257, 9}}, {65, 65, 65}},
        CodeCase{"tiff code past next free", LZWFlavour::Tiff, {{256, 9}, {65, 9}, {259, 9}}, {}},
        // nothing is defined above 255 right after a clear
        CodeCase{"tiff first code not a byte", LZWFlavour::Tiff, {{256, 9}, {258, 9}}, {}},
        CodeCase{"tiff clear in the middle", LZWFlavour::Tiff, {{256, 9}, {1, 9}, {2, 9}, {256, 9}, {3, 9}, {258, 9}},
                 {1, 2, 3, 3, 3}},
        // code size 2: clear 4, end 5, first free 6, codes of 3 bits
        CodeCase{"gif code equal to next free", LZWFlavour::Gif, {{4, 3}, {1, 3}, {6, 3}, {5, 3}}, {1, 1, 1}},
        CodeCase{"gif code past next free", LZWFlavour::Gif, {{4, 3}, {1, 3}, {7, 3}}, {}},
        CodeCase{"gif first code is the end code's neighbour", LZWFlavour::Gif, {{4, 3}, {6, 3}}, {}},
        // no clear code first: the roots are there all the same
        CodeCase{"gif without leading clear", LZWFlavour::Gif, {{2, 3}, {3, 3}, {6, 3}, {5, 3}}, {2, 3, 2, 3}}),
    [](const auto& Info) { return Identifier(Info.param.Name); });

TEST(GIFLZW, CodeSizesOutsideOneToEightAreRefused) {
  const Bytes packed{0x00, 0x00};
  Bytes out(4);
  for (const int size : {0, 9, 12, -1}) {
    TGIFLZW decoder(size);
    EXPECT_THROW(decoder.Decode(packed, out), Exception) << size;
  }
}

// Data with long repeats and a small alphabet fills the table several times over.
Bytes Sample(size_t Size, int Alphabet, unsigned Seed) {
  std::mt19937 random(Seed);
  Bytes data(Size);
  for (size_t i = 0; i < Size;) {
    const uint8_t value = static_cast<uint8_t>(random() % static_cast<unsigned>(Alphabet));
    const size_t run = random() % 4 == 0 ? random() % 40 : 1;
    for (size_t k = 0; k <= run && i < Size; ++k) data[i++] = value;
  }
  return data;
}

struct RoundTripCase {
  const char* Name;
  LZWFlavour Flavour;
  int CodeSize;
  bool ClearWhenFull;
  int Alphabet;
};
void PrintTo(const RoundTripCase& Case, std::ostream* Out) { *Out << Case.Name; }

class LZWRoundTrip : public ::testing::TestWithParam<RoundTripCase> {
protected:
  std::unique_ptr<TDecoder> Decoder() const {
    if (GetParam().Flavour == LZWFlavour::Tiff) return std::make_unique<TTIFFLZW>();
    return std::make_unique<TGIFLZW>(GetParam().CodeSize);
  }
};

TEST_P(LZWRoundTrip, GivesBackTheEncodedData) {
  const RoundTripCase& c = GetParam();
  const Bytes data = Sample(60000, c.Alphabet, 7);
  const Bytes packed = test::LZWEncode(c.Flavour, data, c.CodeSize, c.ClearWhenFull);
  Bytes out(data.size());
  const TDecodeResult r = Decoder()->Decode(packed, out);
  EXPECT_EQ(out, data);
  EXPECT_EQ(r.Produced, data.size());
}

// A short output stops the decoding there; a cut stream gives its head and zeros.
TEST_P(LZWRoundTrip, StopsAtTheOutputAndAtTheEndOfTheData) {
  const RoundTripCase& c = GetParam();
  const Bytes data = Sample(20000, c.Alphabet, 11);
  const Bytes packed = test::LZWEncode(c.Flavour, data, c.CodeSize, c.ClearWhenFull);

  Bytes head(777);
  Decoder()->Decode(packed, head);
  EXPECT_EQ(head, Bytes(data.begin(), data.begin() + 777));

  const Bytes cut(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed.size() / 2));
  Bytes out(data.size(), 0xEE);
  const TDecodeResult r = Decoder()->Decode(cut, out);
  ASSERT_GT(r.Produced, 0u);
  ASSERT_LT(r.Produced, data.size());
  EXPECT_LE(r.Consumed, cut.size());
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(r.Produced), data.begin()));
  EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(r.Produced), out.end(),
                          [](uint8_t v) { return v == 0; }));
}

INSTANTIATE_TEST_SUITE_P(
    Flavours, LZWRoundTrip,
    ::testing::Values(RoundTripCase{"tiff", LZWFlavour::Tiff, 8, true, 256},
                      RoundTripCase{"tiff few values", LZWFlavour::Tiff, 8, true, 3},
                      RoundTripCase{"gif 8 bits", LZWFlavour::Gif, 8, true, 256},
                      RoundTripCase{"gif 2 bits", LZWFlavour::Gif, 2, true, 4},
                      // the table fills and the encoder goes on without a clear
                      RoundTripCase{"gif full table kept", LZWFlavour::Gif, 8, false, 256},
                      RoundTripCase{"gif 4 bits full table kept", LZWFlavour::Gif, 4, false, 16}),
    [](const auto& Info) { return Identifier(Info.param.Name); });

// Random bytes into every decoder: the output buffer's guard bytes stay untouched, the counts
// stay inside both buffers, and an LZW decoder raises only its own error. The sources are
// exactly sized so that the address sanitizer sees a read past them.
class HostileStreams : public ::testing::TestWithParam<const DecoderKind*> {};

TEST_P(HostileStreams, StayInsideTheirBuffers) {
  const DecoderKind& kind = *GetParam();
  std::mt19937 random(1234);
  constexpr size_t kGuard = 16;
  auto decoder = kind.Make();
  for (int round = 0; round < 400; ++round) {
    Bytes source(random() % 300);
    for (auto& b : source) b = static_cast<uint8_t>(random() % 4 == 0 ? 0xFF : random());
    const size_t outSize = random() % 200;
    Bytes buffer(outSize + 2 * kGuard, 0xA5);
    std::span<uint8_t> dest(buffer.data() + kGuard, outSize);
    try {
      const TDecodeResult r = decoder->Decode(source, dest);
      EXPECT_LE(r.Produced, outSize);
      EXPECT_LE(r.Consumed, source.size());
    } catch (const Exception& e) {
      EXPECT_TRUE(e.Message() == STIFFLZWInvalidCode || e.Message() == SGIFLZWInvalidCode) << e.Message();
    }
    for (size_t i = 0; i < kGuard; ++i) {
      ASSERT_EQ(buffer[i], 0xA5) << kind.Name << " round " << round;
      ASSERT_EQ(buffer[kGuard + outSize + i], 0xA5) << kind.Name << " round " << round;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllDecoders, HostileStreams,
                         ::testing::Values(&kPackbits, &kPcx, &kSgi1, &kSgi2, &kCut, &kRla, &kTiffLzw, &kGifLzw),
                         [](const auto& Info) { return Identifier(Info.param->Name); });

// Without any clear code, a GIF stream that keeps referring to the last entries once the
// table is full must neither loop nor grow the strings past the table.
TEST(GIFLZW, FullTableTakesNoMoreEntries) {
  std::vector<std::pair<int, int>> codes{{256, 9}, {0, 9}};
  int nextFree = 258;
  // Each code is the entry just defined: strings grow by one byte per code.
  for (int i = 0; i < 4000; ++i) {
    codes.push_back({std::min(nextFree, 4095), test::LZWWidthFor(LZWFlavour::Gif, 8, nextFree)});
    nextFree = std::min(nextFree + 1, 4096);
  }
  const Bytes packed = Codes(LZWFlavour::Gif, codes);
  // Strings of 1, 2, ... 3839 zeros up to entry 4095, then that entry again and again.
  size_t expected = 1;
  for (size_t length = 2; length <= 3839; ++length) expected += length;
  expected += (4000 - 3838) * 3839;
  Bytes out(expected + 5, 0xEE);
  const TDecodeResult r = TGIFLZW(8).Decode(packed, out);
  EXPECT_EQ(r.Produced, expected);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t v) { return v == 0; }));
}

}  // namespace
}  // namespace colvarin
