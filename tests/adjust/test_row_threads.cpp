#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "adjust/RowThreads.h"

namespace colvarin {
namespace {

// Enough pixels per row that every requested thread is started.
constexpr int kWideRow = static_cast<int>(kMinPixelsPerThread);

TEST(RowThreads, EveryRowIsWorkedOnExactlyOnce) {
  for (const int threads : {1, 2, 4, 7}) {
    SCOPED_TRACE(threads);
    std::vector<std::atomic<int>> visits(37);
    ForEachRowBlock(37, kWideRow, threads, [&](int First, int End) {
      for (int y = First; y < End; ++y) visits[y].fetch_add(1);
    });
    for (int y = 0; y < 37; ++y) EXPECT_EQ(visits[y].load(), 1) << "row " << y;
  }
}

// A worker's exception reaches the caller, whichever thread runs the failing block;
// the process goes on.
TEST(RowThreads, AWorkersExceptionReachesTheCaller) {
  for (const int threads : {1, 3, 8}) {
    for (const int failingRow : {0, 20, 63}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, row " << failingRow);
      try {
        ForEachRowBlock(64, kWideRow, threads, [&](int First, int End) {
          if (First <= failingRow && failingRow < End) throw std::runtime_error("row failed");
        });
        ADD_FAILURE() << "no exception";
      } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "row failed");
      }
    }
  }
}

TEST(RowThreads, NoRowsCallsNothing) {
  bool called = false;
  ForEachRowBlock(0, kWideRow, 4, [&](int, int) { called = true; });
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace colvarin
