// The octree quantizer: leaves, merging of the deepest node made last, and
// the order in which the colours come out.
#include <gtest/gtest.h>

#include <set>

#include "gif/Quantizer.h"

namespace colvarin {
namespace {

struct Rgb {
  uint8_t R, G, B;
  auto operator<=>(const Rgb&) const = default;
};

// 234 colours that differ in their top seven bits, so each has its own level-7 node.
std::vector<Rgb> DistinctCells() {
  std::vector<Rgb> colors;
  for (int i = 0; i < 234; ++i) colors.push_back({static_cast<uint8_t>(2 * (i % 128)), static_cast<uint8_t>(2 * (i / 128)), 0});
  return colors;
}

const TOctreeNode* NodeAt(const TOctreeNode* Root, Rgb C, int Depth) {
  const TOctreeNode* node = Root;
  for (int level = 0; level < Depth && node != nullptr && !node->Leaf; ++level) {
    const int shift = 7 - level;
    const int child = (((C.R >> shift) & 1) << 2) | (((C.G >> shift) & 1) << 1) | ((C.B >> shift) & 1);
    node = node->Children[static_cast<size_t>(child)].get();
  }
  return node;
}

TEST(ColorQuantizer, KeepsEveryColourUpToTheLimit) {
  TColorQuantizer q(236, 8);
  std::vector<Rgb> colors = DistinctCells();
  colors.push_back({101, 101, 101});
  colors.push_back({100, 101, 101});
  for (const Rgb& c : colors) q.InsertColor(c.R, c.G, c.B);
  EXPECT_EQ(q.Leaves(), 236);
  std::array<TRGBQuad, 256> table{};
  ASSERT_EQ(q.CollectColors(table), 236);
  std::set<Rgb> collected;
  for (int i = 0; i < 236; ++i) collected.insert({table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue});
  EXPECT_EQ(collected, std::set<Rgb>(colors.begin(), colors.end()));
}

TEST(ColorQuantizer, TheColourOverTheLimitMergesTheLastLevelSevenNode) {
  TColorQuantizer q(236, 8);
  for (const Rgb& c : DistinctCells()) q.InsertColor(c.R, c.G, c.B);
  // Three colours of one level-7 cell, the last level-7 node made.
  for (int i = 0; i < 5; ++i) q.InsertColor(101, 101, 101);
  q.InsertColor(100, 101, 101);
  ASSERT_EQ(q.Leaves(), 236);
  q.InsertColor(101, 100, 101);
  // Three leaves became one.
  EXPECT_EQ(q.Leaves(), 235);
  const TOctreeNode* merged = NodeAt(q.Root(), {101, 101, 101}, 8);
  ASSERT_NE(merged, nullptr);
  EXPECT_TRUE(merged->Leaf);
  EXPECT_EQ(merged->Pixels, 7u);
  EXPECT_EQ(merged->SumRed, 5u * 101 + 100 + 101);
  EXPECT_EQ(merged->SumGreen, 5u * 101 + 101 + 100);
  EXPECT_EQ(merged->SumBlue, 7u * 101);
  for (const auto& child : merged->Children) EXPECT_EQ(child, nullptr);
  // The other cells are untouched: a colour of the first cell is still its own leaf at level 8.
  EXPECT_TRUE(NodeAt(q.Root(), {0, 0, 0}, 8)->Leaf);
  EXPECT_EQ(NodeAt(q.Root(), {0, 0, 0}, 7)->Leaf, false);
}

TEST(ColorQuantizer, CollectsInCellOrderWithTruncatedAverages) {
  TColorQuantizer q(8, 8);
  // Appearance order is not cell order.
  q.InsertColor(255, 255, 255);
  q.InsertColor(0, 0, 255);
  q.InsertColor(255, 0, 0);
  q.InsertColor(0, 0, 0);
  std::array<TRGBQuad, 256> table{};
  ASSERT_EQ(q.CollectColors(table), 4);
  EXPECT_EQ(table[0], (TRGBQuad{0, 0, 0, 0}));
  EXPECT_EQ(table[1], (TRGBQuad{255, 0, 0, 0}));  // blue
  EXPECT_EQ(table[2], (TRGBQuad{0, 0, 255, 0}));  // red
  EXPECT_EQ(table[3], (TRGBQuad{255, 255, 255, 0}));

  // A limit of one folds everything into the root; the average truncates.
  TColorQuantizer one(1, 8);
  one.InsertColor(0, 0, 0);
  one.InsertColor(255, 10, 3);
  EXPECT_EQ(one.Leaves(), 1);
  ASSERT_EQ(one.CollectColors(table), 1);
  EXPECT_EQ(table[0], (TRGBQuad{1, 5, 127, 0}));
}

TEST(ColorQuantizer, SumsOfAHugeLeafDoNotWrap) {
  // 255 x 16843010 pixels passes 2^32: a 32-bit channel sum would wrap and darken the average.
  TColorQuantizer q(236, 8);
  constexpr uint32_t kPixels = 16843010;
  for (uint32_t i = 0; i < kPixels; ++i) q.InsertColor(255, 255, 255);
  q.InsertColor(0, 0, 0);
  std::array<TRGBQuad, 256> table{};
  ASSERT_EQ(q.CollectColors(table), 2);
  EXPECT_EQ(table[0], (TRGBQuad{0, 0, 0, 0}));
  EXPECT_EQ(table[1], (TRGBQuad{255, 255, 255, 0}));

  // Folded into one leaf with the black pixel: (255 x 16843010) div 16843011 = 254.
  TColorQuantizer one(1, 8);
  for (uint32_t i = 0; i < kPixels; ++i) one.InsertColor(255, 255, 255);
  one.InsertColor(0, 0, 0);
  ASSERT_EQ(one.CollectColors(table), 1);
  EXPECT_EQ(table[0], (TRGBQuad{254, 254, 254, 0}));
}

}  // namespace
}  // namespace colvarin
