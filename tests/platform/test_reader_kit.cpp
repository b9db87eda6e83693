// The kit every picture reader sizes, reads and unpacks with.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/ByteOrder.h"
#include "platform/CheckedSize.h"
#include "platform/Exceptions.h"
#include "platform/IndexUnpack.h"
#include "platform/LoadBudget.h"
#include "platform/OutOfMemory.h"
#include "platform/StreamBudget.h"
#include "platform/Stream.h"

using namespace colvarin;

namespace {

constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

// ---- byte order ----

struct ByteOrderCase {
  // The 16-bit expectations cover the first two bytes only, the 32-bit ones all four: 01 02 03 04
  // gives 0x0201 little-endian and 0x0102 big-endian.
  std::array<uint8_t, 4> Bytes;
  uint16_t LE16, BE16;
  uint32_t LE32, BE32;
};

TEST(ByteOrder, LoadsBothOrdersWithoutSignExtension) {
  const ByteOrderCase cases[] = {
      {{0x01, 0x02, 0x03, 0x04}, 0x0201, 0x0102, 0x04030201u, 0x01020304u},
      // High bits set in every byte: a load through a signed char would smear them.
      {{0xFF, 0x80, 0x7F, 0xFE}, 0x80FF, 0xFF80, 0xFE7F80FFu, 0xFF807FFEu},
      {{0x00, 0x00, 0x00, 0x80}, 0x0000, 0x0000, 0x80000000u, 0x00000080u},
  };
  for (const ByteOrderCase& c : cases) {
    SCOPED_TRACE(c.LE32);
    EXPECT_EQ(LoadLE16(c.Bytes), c.LE16);
    EXPECT_EQ(LoadBE16(c.Bytes), c.BE16);
    EXPECT_EQ(LoadLE32(c.Bytes), c.LE32);
    EXPECT_EQ(LoadBE32(c.Bytes), c.BE32);
    // The order can also be chosen at run time: true selects big-endian and false little-endian.
    EXPECT_EQ(Load16(c.Bytes, 0, true), c.BE16);
    EXPECT_EQ(Load32(c.Bytes, 0, false), c.LE32);
  }
  // Loads at an offset read the bytes there.
  const std::array<uint8_t, 6> b{9, 9, 0x34, 0x12, 0x78, 0x56};
  EXPECT_EQ(LoadLE16(b, 2), 0x1234);
  // Four bytes from offset 2 end exactly at the array's end: 34 12 78 56 reads as 0x56781234.
  EXPECT_EQ(LoadLE32(b, 2), 0x56781234u);
  EXPECT_EQ(LoadBE16(b, 4), 0x7856);
}

TEST(ByteOrder, StoresAreTheInverseOfLoads) {
  std::array<uint8_t, 8> b{};
  StoreLE32(b, 0, 0xA1B2C3D4u);
  StoreBE32(b, 4, 0xA1B2C3D4u);
  EXPECT_EQ(b, (std::array<uint8_t, 8>{0xD4, 0xC3, 0xB2, 0xA1, 0xA1, 0xB2, 0xC3, 0xD4}));
  // Odd offsets show that a store needs no alignment. Bytes 1 and 2 become EF BE, bytes 5 and 6
  // become BE EF.
  StoreLE16(b, 1, 0xBEEF);
  StoreBE16(b, 5, 0xBEEF);
  EXPECT_EQ(LoadLE16(b, 1), 0xBEEF);
  EXPECT_EQ(LoadBE16(b, 5), 0xBEEF);
  EXPECT_EQ(b[0], 0xD4);  // neighbours untouched
  EXPECT_EQ(b[7], 0xD4);
}

// ---- checked sizes ----

struct MulCase {
  int64_t A, B, Limit;
  // Empty means refused, which keeps a refusal apart from a valid product of 0. The limit is
  // inclusive: 1000 x 1000 passes a limit of 1,000,000.
  std::optional<int64_t> Product;
};

TEST(CheckedSize, MulWithinRefusesWhatWouldWrapOrPassTheLimit) {
  const MulCase cases[] = {
      {0, kInt64Max, kInt64Max, 0},
      {kInt64Max, 1, kInt64Max, kInt64Max},
      {kInt64Max, 2, kInt64Max, std::nullopt},
      {int64_t{1} << 32, int64_t{1} << 31, kInt64Max, std::nullopt},  // exactly 2^63
      {int64_t{1} << 32, int64_t{1} << 30, kInt64Max, int64_t{1} << 62},
      {int64_t{3037000500}, int64_t{3037000500}, kInt64Max, std::nullopt},  // just past sqrt(2^63)
      {1000, 1000, 1'000'000, 1'000'000},
      {1000, 1001, 1'000'000, std::nullopt},
      {-1, 5, kInt64Max, std::nullopt},
      {5, -1, kInt64Max, std::nullopt},
  };
  for (const MulCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.A << " x " << c.B << " within " << c.Limit);
    EXPECT_EQ(MulWithin(c.A, c.B, c.Limit), c.Product);
  }
}

