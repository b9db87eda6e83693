/*
 * Tallies pixels in one flat table of counters indexed by the packed colour, so no search or
 * hashing is needed. Add turns a bitmap into row pointers; AddRows cuts these into chunks, halves
 * the older counts when the total would pass 32 bits, and hands each chunk to threads that share
 * the table. Colors then scans the table, skipping blocks not marked as touched.
 */
#include "gif/TrueColorHistogram.h"

#include <algorithm>
#include <atomic>

#include "gif/WorkerThreads.h"
#include "platform/Exceptions.h"

namespace colvarin {

namespace {

constexpr int64_t kColors = int64_t{1} << 24;

// Red sits in the low byte, so ascending keys run by blue, then green, then red: blue 1, green 2,
// red 3 gives 0x010203.
inline uint32_t Key(const uint8_t* Bgr) { return Bgr[2] | (uint32_t{Bgr[1]} << 8) | (uint32_t{Bgr[0]} << 16); }

}  // namespace

TTrueColorHistogram::TTrueColorHistogram() : Table_(kColors * static_cast<int64_t>(sizeof(uint32_t))) {}

void TTrueColorHistogram::Add(const TBitmap& Bitmap) {
  // Tested before the format, so an empty bitmap adds nothing instead of raising.
  if (Bitmap.Empty()) return;
  if (Bitmap.PixelFormat() != pf24bit) throw EInvalidGraphic("Bitmap is not 24-bit");
  std::vector<const uint8_t*> rows(static_cast<size_t>(Bitmap.Height()));
  for (int y = 0; y < Bitmap.Height(); ++y) rows[static_cast<size_t>(y)] = Bitmap.ScanLine(y);
  AddRows(rows, Bitmap.Width());
}

void TTrueColorHistogram::AddRows(const std::vector<const uint8_t*>& Rows, int Width) {
  if (Width <= 0) return;
  // Counts are 32 bits: before they could overflow (frames of billions of pixels) the
  // ones so far are halved, rounded up so that no colour is lost.
  const size_t rowsAtOnce = std::max<size_t>(1, (UINT32_MAX / 2) / static_cast<size_t>(Width));
  for (size_t first = 0; first < Rows.size(); first += rowsAtOnce) {
    const size_t count = std::min(rowsAtOnce, Rows.size() - first);
    const uint64_t pixels = static_cast<uint64_t>(Width) * count;
    if (Weight_ + pixels > UINT32_MAX) Halve();
    AddChunk(std::span(Rows).subspan(first, count), Width);
    Weight_ += pixels;
  }
}

// Rounding up turns 5 into 3 and keeps 1 at 1. Weight_ is summed afresh, since the rounding can
// leave more than half the old total.
void TTrueColorHistogram::Halve() {
  uint32_t* counts = Counts();
  Weight_ = 0;
  for (int64_t key = 0; key < kColors; ++key) {
    counts[key] = counts[key] / 2 + (counts[key] & 1);
    Weight_ += counts[key];
  }
}

void TTrueColorHistogram::AddChunk(std::span<const uint8_t* const> Rows, int Width) {
  const int64_t pixels = static_cast<int64_t>(Width) * static_cast<int64_t>(Rows.size());
  const int pieces = std::min(PiecesFor(pixels, 1 << 18), 8);
  uint32_t* counts = Counts();
  RunSideBySide(pieces, [&](int Piece) {
    const size_t begin = Rows.size() * static_cast<size_t>(Piece) / static_cast<size_t>(pieces);
    const size_t end = Rows.size() * static_cast<size_t>(Piece + 1) / static_cast<size_t>(pieces);
    for (size_t y = begin; y < end; ++y) {
      const uint8_t* p = Rows[y];
      const uint8_t* const last = p + 3 * static_cast<size_t>(Width);
      // A run of one colour is counted once: flat areas then cost the pieces no
      // fight over the same counter.
      while (p < last) {
        const uint32_t key = Key(p);
        uint32_t run = 1;
        for (p += 3; p < last && Key(p) == key; p += 3) ++run;
        // Threads may meet on one counter, so the add is atomic; relaxed order is enough because
        // only the sums matter and they are read after the threads are joined.
        std::atomic_ref<uint32_t>(counts[key]).fetch_add(run, std::memory_order_relaxed);
        std::atomic_ref<uint8_t>(Touched_[key >> kBlockBits]).store(1, std::memory_order_relaxed);
      }
    }
  });
}

std::vector<TColorCount> TTrueColorHistogram::Colors() const {
  const uint32_t* counts = Counts();
  constexpr int kPieces = 16;
  std::vector<std::vector<TColorCount>> parts(kPieces);
  // Each piece lists one sixteenth of the table; the pieces are joined in order.
  const int workers = std::min(kPieces, PiecesFor(kColors, 1 << 20));
  RunSideBySide(workers, [&](int Worker) {
    // With 3 workers, worker 1 takes pieces 1, 4, 7, 10 and 13; each part has a single writer, so
    // no lock is needed.
    for (int piece = Worker; piece < kPieces; piece += workers) {
      std::vector<TColorCount>& part = parts[static_cast<size_t>(piece)];
      const int64_t begin = kColors / kPieces * piece, end = begin + kColors / kPieces;
      // Pieces start on a block boundary, so an untouched block is met at its first key; adding
      // 4095 plus the loop's own step lands on the next block.
      for (int64_t key = begin; key < end; ++key)
        if (!Touched_[static_cast<size_t>(key >> kBlockBits)])
          key += (int64_t{1} << kBlockBits) - 1;
        else if (counts[key] != 0)
          part.push_back({static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key >> 16),
                          counts[key]});
    }
  });
  std::vector<TColorCount> all;
  size_t total = 0;
  for (const auto& part : parts) total += part.size();
  all.reserve(total);
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace colvarin
