#include "gif/Quantizer.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "gif/WorkerThreads.h"
#include "platform/Exceptions.h"

namespace colvarin {

TColorQuantizer::TColorQuantizer(int ColorLimit, int TreeDepth)
    : ColorLimit_(std::max(ColorLimit, 1)), TreeDepth_(std::clamp(TreeDepth, 1, 8)) {}

TColorQuantizer::~TColorQuantizer() { FreeTree(); }

void TColorQuantizer::FreeTree() {
  LastLeaf_ = nullptr;
  Root_.reset();
  ReducibleLists_.fill(nullptr);
  Leaves_ = 0;
}

bool TColorQuantizer::AddBitmap(TDIBReader& Reader, int Threads) {
  TBitmap& bitmap = Reader.Bitmap();
  const int width = bitmap.Width(), height = bitmap.Height();
  std::vector<const uint8_t*> rows(static_cast<size_t>(std::max(height, 0)));
  for (int y = 0; y < height; ++y) rows[static_cast<size_t>(y)] = Reader.ScanLine(y);
  int pieces = PiecesFor(static_cast<int64_t>(width) * height, kMinPixelsPerPiece);
  if (Threads > 0) pieces = std::min(pieces, Threads);
  AddRows(rows, width, pieces);
  return true;
}

void TColorQuantizer::AddRow(const uint8_t* Bgr, int Count) {
  for (int x = 0; x < Count; ++x, Bgr += 3) InsertColor(Bgr[2], Bgr[1], Bgr[0]);
}

TOctreeNode* TColorQuantizer::Place(uint8_t Red, uint8_t Green, uint8_t Blue) {
  std::unique_ptr<TOctreeNode>* slot = &Root_;
  for (int level = 0;; ++level) {
    if (!*slot) {
      *slot = std::make_unique<TOctreeNode>();
      TOctreeNode& created = **slot;
      if (level == TreeDepth_) {
        created.Leaf = true;
        ++Leaves_;
      } else {
        created.NextReducible = ReducibleLists_[static_cast<size_t>(level)];
        ReducibleLists_[static_cast<size_t>(level)] = &created;
      }
    }
    TOctreeNode* node = slot->get();
    if (node->Leaf) return node;
    const int shift = 7 - level;
    const int child = (((Red >> shift) & 1) << 2) | (((Green >> shift) & 1) << 1) | ((Blue >> shift) & 1);
    slot = &node->Children[static_cast<size_t>(child)];
  }
}

void TColorQuantizer::InsertColor(uint8_t Red, uint8_t Green, uint8_t Blue) {
  const uint32_t color = Red | (Green << 8) | (Blue << 16);
  TOctreeNode* node;
  if (LastLeaf_ != nullptr && color == LastColor_) {
    node = LastLeaf_;
  } else {
    node = Place(Red, Green, Blue);
    LastLeaf_ = node;
    LastColor_ = color;
  }
  ++node->Pixels;
  node->SumRed += Red;
  node->SumGreen += Green;
  node->SumBlue += Blue;
  MergeToLimit();
}

namespace {

// One bit per 24-bit colour. Taken zeroed from the system, so that the pages a
// picture's colours never reach cost nothing.
class TColorSet {
public:
  TColorSet() : Bits_(static_cast<uint64_t*>(std::calloc(size_t{1} << 18, sizeof(uint64_t)))) {
    if (!Bits_) throw EOutOfMemory(SOutOfMemory);
  }
  // 1 when the colour was not in the set yet, else 0.
  uint32_t Insert(uint32_t Color) {
    uint64_t& word = Bits_.get()[Color >> 6];
    const uint64_t bit = uint64_t{1} << (Color & 63);
    const uint64_t old = word;
    word = old | bit;
    return (old & bit) == 0 ? 1 : 0;
  }
  // True when the colour was not in the set yet.
  bool Add(uint32_t Color) { return Insert(Color) != 0; }

private:
  struct TFree {
    void operator()(uint64_t* P) const { std::free(P); }
  };
  std::unique_ptr<uint64_t, TFree> Bits_;
};

constexpr int kMaxColorBands = 4;

// A band's colours in order of first appearance, in blocks of 256 KB: the list grows
// without copies, and each block goes back as soon as it was replayed.
class TColorList {
public:
  void Add(uint32_t Color) {
    if (Blocks_.empty() || Blocks_.back().size() == kBlock) {
      Blocks_.emplace_back();
      Blocks_.back().reserve(kBlock);
    }
    Blocks_.back().push_back(Color);
  }
  // Calls Fn with each colour in order, and empties the list.
  template <class Fn>
  void Drain(Fn&& F) {
    for (std::vector<uint32_t>& block : Blocks_) {
      for (const uint32_t color : block) F(color);
      std::vector<uint32_t>().swap(block);
    }
    Blocks_.clear();
  }

private:
  static constexpr size_t kBlock = size_t{1} << 16;
  std::vector<std::vector<uint32_t>> Blocks_;
};

struct TLeafSum {
  uint64_t Pixels = 0, Red = 0, Green = 0, Blue = 0;
};

// Rows [First, End) of Piece out of Pieces.
std::pair<size_t, size_t> RowsOf(int Piece, int Pieces, size_t Rows) {
  return {Rows * static_cast<size_t>(Piece) / static_cast<size_t>(Pieces),
          Rows * static_cast<size_t>(Piece + 1) / static_cast<size_t>(Pieces)};
}

void NumberLeaves(TOctreeNode& Node, std::vector<TOctreeNode*>& Leaves) {
  if (Node.Leaf) {
    Node.SumSlot = static_cast<int>(Leaves.size());
    Leaves.push_back(&Node);
    return;
  }
  for (auto& child : Node.Children)
    if (child) NumberLeaves(*child, Leaves);
}

}  // namespace

void TColorQuantizer::AddRows(std::span<const uint8_t* const> Rows, int Width, int Threads) {
  const int pieces = std::clamp(Threads, 1, static_cast<int>(std::max<size_t>(Rows.size(), 1)));
  // Finding the distinct colours first and summing after costs less than walking
  // the tree for every pixel, even on one thread, once the picture outweighs the
  // colour set it needs.
  if (Width <= 0 ||
      (pieces == 1 && static_cast<int64_t>(Width) * static_cast<int64_t>(Rows.size()) < kMinPixelsPerPiece)) {
    for (const uint8_t* row : Rows) AddRow(row, Width);
    return;
  }
  LastLeaf_ = nullptr;

  // The distinct colours of each band of rows, in order of first appearance. Each
  // band needs a set of 2 MB, so there are only a few bands.
  const int bands = std::min(pieces, kMaxColorBands);
  std::vector<TColorList> firsts(static_cast<size_t>(bands));
  std::vector<TColorSet> sets(static_cast<size_t>(bands));
  RunSideBySide(bands, [&](int Piece) {
    TColorSet& set = sets[static_cast<size_t>(Piece)];
    TColorList& first = firsts[static_cast<size_t>(Piece)];
    const auto [begin, end] = RowsOf(Piece, bands, Rows.size());
    // Each row's new colours are gathered without a branch (in a grainy photo
    // whether the next pixel brings a new colour cannot be guessed), then listed.
    std::vector<uint32_t> fresh(static_cast<size_t>(Width));
    for (size_t y = begin; y < end; ++y) {
      const uint8_t* p = Rows[y];
      size_t count = 0;
      for (int x = 0; x < Width; ++x, p += 3) {
        const uint32_t color = p[2] | (p[1] << 8) | (p[0] << 16);
        fresh[count] = color;
        count += set.Insert(color);
      }
      for (size_t i = 0; i < count; ++i) first.Add(fresh[i]);
    }
  });

  // The shape: each colour new to the picture, in scan order, as InsertColor would place it.
  sets.resize(1);
  TColorSet& seen = sets[0];
  for (size_t k = 0; k < firsts.size(); ++k)
    firsts[k].Drain([&](uint32_t Color) {
      if (k > 0 && !seen.Add(Color)) return;
      Place(static_cast<uint8_t>(Color), static_cast<uint8_t>(Color >> 8), static_cast<uint8_t>(Color >> 16));
      MergeToLimit();
    });

  // The sums: every pixel into the leaf its colour ends in.
  std::vector<TOctreeNode*> leaves;
  NumberLeaves(*Root_, leaves);
  // The node where the way of each colour's top four bits ends (a leaf, or the
  // level-4 node to go on from), so that a pixel walks at most four levels.
  std::vector<const TOctreeNode*> jump(4096);
  for (uint32_t key = 0; key < 4096; ++key) {
    const int red = static_cast<int>(key >> 8) << 4, green = static_cast<int>((key >> 4) & 15) << 4,
              blue = static_cast<int>(key & 15) << 4;
    const TOctreeNode* node = Root_.get();
    for (int shift = 7; shift > 3 && node != nullptr && !node->Leaf; --shift) {
      const int child = (((red >> shift) & 1) << 2) | (((green >> shift) & 1) << 1) | ((blue >> shift) & 1);
      node = node->Children[static_cast<size_t>(child)].get();
    }
    jump[key] = node;
  }
  std::vector<std::vector<TLeafSum>> sums(static_cast<size_t>(pieces));
  RunSideBySide(pieces, [&](int Piece) {
    std::vector<TLeafSum>& sum = sums[static_cast<size_t>(Piece)];
    sum.assign(leaves.size(), TLeafSum{});
    const auto [begin, end] = RowsOf(Piece, pieces, Rows.size());
    uint32_t previous = 0xFFFFFFFF;
    TLeafSum* slot = nullptr;
    for (size_t y = begin; y < end; ++y) {
      const uint8_t* p = Rows[y];
      for (int x = 0; x < Width; ++x, p += 3) {
        const uint8_t red = p[2], green = p[1], blue = p[0];
        const uint32_t color = red | (green << 8) | (blue << 16);
        if (color != previous) {
          // Every colour of the picture has its way down to a leaf.
          const TOctreeNode* node = jump[static_cast<size_t>(((red >> 4) << 8) | ((green >> 4) << 4) | (blue >> 4))];
          for (int shift = 3; !node->Leaf; --shift) {
            const int child = (((red >> shift) & 1) << 2) | (((green >> shift) & 1) << 1) | ((blue >> shift) & 1);
            node = node->Children[static_cast<size_t>(child)].get();
          }
          slot = &sum[static_cast<size_t>(node->SumSlot)];
          previous = color;
        }
        ++slot->Pixels;
        slot->Red += red;
        slot->Green += green;
        slot->Blue += blue;
      }
    }
  });
  for (size_t i = 0; i < leaves.size(); ++i) {
    TOctreeNode& leaf = *leaves[i];
    for (const std::vector<TLeafSum>& sum : sums) {
      leaf.Pixels += static_cast<uint32_t>(sum[i].Pixels);
      leaf.SumRed += sum[i].Red;
      leaf.SumGreen += sum[i].Green;
      leaf.SumBlue += sum[i].Blue;
    }
    leaf.SumSlot = -1;
  }
}

bool TColorQuantizer::MergeDeepest() {
  LastLeaf_ = nullptr;
  int level = TreeDepth_ - 1;
  while (ReducibleLists_[static_cast<size_t>(level)] == nullptr && level > 0) --level;
  TOctreeNode* node = ReducibleLists_[static_cast<size_t>(level)];
  if (node == nullptr) return false;
  ReducibleLists_[static_cast<size_t>(level)] = node->NextReducible;
  node->NextReducible = nullptr;
  int removed = 0;
  for (auto& child : node->Children) {
    if (!child) continue;
    node->SumRed += child->SumRed;
    node->SumGreen += child->SumGreen;
    node->SumBlue += child->SumBlue;
    node->Pixels += child->Pixels;
    ++removed;
  }
  for (int i = 7; i >= 0; --i) node->Children[static_cast<size_t>(i)].reset();
  node->Leaf = true;
  Leaves_ = Leaves_ - removed + 1;
  return true;
}

namespace {
void Collect(const TOctreeNode& Node, std::span<TRGBQuad> Table, int& Count) {
  if (Node.Leaf) {
    if (Count < static_cast<int>(Table.size()) && Node.Pixels > 0) {
      TRGBQuad& q = Table[static_cast<size_t>(Count)];
      q.rgbRed = static_cast<uint8_t>(Node.SumRed / Node.Pixels);
      q.rgbGreen = static_cast<uint8_t>(Node.SumGreen / Node.Pixels);
      q.rgbBlue = static_cast<uint8_t>(Node.SumBlue / Node.Pixels);
      q.rgbReserved = 0;
      ++Count;
    }
    return;
  }
  for (const auto& child : Node.Children)
    if (child) Collect(*child, Table, Count);
}
}  // namespace

int TColorQuantizer::CollectColors(std::span<TRGBQuad> Table) const {
  int count = 0;
  if (Root_) Collect(*Root_, Table, count);
  return count;
}

}  // namespace colvarin