// Alignment is in bits and Bytes is the padded row. Three pixels of 24 bits are 72 bits, which
// round up to 96 bits, so 12 bytes.
struct RowCase {
  int64_t Width, Bits;
  int Alignment;
  int64_t Bytes;
};

TEST(CheckedSize, RowBytesArePaddedToTheAlignment) {
  const RowCase cases[] = {
      {0, 24, 32, 0},      {1, 1, 8, 1},       {8, 1, 8, 1},        {9, 1, 8, 2},
      {1, 1, 32, 4},       {3, 24, 32, 12},    {5, 4, 16, 4},       {7, 2, 8, 2},
      {1, 48, 8, 6},       {100, 32, 32, 400}, {33, 1, 32, 8},      {2, 12, 8, 3},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << " px x " << c.Bits << " bits / " << c.Alignment);
    EXPECT_EQ(CheckedRowBytes(c.Width, c.Bits, c.Alignment), c.Bytes);
    // The platform's bitmaps pad the same way.
    if (c.Alignment == 32 && c.Bits <= 32) {
      // Only rows padded to 32 bits with depths up to 32 get here, so narrowing the depth to int
      // loses nothing.
      EXPECT_EQ(AlignedBytes(c.Width, static_cast<int>(c.Bits), 32), c.Bytes);
    }
  }
}

TEST(CheckedSize, CapEdgeIsExact) {
  // 2^30 bytes exactly is allowed, one more row byte is not.
  EXPECT_EQ(CheckedImageBytes(int64_t{1} << 15, int64_t{1} << 15, 8), kMaxBitmapBytes);
  // The extra pixel adds a byte to each of the 2^15 rows, so the total passes the cap by at least
  // 2^15 bytes.
  EXPECT_THROW(CheckedImageBytes((int64_t{1} << 15) + 1, int64_t{1} << 15, 8), EOutOfMemory);
  // A row is held to the same cap on its own, before any height comes into play.
  EXPECT_EQ(CheckedRowBytes(kMaxBitmapBytes, 8), kMaxBitmapBytes);
  EXPECT_THROW(CheckedRowBytes(kMaxBitmapBytes + 1, 8), EOutOfMemory);
  // At 32 bits, 2^13 pixels take 2^15 bytes, and 2^15 such rows make 2^30. This form answers false
  // where the Checked functions throw.
  EXPECT_TRUE(BitmapFits(int64_t{1} << 13, int64_t{1} << 15, 32));
  EXPECT_FALSE(BitmapFits((int64_t{1} << 13) + 1, int64_t{1} << 15, 32));
}

struct SizeFailure {
  const char* Name;
  int64_t Width, Height, Bits;
  int Alignment;
  // Separates arguments that make no sense (negative sizes, no depth, an alignment of 7) from
  // sensible ones whose result is merely too large.
  bool OutOfMemory;  // otherwise the invalid-picture error
};

