// The order of a global table: the frames drawn on it reach the smallest code sizes
// their colours allow, and the colours no frame draws come last.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "gif/DIB.h"
#include "gif/GlobalTableOrder.h"

namespace colvarin {
namespace {

TTableUse Use(std::vector<int> Colours, bool Transparent) {
  TTableUse use;
  for (int c : Colours) use.Drawn[static_cast<size_t>(c)] = true;
  use.Transparent = Transparent;
  use.Weight = static_cast<int64_t>(Colours.size());
  return use;
}

std::vector<int> Range(int First, int Last) {
  std::vector<int> colours(static_cast<size_t>(Last - First + 1));
  std::iota(colours.begin(), colours.end(), First);
  return colours;
}

std::vector<int> Join(std::vector<int> A, const std::vector<int>& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

TEST(GlobalTableOrder, FramesReachTheSmallestCodeSizeTheirColoursAllow) {
  struct Case {
    const char* Name;
    int Colours;
    std::vector<TTableUse> Frames;
    std::vector<int> CodeSizes;  // of each frame, once renumbered
  };
  const Case cases[] = {
      // Frames inside frames: 7 colours within the 11 of another (with its transparent
      // index), and a frame of 200 colours that needs 8 bits anyway.
      {"nested",
       256,
       {Use(Range(200, 209), true), Use(Range(0, 199), false), Use(Join(Range(150, 155), {205}), false)},
       {4, 8, 3}},
      // Three frames share 60 colours and add 5 each; a fourth of 120 other colours
      // would leave none of them room under 128.
      {"shared",
       256,
       {Use(Join(Range(0, 59), Range(130, 134)), true), Use(Range(100, 219), true),
        Use(Join(Range(0, 59), Range(140, 144)), true), Use(Join(Range(0, 59), Range(150, 154)), false)},
       {7, 8, 7, 7}},
      // Three colours at the end of a small table take the smallest code size.
      {"small table", 16, {Use({13, 14, 15}, true)}, {2}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Name);
    const std::vector<int> order = GlobalTableOrder(test.Colours, test.Frames);
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> every(static_cast<size_t>(test.Colours));
    std::iota(every.begin(), every.end(), 0);
    ASSERT_EQ(sorted, every);
    std::vector<int> position(order.size());
    for (size_t i = 0; i < order.size(); ++i) position[static_cast<size_t>(order[i])] = static_cast<int>(i);
    std::vector<bool> drawn(order.size());
    for (size_t f = 0; f < test.Frames.size(); ++f) {
      const TTableUse& use = test.Frames[f];
      int highest = 0, count = 0;
      for (size_t c = 0; c < order.size(); ++c)
        if (use.Drawn[c]) {
          highest = std::max(highest, position[c]);
          drawn[c] = true;
          ++count;
        }
      // The transparent index takes the first position the frame does not draw.
      const int needed = std::max(highest + 1, count + (use.Transparent ? 1 : 0));
      EXPECT_EQ(std::max(2, BitsForColorCount(needed)), test.CodeSizes[f]) << f;
    }
    const int used = static_cast<int>(std::count(drawn.begin(), drawn.end(), true));
    for (size_t c = 0; c < order.size(); ++c)
      if (!drawn[c]) {
        EXPECT_GE(position[c], used) << c;
      }
  }
}

}  // namespace
}  // namespace colvarin
