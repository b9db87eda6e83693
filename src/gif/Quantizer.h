// The octree colour quantizer: pixels are summed into the cells of an octree
// whose leaves are the palette colours; when there are more leaves than the
// limit, the deepest interior node made last is folded into one leaf.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "gif/DIB.h"
#include "platform/Types.h"

namespace colvarin {

class TOctreeNode : public TObject {
public:
  std::string ClassName() const override { return "TOctreeNode"; }
  // Children go from index 7 down to 0, as they were numbered.
  ~TOctreeNode() override {
    for (int i = 7; i >= 0; --i) Children[static_cast<size_t>(i)].reset();
  }

  bool Leaf = false;
  uint32_t Pixels = 0;
  // 64 bits: a 32-bit sum overflows for a white picture of 17 million pixels.
  uint64_t SumRed = 0;
  uint64_t SumGreen = 0;
  uint64_t SumBlue = 0;
  TOctreeNode* NextReducible = nullptr;
  std::array<std::unique_ptr<TOctreeNode>, 8> Children;
  // Where the pixels of a leaf are summed when several threads count them.
  int SumSlot = -1;
};

// One collected colour, in colour-table order.
struct TRGBQuad {
  uint8_t rgbBlue = 0;
  uint8_t rgbGreen = 0;
  uint8_t rgbRed = 0;
  uint8_t rgbReserved = 0;
  bool operator==(const TRGBQuad&) const = default;
};

class TColorQuantizer : public TObject {
public:
  TColorQuantizer(int ColorLimit, int TreeDepth);
  ~TColorQuantizer() override;
  TColorQuantizer(const TColorQuantizer&) = delete;
  TColorQuantizer& operator=(const TColorQuantizer&) = delete;
  std::string ClassName() const override { return "TColorQuantizer"; }

  // Feeds every pixel of a 24-bit reader, rows from the top, pixels from the left,
  // on as many threads as the picture is worth, at most Threads (0: one per core).
  bool AddBitmap(TDIBReader& Reader, int Threads = 0);
  // Feeds one row of blue-green-red pixels.
  void AddRow(const uint8_t* Bgr, int Count);
  // Feeds the rows (Width blue-green-red pixels each) top row first, on up to
  // Threads threads. The tree comes out exactly as InsertColor in scan order
  // makes it: its shape depends only on the order in which each distinct colour
  // first appears (a colour seen before always ends in a leaf that stands, and
  // so neither creates nor merges a node), and a leaf's sums are the sums of
  // the pixels whose colour ends in it, in whatever order they are added. So
  // the distinct colours are found on several threads, replayed in order on
  // one, and the pixels summed into the final leaves on several.
  void AddRows(std::span<const uint8_t* const> Rows, int Width, int Threads);
  void InsertColor(uint8_t Red, uint8_t Green, uint8_t Blue);
  // Writes the leaf colours in cell order (at most Table.size()); returns how many.
  int CollectColors(std::span<TRGBQuad> Table) const;

  int Leaves() const { return Leaves_; }
  int ColorLimit() const { return ColorLimit_; }
  int TreeDepth() const { return TreeDepth_; }
  const TOctreeNode* Root() const { return Root_.get(); }

private:
  // The leaf of a colour, made with the nodes on its way when missing.
  TOctreeNode* Place(uint8_t Red, uint8_t Green, uint8_t Blue);
  void MergeToLimit() {
    while (Leaves_ > ColorLimit_ && MergeDeepest()) {
    }
  }
  // False when no interior node is left to fold.
  bool MergeDeepest();
  void FreeTree();

  std::unique_ptr<TOctreeNode> Root_;
  int Leaves_ = 0;
  std::array<TOctreeNode*, 8> ReducibleLists_{};
  int ColorLimit_;
  int TreeDepth_;
  // The leaf the last colour went into; no merge since means it still stands.
  TOctreeNode* LastLeaf_ = nullptr;
  uint32_t LastColor_ = 0;
};

}  // namespace colvarin