// Two kinds of failure must stay distinct. Sizes are refused as too large whether the arithmetic
// would wrap, as with 2^32 x 2^32, or simply exceeds the cap, as with 100 pixels of 2^40 bits.
TEST(CheckedSize, HostileSizesRaiseInsteadOfWrapping) {
  const SizeFailure cases[] = {
      {"negative width", -1, 10, 8, 8, false},
      {"negative height", 10, -1, 8, 8, false},
      {"no bits", 10, 10, 0, 8, false},
      {"negative bits", 10, 10, -8, 8, false},
      {"odd alignment", 10, 10, 8, 7, false},
      // 2^32 x 2^32 x 4 bytes wraps 64 bits to 0 when multiplied blindly.
      {"product wraps to zero", int64_t{1} << 32, int64_t{1} << 32, 32, 32, true},
      {"width times bits wraps", kInt64Max / 2, 1, 64, 8, true},
      {"65535 squared at 32 bits", 65535, 65535, 32, 32, true},
      {"one huge row", int64_t{1} << 31, 1, 8, 8, true},
      {"depth from a bad header", 100, 100, int64_t{1} << 40, 8, true},
  };
  for (const SizeFailure& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      CheckedImageBytes(c.Width, c.Height, c.Bits, c.Alignment, "custom message");
      // A non-fatal failure, so the remaining rows still run.
      ADD_FAILURE() << "no error";
    } catch (const EOutOfMemory& e) {
      EXPECT_TRUE(c.OutOfMemory) << e.Message();
      // The caller's message is not used here: the size error states the requested width and
      // height instead, as they were passed in.
      EXPECT_EQ(e.Message(), Format(SBitmapTooLarge, {std::to_string(c.Width), std::to_string(c.Height)}));
    } catch (const EInvalidGraphic& e) {
      EXPECT_FALSE(c.OutOfMemory);
      EXPECT_EQ(e.Message(), "custom message");
    }
  }
}

TEST(CheckedSize, AgreesWithWhatABitmapCanAllocate) {
  // Past the cap both refuse, before any memory is taken.
  EXPECT_FALSE(BitmapFits(40000, 40000, 8));
  // 40000 x 40000 bytes is 1.6 billion, above the cap of 2^30, so the constructor has to fail like
  // the separate checks.
  EXPECT_THROW(TBitmap(40000, 40000, pf8bit), EOutOfMemory);
  EXPECT_THROW(CheckBitmapSize(40000, 40000, 8), EOutOfMemory);
  EXPECT_NO_THROW(CheckBitmapSize(64, 64, 24));
  // A negative side is an invalid picture rather than a memory problem, so callers can tell the
  // two apart by type.
  EXPECT_THROW(CheckBitmapSize(-64, 64, 24), EInvalidGraphic);
}

TEST(CheckedSize, ADimensionPastIntIsRefusedEvenWhenTheBytesWouldFit) {
  // One row of 2^32 - 1 one-bit pixels is 512 MiB: under the cap, but no bitmap can say its width.
  const int64_t past = int64_t{INT_MAX} + 1;
  for (const auto& [w, h] : {std::pair{int64_t{4294967295}, int64_t{1}}, std::pair{past, int64_t{1}},
                             std::pair{int64_t{1}, past}}) {
    EXPECT_FALSE(BitmapFits(w, h, 1)) << w << " x " << h;
    EXPECT_THROW(CheckBitmapSize(w, h, 1), EOutOfMemory) << w << " x " << h;
  }
  // INT_MAX itself is still a valid width: at one bit a pixel the row is about 256 MiB.
  EXPECT_NO_THROW(CheckBitmapSize(INT_MAX, 1, 1));
}

// ---- load budget ----

