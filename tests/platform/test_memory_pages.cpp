// Buffers and their memory pages: pages handed back while the buffer stays, and
// buffers that start zeroed without being written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

#include "platform/PageRelease.h"
#include "platform/ZeroedBuffer.h"

namespace colvarin {
namespace {

struct TFreeBytes {
  void operator()(uint8_t* P) const { std::free(P); }
};

// Spans at every position against the page bounds: only the pages wholly inside the
// span go back (they read as zero), and no byte outside them changes.
TEST(ReleasePages, OnlyTheWholePagesInsideTheSpanGo) {
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  constexpr size_t kPages = 6;
  const std::unique_ptr<uint8_t, TFreeBytes> buffer(static_cast<uint8_t*>(std::aligned_alloc(page, kPages * page)));
  ASSERT_NE(buffer, nullptr);
  struct TCase {
    size_t Begin, End;        // the span, in bytes from the buffer's start
    size_t FirstGone, Gone;   // the pages expected to go
  } cases[] = {
      {page, 3 * page, 1, 2},               // on the bounds
      {page + 1, 3 * page, 2, 1},           // starts inside a page: that page stays
      {page, 3 * page - 1, 1, 1},           // ends inside a page: that page stays
      {page + 1, 2 * page + 10, 0, 0},      // no whole page inside
      {100, 5 * page + 100, 1, 4},          // partial pages at both ends
      {2 * page, 2 * page, 0, 0},           // empty
      {0, kPages * page, 0, kPages},        // the whole buffer
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Begin) + ".." + std::to_string(c.End));
    std::fill(buffer.get(), buffer.get() + kPages * page, uint8_t{0xAB});
    ReleasePages({buffer.get() + c.Begin, c.End - c.Begin});
    for (size_t at = 0; at < kPages * page; ++at) {
      const bool gone = at >= c.FirstGone * page && at < (c.FirstGone + c.Gone) * page;
      ASSERT_EQ(buffer.get()[at], gone ? 0 : 0xAB) << "byte " << at;
    }
    // A page given back takes writes again.
    if (c.Gone > 0) {
      buffer.get()[c.FirstGone * page] = 7;
      EXPECT_EQ(buffer.get()[c.FirstGone * page], 7);
    }
  }
}

TEST(ZeroedBuffer, HoldsZeroedBytesAndRefusesBadCounts) {
  struct TCase {
    int64_t Count;
  } cases[] = {{0}, {1}, {4096}, {int64_t{3} << 20}};
  for (const TCase& c : cases) {
    TZeroedBuffer bytes(c.Count);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(c.Count));
    EXPECT_EQ(bytes.empty(), c.Count == 0);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](uint8_t B) { return B == 0; })) << c.Count;
    const std::span<const uint8_t> view = std::as_const(bytes);
    EXPECT_EQ(view.data(), bytes.data());
    EXPECT_EQ(view.size(), bytes.size());
  }
  EXPECT_THROW(TZeroedBuffer(-1), EInvalidGraphic);
}

TEST(ZeroedBuffer, ACountThatCannotBeMetRaisesThePlatformsError) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer ends the process on an allocation this large";
#else
  for (const int64_t count : {std::numeric_limits<int64_t>::max(), int64_t{1} << 62}) {
    try {
      TZeroedBuffer bytes(count, "no room for pixels");
      ADD_FAILURE() << "no error for " << count;
    } catch (const EOutOfMemory& e) {
      EXPECT_EQ(e.Message(), "no room for pixels");
    }
  }
#endif
}

TEST(ZeroedBuffer, MovingHandsTheBytesOver) {
  TZeroedBuffer first(10);
  first[3] = 42;
  const uint8_t* bytes = first.data();
  TZeroedBuffer second = std::move(first);
  EXPECT_TRUE(first.empty());  // NOLINT(bugprone-use-after-move): the state a move leaves
  EXPECT_EQ(second.data(), bytes);
  EXPECT_EQ(second[3], 42);
  EXPECT_EQ(second.size(), 10u);
  second = TZeroedBuffer();
  EXPECT_TRUE(second.empty());
  EXPECT_EQ(second.data(), nullptr);
}

}  // namespace
}  // namespace colvarin
