#include "gif/Quantizer.h"

#include <algorithm>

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

bool TColorQuantizer::AddBitmap(TDIBReader& Reader) {
  TBitmap& bitmap = Reader.Bitmap();
  const int width = bitmap.Width();
  for (int y = 0; y < bitmap.Height(); ++y) AddRow(Reader.ScanLine(y), width);
  return true;
}

void TColorQuantizer::AddRow(const uint8_t* Bgr, int Count) {
  for (int x = 0; x < Count; ++x, Bgr += 3) InsertColor(Bgr[2], Bgr[1], Bgr[0]);
}

void TColorQuantizer::InsertColor(uint8_t Red, uint8_t Green, uint8_t Blue) {
  const uint32_t color = Red | (Green << 8) | (Blue << 16);
  TOctreeNode* node;
  if (LastLeaf_ != nullptr && color == LastColor_) {
    node = LastLeaf_;
  } else {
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
      node = slot->get();
      if (node->Leaf) break;
      const int shift = 7 - level;
      const int child = (((Red >> shift) & 1) << 2) | (((Green >> shift) & 1) << 1) | ((Blue >> shift) & 1);
      slot = &node->Children[static_cast<size_t>(child)];
    }
    LastLeaf_ = node;
    LastColor_ = color;
  }
  ++node->Pixels;
  node->SumRed += Red;
  node->SumGreen += Green;
  node->SumBlue += Blue;
  while (Leaves_ > ColorLimit_ && MergeDeepest()) {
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