TEST(LoadBudget, ChargesUntilSpentAndRefusesWithoutTakingAnything) {
  TLoadBudget budget(100);
  budget.Charge(60);
  // 60 of 100 are spent, so 41 is one too many. The refused charge must leave the 40 untouched for
  // the next check.
  EXPECT_THROW(budget.Charge(41), EOutOfMemory);
  EXPECT_EQ(budget.Left(), 40);
  // Spending exactly what is left is allowed and brings the budget to zero.
  budget.Charge(40);
  EXPECT_THROW(budget.Charge(1), EOutOfMemory);
  // A negative charge is refused, since subtracting it would add to the budget.
  EXPECT_THROW(budget.Charge(-1), EOutOfMemory);
  try {
    // The first argument is the charge, the other two are the dimensions. The charge of 11 against
    // 10 causes the failure, but the message speaks of the dimensions.
    TLoadBudget(10).ChargePicture(11, 70000, 3);
    FAIL() << "no exception";
  } catch (const EOutOfMemory& e) {
    EXPECT_STREQ(e.what(), "Image trop grande (70000 x 3)");
  }
}

TEST(LoadBudget, FromTheInputIsBoundedByTheFloorAndTheBitmapCap) {
  // The slack is added before the ratio is applied: (10 + 2) x 4 = 48.
  EXPECT_EQ(TLoadBudget::ForInput(10, {4, 2}).Left(), 48);
  // The third argument is a floor: the computed 48 is raised to 1000.
  EXPECT_EQ(TLoadBudget::ForInput(10, {4, 2}, 1000).Left(), 1000);
  // A negative input length counts as zero, and this codec has no slack to add.
  EXPECT_EQ(TLoadBudget::ForInput(-5, kStored).Left(), 0);
  // Multiplying blindly would overflow 64 bits here; the result has to settle at the cap instead.
  EXPECT_EQ(TLoadBudget::ForInput(INT64_MAX / 2, {1000, 0}).Left(), kMaxBitmapBytes);
  EXPECT_EQ(TLoadBudget(INT64_MAX).Left(), kMaxBitmapBytes);
}

// ---- stream budget ----

struct YieldCase {
  // The rule under test is Needed <= (Available + Slack) x Ratio, with a negative Available taken
  // as 0 and a negative Needed refused. With 10 bytes, ratio 32 and slack 1, the most is 11 x 32 =
  // 352.
  int64_t Available, Needed;
  TExpansion Codec;
  bool Yields;
};

TEST(StreamBudget, CanYieldWithinTheCodecsExpansion) {
  // Among the large values, kInt64Max / 2 at ratio 2 yields 2^63 - 2, one short of the 2^63 - 1
  // needed. In the row after it, adding the slack would already overflow.
  const YieldCase cases[] = {
      {10, 10, kStored, true},
      {10, 11, kStored, false},
      {0, 0, kStored, true},
      {-5, 0, kStored, true},
      {-5, 1, kStored, false},
      {10, -1, kStored, false},
      {10, 320, {32, 0}, true},
      {10, 321, {32, 0}, false},
      {10, 352, {32, 1}, true},  // the slack counts as input
      {10, 353, {32, 1}, false},
      {0, 64 * 1024, {64, 1024}, true},
      {0, 64 * 1024 + 1, {64, 1024}, false},
      // Ratio x available would wrap: the check must not.
      {kInt64Max, kInt64Max, {64, 0}, true},
      {kInt64Max / 2, kInt64Max, {2, 0}, false},
      {kInt64Max - 1, kInt64Max, {1, kInt64Max}, true},
      {10, 10, {0, 0}, false},  // a codec that yields nothing
  };
  for (const YieldCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Available << " -> " << c.Needed << " ratio " << c.Codec.Ratio << " slack "
                                    << c.Codec.Slack);
    EXPECT_EQ(CanYield(c.Available, c.Needed, c.Codec), c.Yields);
  }
}

