// The octree quantizer: leaves, merging of the deepest node made last, and
// the order in which the colours come out.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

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

// Picture rows of blue-green-red pixels for the threaded build.
struct Rows {
  int Width = 0;
  std::vector<std::vector<uint8_t>> Data;
  std::vector<const uint8_t*> Pointers() const {
    std::vector<const uint8_t*> p;
    for (const auto& row : Data) p.push_back(row.data());
    return p;
  }
};

enum class Content { Photo, FewColours, LateNewColours };

Rows MakeRows(Content Kind, int Width, int Height, unsigned Seed) {
  Rows rows{Width, {}};
  std::mt19937 rng(Seed);
  for (int y = 0; y < Height; ++y) {
    std::vector<uint8_t> row(static_cast<size_t>(Width) * 3);
    for (int x = 0; x < Width; ++x) {
      int r, g, b;
      switch (Kind) {
        case Content::Photo:  // gradients with grain: many merges at every level
          r = x * 255 / Width + static_cast<int>(rng() % 24);
          g = y * 255 / Height + static_cast<int>(rng() % 24);
          b = (x + y) % 256;
          break;
        case Content::FewColours:  // long runs of a few colours, coming back in every band
          r = (x / 7 % 3) * 100;
          g = (y / 5 % 4) * 80;
          b = 60;
          break;
        default:  // the colours seen first in a band return in later bands, new ones arrive at the bottom
          r = static_cast<int>(rng() % (y < Height / 2 ? 64 : 256));
          g = static_cast<int>(rng() % 64);
          b = static_cast<int>(rng() % (y < Height / 2 ? 8 : 256));
          break;
      }
      row[static_cast<size_t>(x) * 3 + 0] = static_cast<uint8_t>(std::min(b, 255));
      row[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>(std::min(g, 255));
      row[static_cast<size_t>(x) * 3 + 2] = static_cast<uint8_t>(std::min(r, 255));
    }
    rows.Data.push_back(std::move(row));
  }
  return rows;
}

void ExpectSameTree(const TOctreeNode* A, const TOctreeNode* B, const std::string& Path) {
  ASSERT_EQ(A == nullptr, B == nullptr) << Path;
  if (A == nullptr) return;
  ASSERT_EQ(A->Leaf, B->Leaf) << Path;
  ASSERT_EQ(A->Pixels, B->Pixels) << Path;
  ASSERT_EQ(A->SumRed, B->SumRed) << Path;
  ASSERT_EQ(A->SumGreen, B->SumGreen) << Path;
  ASSERT_EQ(A->SumBlue, B->SumBlue) << Path;
  for (size_t i = 0; i < 8; ++i) ExpectSameTree(A->Children[i].get(), B->Children[i].get(), Path + char('0' + i));
}

// The limits of every method that builds a tree: rdOctree with 1 to 8 bits, rdOctreeSystem.
TEST(ColorQuantizer, ThreadedBuildGivesTheTreeOfTheScanOrder) {
  const int limits[] = {2, 4, 8, 16, 32, 64, 128, 256, 236};
  // One thread takes the same way as several once the picture is large enough.
  struct TRun {
    int Width, Height;
    std::vector<int> Threads;
  };
  // The last: a band meets more new colours than a block of its list holds.
  const TRun runs[] = {{97, 61, {2, 5, 17}}, {331, 199, {1}}, {420, 400, {2}}};
  for (const TRun& run : runs) {
    for (Content kind : {Content::Photo, Content::FewColours, Content::LateNewColours}) {
      const Rows rows = MakeRows(kind, run.Width, run.Height, 3);
      const std::vector<const uint8_t*> pointers = rows.Pointers();
      for (int limit : limits) {
        TColorQuantizer serial(limit, 8);
        for (const uint8_t* row : pointers) serial.AddRow(row, rows.Width);
        for (int threads : run.Threads) {
          SCOPED_TRACE("content " + std::to_string(static_cast<int>(kind)) + " limit " + std::to_string(limit) +
                       " threads " + std::to_string(threads));
          TColorQuantizer threaded(limit, 8);
          threaded.AddRows(pointers, rows.Width, threads);
          EXPECT_EQ(threaded.Leaves(), serial.Leaves());
          ExpectSameTree(threaded.Root(), serial.Root(), "root ");
          // The reducible lists too: further colours fold the same nodes in both trees.
          TColorQuantizer again(limit, 8);
          again.AddRows(pointers, rows.Width, threads);
          TColorQuantizer reference(limit, 8);
          for (const uint8_t* row : pointers) reference.AddRow(row, rows.Width);
          for (int i = 0; i < 300; ++i) {
            const auto c = static_cast<uint8_t>(i * 37 + 11);
            again.InsertColor(c, static_cast<uint8_t>(255 - c), static_cast<uint8_t>(i));
            reference.InsertColor(c, static_cast<uint8_t>(255 - c), static_cast<uint8_t>(i));
          }
          ExpectSameTree(again.Root(), reference.Root(), "after more colours ");
        }
      }
    }
  }
}

}  // namespace
}  // namespace colvarin
