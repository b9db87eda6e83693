/*
 * Keeps a table of up to 256 red, green, blue triples in one flat byte vector and edits, loads,
 * sorts and saves it. The base class does the table work, while the global and local maps supply
 * what depends on pixels, namely counting their use and rewriting their values. SortByUsage moves
 * the pixel values along with the entries, so the frames keep their colours. NotifyChanged hands a
 * null palette to the owning picture or frame after a change such as Add or Delete.
 */
#include "gif/GIFColorMap.h"

#include <algorithm>
#include <cstring>

#include "gif/GIFException.h"
#include "gif/GIFImage.h"
#include "platform/Bitmap.h"

namespace colvarin {

// Index is not checked here; callers keep it within 0 to Count_ - 1.
TGIFColor TGIFColorMap::Entry(int Index) const {
  const uint8_t* p = &RGBEntries_[static_cast<size_t>(Index) * 3];
  return {p[0], p[1], p[2]};
}

void TGIFColorMap::SetEntry(int Index, TGIFColor Color) {
  if (Index < 0 || Index >= Count_) throw GIFException(sBadColorIndex);
  uint8_t* p = &RGBEntries_[static_cast<size_t>(Index) * 3];
  p[0] = Color.Red;
  p[1] = Color.Green;
  p[2] = Color.Blue;
}

void TGIFColorMap::Clear() {
  RGBEntries_.clear();
  RGBEntries_.shrink_to_fit();
  Count_ = 0;
  Capacity_ = 0;
  Sorted_ = false;
}

// Grows the storage in steps and leaves Count_ alone: up to 16 entries give 16, beyond that the
// next multiple of 32, so 17 gives 32 and 33 gives 64. The result stops at 256 entries.
void TGIFColorMap::Reserve(int N) {
  if (N < Capacity_) return;
  int capacity = N <= 16 ? 16 : (N + 31) / 32 * 32;
  capacity = std::min(capacity, 256);
  Capacity_ = capacity;
  RGBEntries_.resize(static_cast<size_t>(capacity) * 3, 0);
}

int TGIFColorMap::Add(TColor Color) {
  if (Count_ >= 256) throw GIFException(sTooManyColors);
  if (Count_ >= Capacity_) Reserve(Count_ + 1);
  const TGIFColor c = GIFColorOf(Color);
  uint8_t* p = &RGBEntries_[static_cast<size_t>(Count_) * 3];
  p[0] = c.Red;
  p[1] = c.Green;
  p[2] = c.Blue;
  ++Count_;
  // The new entry has no known rank by use, so the order can no longer be called sorted.
  Sorted_ = false;
  NotifyChanged();
  return Count_ - 1;
}

int TGIFColorMap::AddIfAbsent(TColor Color) {
  const int index = IndexOf(Color);
  return index >= 0 ? index : Add(Color);
}

// The direction matters only for duplicate colours: a sorted map gives the lowest index, which is
// the most used one, and an unsorted map gives the highest, which is the latest added.
int TGIFColorMap::IndexOf(TColor Color) const {
  const TGIFColor c = GIFColorOf(Color);
  if (Sorted_) {
    for (int i = 0; i < Count_; ++i)
      if (Entry(i) == c) return i;
  } else {
    for (int i = Count_ - 1; i >= 0; --i)
      if (Entry(i) == c) return i;
  }
  return -1;
}

// Entries above Index move down by one, but pixels are not remapped: a caller with pixels that use
// those entries has to adjust them itself.
void TGIFColorMap::Delete(int Index) {
  if (Index < 0 || Index >= Count_) throw GIFException(sBadColorIndex);
  std::memmove(&RGBEntries_[static_cast<size_t>(Index) * 3], &RGBEntries_[static_cast<size_t>(Index + 1) * 3],
               static_cast<size_t>(Count_ - Index - 1) * 3);
  --Count_;
  Sorted_ = false;
  NotifyChanged();
}

TColor TGIFColorMap::ColorAt(int Index) {
  if (Index < 0 || Index >= Count_) {
    ReportWarning(1, sBadColorIndex);
    if (Count_ == 0) throw GIFException(sEmptyColorMap);
    Index = 0;
  }
  return ColorOfGIF(Entry(Index));
}

// The smallest number of bits that can index every entry, at least 1 unless the map is empty: 5
// entries give 3, 256 give 8.
int TGIFColorMap::TableBits() const {
  if (Count_ == 0) return 0;
  int bits = 1;
  while ((1 << bits) < Count_) ++bits;
  return bits;
}

// A null palette counts as an empty one and leaves the map cleared.
void TGIFColorMap::LoadFromPalette(const TPalette* Palette) {
  Clear();
  const int n = Palette ? std::min(Palette->Count(), 256) : 0;
  if (n == 0) return;
  Reserve(n);
  for (int i = 0; i < n; ++i) {
    const TPaletteEntry& e = (*Palette)[i];
    uint8_t* p = &RGBEntries_[static_cast<size_t>(i) * 3];
    p[0] = e.peRed;
    p[1] = e.peGreen;
    p[2] = e.peBlue;
  }
  Count_ = n;
  NotifyChanged();
}

void TGIFColorMap::LoadFromRGBQuads(std::span<const uint8_t> Quads, int N) {
  Clear();
  // N is cut to the whole quads present as well as to 256, so a short span is not read past its
  // end.
  N = std::min({N, 256, static_cast<int>(Quads.size() / 4)});
  if (N <= 0) return;
  Reserve(N);
  for (int i = 0; i < N; ++i) {
    const uint8_t* q = &Quads[static_cast<size_t>(i) * 4];
    uint8_t* p = &RGBEntries_[static_cast<size_t>(i) * 3];
    p[0] = q[2];
    p[1] = q[1];
    p[2] = q[0];
  }
  Count_ = N;
  NotifyChanged();
}

void TGIFColorMap::LoadFromDIBSection(const TBitmap& Bitmap) {
  uint8_t quads[1024] = {};
  int n = 0;
  if (const TPalette* palette = Bitmap.GetPalette()) {
    n = std::min(palette->Count(), 256);
    for (int i = 0; i < n; ++i) {
      const TPaletteEntry& e = (*palette)[i];
      quads[i * 4] = e.peBlue;
      quads[i * 4 + 1] = e.peGreen;
      quads[i * 4 + 2] = e.peRed;
    }
  }
  LoadFromRGBQuads(quads, n);
  // LoadFromRGBQuads returns before notifying when there are no entries, so this call covers a
  // bitmap without a palette, whose load has just emptied the map.
  NotifyChanged();
}

std::unique_ptr<TPalette> TGIFColorMap::CreatePaletteHandle() const {
  if (Count_ == 0) return nullptr;
  std::vector<TPaletteEntry> entries(static_cast<size_t>(Count_));
  for (int i = 0; i < Count_; ++i) {
    const TGIFColor c = Entry(i);
    entries[static_cast<size_t>(i)] = {c.Red, c.Green, c.Blue, PC_NOCOLLAPSE};
  }
  return std::make_unique<TPalette>(std::move(entries));
}

void TGIFColorMap::Assign(const TPersistent* Source) {
  if (const auto* source = dynamic_cast<const TGIFColorMap*>(Source)) {
    // Clear would otherwise empty the source before it is copied.
    if (source == this) return;
    Clear();
    Capacity_ = source->Capacity_;
    Count_ = source->Count_;
    Sorted_ = source->Sorted_;
    // The vector is sized by the capacity, not the count, because Add trusts Capacity_ when it
    // writes into the next free entry.
    RGBEntries_.assign(static_cast<size_t>(Capacity_) * 3, 0);
    if (Count_ > 0) std::memcpy(RGBEntries_.data(), source->RGBEntries_.data(), static_cast<size_t>(Count_) * 3);
    NotifyChanged();
    return;
  }
  TPersistent::Assign(Source);
}

// Sorts a histogram of the pixels, then applies the new order to pixels and table alike. With
// counts 5, 0 and 9 for entries 0, 1 and 2 the order becomes 2, 0, 1: pixels of value 2 turn into
// 0, those of 0 into 1, and the unused entry falls off the end, leaving two. The result is true
// when a sort took place, even if the order was already right.
bool TGIFColorMap::SortByUsage() {
  if (Count_ < 2) return false;
  Sorted_ = true;
  TColorHistogram histogram{};
  CountUsage(histogram);
  // Partition sort, most used first; the order among equal counts is what it gives.
  auto sort = [&histogram](auto& self, int low, int high) -> void {
    do {
      int i = low, j = high;
      const int pivot = histogram[static_cast<size_t>((low + high) / 2)].Count;
      do {
        while (histogram[static_cast<size_t>(i)].Count > pivot) ++i;
        while (histogram[static_cast<size_t>(j)].Count < pivot) --j;
        if (i <= j) {
          std::swap(histogram[static_cast<size_t>(i)], histogram[static_cast<size_t>(j)]);
          ++i;
          --j;
        }
      } while (i <= j);
      if (low < j) self(self, low, j);
      low = i;
    } while (low < high);
  };
  sort(sort, 0, Count_ - 1);
  bool changed = false;
  for (int p = 0; p < Count_; ++p)
    if (histogram[static_cast<size_t>(p)].Index != p) changed = true;
  if (!changed) return true;
  // Pixels beyond the table have no entry; they keep their value.
  TColorRemap map;
  for (int i = 0; i < 256; ++i) map[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  for (int p = 0; p < Count_; ++p) map[static_cast<size_t>(histogram[static_cast<size_t>(p)].Index)] = static_cast<uint8_t>(p);
  RemapPixels(map);
  // The entries are permuted from a copy, since writing in place would overwrite triples still to
  // be moved.
  std::vector<uint8_t> old(RGBEntries_);
  int used = Count_;
  for (int p = 0; p < Count_; ++p) {
    std::memcpy(&RGBEntries_[static_cast<size_t>(p) * 3], &old[static_cast<size_t>(histogram[static_cast<size_t>(p)].Index) * 3], 3);
    // Counts descend, so the first zero marks the start of the unused tail.
    if (histogram[static_cast<size_t>(p)].Count == 0 && used == Count_) used = p;
  }
  Count_ = used;
  NotifyChanged();
  return true;
}

// Writes a power of two of entries, the rest filled with black: 5 entries go out as 8, or 24
// bytes.
void TGIFColorMap::SaveToStream(TStream& Stream) const {
  if (Count_ == 0) return;
  const size_t total = size_t{1} << TableBits();
  std::vector<uint8_t> table(total * 3, 0);
  std::memcpy(table.data(), RGBEntries_.data(), static_cast<size_t>(Count_) * 3);
  Stream.WriteBuffer(table.data(), static_cast<int64_t>(table.size()));
}

void TGIFColorMap::LoadFromStream(TStream& Stream, int N) {
  Clear();
  Reserve(N);
  ReadExact(Stream, RGBEntries_.data(), static_cast<int64_t>(N) * 3);
  // Set last, so that the map stays empty if reading throws.
  Count_ = N;
}

// Global map.
void TGIFGlobalColorMap::ReportWarning(int Severity, const std::string& Message) {
  if (Header_ && Header_->Picture()) Header_->Picture()->ReportWarning(this, Severity, Message);
}

// Each slot starts with its own index, which lets the sort carry the old position along with the
// count. Frames that draw with another map are passed over.
void TGIFGlobalColorMap::CountUsage(TColorHistogram& Histogram) {
  for (int i = 0; i < 256; ++i) Histogram[static_cast<size_t>(i)] = {0, i};
  TGIFImage* picture = Header_ ? Header_->Picture() : nullptr;
  if (!picture) return;
  for (int f = 0; f < picture->Images().Count(); ++f) {
    TGIFSubImage* frame = picture->Images().SubImage(f);
    if (&frame->ActiveMap() != this) continue;
    for (uint8_t v : frame->PixelData()) ++Histogram[v].Count;
  }
}

void TGIFGlobalColorMap::RemapPixels(const TColorRemap& Map) {
  TGIFImage* picture = Header_ ? Header_->Picture() : nullptr;
  if (!picture) return;
  for (int f = 0; f < picture->Images().Count(); ++f) {
    TGIFSubImage* frame = picture->Images().SubImage(f);
    if (&frame->ActiveMap() != this) continue;
    for (uint8_t& v : frame->PixelData()) v = Map[v];
    // The transparent index is a pixel value too and has to follow the map, or another colour
    // would become transparent.
    if (frame->Transparent())
      frame->ControlBlock()->SetTransparentIndex(Map[frame->ControlBlock()->TransparentIndex()]);
  }
}

// Without frames all counts would be zero and the sort could drop the whole table as unused.
bool TGIFGlobalColorMap::SortByUsage() {
  TGIFImage* picture = Header_ ? Header_->Picture() : nullptr;
  if (Count() < 2 || !picture || picture->Images().Count() == 0) return false;
  return TGIFColorMap::SortByUsage();
}

void TGIFGlobalColorMap::NotifyChanged() {
  if (Header_ && Header_->Picture()) Header_->Picture()->SetPalette(nullptr);
}

// Local map.
void TGIFLocalColorMap::ReportWarning(int Severity, const std::string& Message) {
  if (Frame_ && Frame_->Picture()) Frame_->Picture()->ReportWarning(this, Severity, Message);
}

// Only the owning frame draws with a local map, so its pixels alone are counted.
void TGIFLocalColorMap::CountUsage(TColorHistogram& Histogram) {
  for (int i = 0; i < 256; ++i) Histogram[static_cast<size_t>(i)] = {0, i};
  if (!Frame_) return;
  for (uint8_t v : Frame_->PixelData()) ++Histogram[v].Count;
}

void TGIFLocalColorMap::RemapPixels(const TColorRemap& Map) {
  if (!Frame_) return;
  for (uint8_t& v : Frame_->PixelData()) v = Map[v];
  if (Frame_->Transparent())
    Frame_->ControlBlock()->SetTransparentIndex(Map[Frame_->ControlBlock()->TransparentIndex()]);
}

void TGIFLocalColorMap::NotifyChanged() {
  if (Frame_) Frame_->SetPalette(nullptr);
}

}  // namespace colvarin