TEST(StreamBudget, CountsFromTheStreamsPosition) {
  const std::vector<uint8_t> data(100, 7);
  TSpanStream s(data);
  // Ten of the 100 bytes remain, so without a codec 10 can be had and 11 cannot; a ratio of 2
  // doubles that to 20.
  s.SetPosition(90);
  EXPECT_TRUE(CanYield(s, 10));
  EXPECT_FALSE(CanYield(s, 11));
  EXPECT_TRUE(CanYield(s, 20, {2, 0}));
  EXPECT_THROW(RequireYield(s, 11), EInvalidGraphic);
  // Moving past the end is accepted by the stream, so the remaining count goes negative and must
  // be treated as zero.
  s.SetPosition(200);  // past the end: nothing left
  EXPECT_TRUE(CanYield(s, 0));
  EXPECT_FALSE(CanYield(s, 1));
}

TEST(StreamBudget, ReadExactlyChecksBeforeAllocating) {
  const std::vector<uint8_t> data{1, 2, 3, 4, 5};
  TSpanStream s(data);
  s.SetPosition(1);
  EXPECT_EQ(ReadExactly(s, 3), (std::vector<uint8_t>{2, 3, 4}));
  EXPECT_EQ(s.Position(), 4);
  // One byte is left at position 4, so 2 is short by one. The huge count must also fail as short
  // data; an allocation tried first would end in a different error.
  for (const int64_t count : {int64_t{2}, int64_t{-1}, kInt64Max}) {
    SCOPED_TRACE(count);
    try {
      ReadExactly(s, count, "short");
      ADD_FAILURE() << "no error";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), "short");
    }
    // A refused read consumes nothing, so a caller may go on from the same place.
    EXPECT_EQ(s.Position(), 4);
  }
  EXPECT_TRUE(ReadExactly(s, 0).empty());
}

TEST(StreamBudget, TheReadErrorFormsRefuseBeforeMoving) {
  const std::vector<uint8_t> data{1, 2, 3, 4, 5};
  TSpanStream s(data);
  SkipExactly(s, 1);
  EXPECT_EQ(ReadExactlyOrFail(s, 2), (std::vector<uint8_t>{2, 3}));
  // Two bytes remain after position 3, so 3 is the smallest count that must fail. These forms
  // raise EReadError where ReadExactly raises EInvalidGraphic.
  for (const int64_t count : {int64_t{3}, int64_t{-1}, kInt64Max}) {
    SCOPED_TRACE(count);
    EXPECT_THROW(ReadExactlyOrFail(s, count), EReadError);
    EXPECT_THROW(SkipExactly(s, count), EReadError);
    EXPECT_EQ(s.Position(), 3);
  }
  // Skipping to the very end is not an error.
  SkipExactly(s, 2);
  EXPECT_EQ(s.Position(), 5);
}

// ---- index unpacking ----

struct UnpackCase {
  int Bits;
  std::vector<uint8_t> Packed;
  // OutSize is how many indices are asked for; Indices is what must come out, and is shorter when
  // the packed bytes run out or the depth is not supported.
  size_t OutSize;
  std::vector<uint8_t> Indices;
};

TEST(IndexUnpack, UnpacksHighBitsFirst) {
  const UnpackCase cases[] = {
      {1, {0b1010'0001}, 8, {1, 0, 1, 0, 0, 0, 0, 1}},
      {1, {0xFF, 0x80}, 10, {1, 1, 1, 1, 1, 1, 1, 1, 1, 0}},
      {2, {0b00'01'10'11}, 4, {0, 1, 2, 3}},
      {2, {0b11'10'01'00, 0b01'00'00'00}, 6, {3, 2, 1, 0, 1, 0}},
      {4, {0x1F, 0xA0}, 3, {1, 15, 10}},
      {8, {7, 200, 255}, 3, {7, 200, 255}},
      // The row asks for more than the packed data holds: only what is there.
      {4, {0x12}, 5, {1, 2}},
      {1, {}, 4, {}},
      // Depths no picture format packs unpack nothing.
      {3, {0xFF}, 2, {}},
      {0, {0xFF}, 2, {}},
  };
  for (const UnpackCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Bits << " bits, " << c.OutSize << " wanted");
    // Filled with a value that no row expects, so that a write beyond the returned count shows up.
    std::vector<uint8_t> out(c.OutSize, 0xEE);
    const size_t n = UnpackIndices(c.Packed, c.Bits, out);
    // Fatal on a mismatch, because the iterator range below is only valid while n stays within the
    // output.
    ASSERT_EQ(n, c.Indices.size());
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + static_cast<ptrdiff_t>(n)), c.Indices);
    for (size_t i = n; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << "written past the packed data at " << i;
    // Fetching a single index must agree with unpacking the whole row.
    for (size_t x = 0; x < n; ++x) EXPECT_EQ(IndexAt(c.Packed, x, c.Bits), c.Indices[x]) << x;
  }
}

TEST(IndexUnpack, SetIndexAtKeepsNeighboursAndRoundTrips) {
  for (const int bits : {1, 2, 4, 8}) {
    SCOPED_TRACE(bits);
    const unsigned mask = (1u << bits) - 1;
    constexpr size_t kCount = 13;  // not a multiple of any pixels-per-byte
    // 0x5A mixes ones and zeros, so padding that gets cleared or set is noticed. At 2 bits, 13
    // indices use 26 bits, hence 4 bytes with 6 bits of padding.
    std::vector<uint8_t> row(PackedBytes(kCount, bits), 0x5A);
    const std::vector<uint8_t> before = row;
    // Values may exceed the depth and only their low bits are kept: x = 1 gives 10, stored as 2 at
    // 2 bits. Going upwards, a write that harms an earlier neighbour is seen when the row is read
    // back.
    for (size_t x = 0; x < kCount; ++x) SetIndexAt(row, x, bits, static_cast<unsigned>(x * 7 + 3));
    std::vector<uint8_t> out(kCount);
    ASSERT_EQ(UnpackIndices(row, bits, out), kCount);
    for (size_t x = 0; x < kCount; ++x) EXPECT_EQ(out[x], (x * 7 + 3) & mask) << x;
    // The padding bits after the last index keep what they held.
    const size_t usedBits = kCount * static_cast<size_t>(bits);
    if (usedBits % 8 != 0) {
      // At one bit, 13 % 8 leaves 5 bits used in the last byte, so the mask is 0b111.
      const unsigned pad = (1u << (8 - usedBits % 8)) - 1;
      EXPECT_EQ(row.back() & pad, before.back() & pad);
    }
  }
}

// ---- out of memory ----

TEST(OutOfMemory, BadAllocBecomesThePlatformsError) {
  EXPECT_EQ(TranslateOutOfMemory([] { return 42; }), 42);
  try {
    // The return type is spelled out because a body that only throws would be deduced as void.
    TranslateOutOfMemory([]() -> int { throw std::bad_alloc(); }, "no room for rows");
    ADD_FAILURE() << "no error";
  } catch (const EOutOfMemory& e) {
    EXPECT_EQ(e.Message(), "no room for rows");
  }
  // Other failures pass through untouched.
  EXPECT_THROW(TranslateOutOfMemory([]() -> int { throw EReadError(SReadError); }), EReadError);
  // A negative count is a bad argument, not a lack of memory.
  EXPECT_THROW(AllocateBytes(-1), EInvalidGraphic);
  EXPECT_EQ(AllocateBytes(3), (std::vector<uint8_t>{0, 0, 0}));
}

TEST(OutOfMemory, AnAllocationThatCannotBeMetRaisesThePlatformsError) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer ends the process on an allocation this large";
#else
  try {
    // The count is positive and so passes as an argument, but no machine can supply it. With no
    // message given, the default text is expected.
    AllocateBytes(kInt64Max);
    ADD_FAILURE() << "no error";
  } catch (const EOutOfMemory& e) {
    EXPECT_EQ(e.Message(), SOutOfMemory);
  }
#endif
}

}  // namespace
