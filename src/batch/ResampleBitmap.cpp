/*
 * Shrinks or enlarges by averaging boxes of source pixels. Each axis is first cut into source
 * ranges, one per target index; then each band of source rows is summed per column, and those sums
 * are gathered over the column ranges. The result is built apart from Target and handed over last,
 * so Source and Target may be the same object.
 */
#include "batch/ResampleBitmap.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace colvarin {

namespace {

struct Span {
  int First;
  int Last;  // inclusive
};

// Source ranges of every target index along one axis.
std::vector<Span> Spans(int SourceSize, int TargetSize) {
  const double d = static_cast<double>(SourceSize) / TargetSize;
  std::vector<Span> spans(static_cast<size_t>(TargetSize));
  for (int k = 0; k < TargetSize; ++k) {
    // Neighbouring ranges round the same boundary, so shrinking leaves no gap or overlap: 5 to 2
    // gives d = 2.5 and the ranges 0-1 and 2-4.
    int first = static_cast<int>(std::nearbyint(k * d));
    int last = static_cast<int>(std::nearbyint((k + 1) * d)) - 1;
    first = std::clamp(first, 0, SourceSize - 1);
    // When enlarging, last can fall below first; raising it to first keeps the pixel count above
    // zero for the division later.
    last = std::clamp(last, first, SourceSize - 1);
    spans[static_cast<size_t>(k)] = {first, last};
  }
  return spans;
}

}  // namespace

int ScaledSize(int Size, double Scale) {
  // The minimum of 1 also keeps Spans from dividing by zero when Scale is 0.
  return std::max(1, static_cast<int>(std::nearbyint(Scale * Size)));
}

void ResampleBitmap(const TBitmap& Source, TBitmap& Target, double Scale) {
  const TBitmap* source = &Source;
  TBitmap converted;
  if (Source.PixelFormat() != pf24bit) {
    converted.Assign(&Source);
    converted.SetPixelFormat(pf24bit);
    source = &converted;
  }
  const int sw = source->Width(), sh = source->Height();
  TBitmap result(0, 0, pf24bit);
  // An empty side must leave here: ScaledSize would still answer 1, and Spans would clamp to an
  // upper bound of -1.
  if (sw == 0 || sh == 0) {
    Target.TakeFrom(std::move(result));
    return;
  }
  const int tw = ScaledSize(sw, Scale), th = ScaledSize(sh, Scale);
  result.SetSize(tw, th);
  const std::vector<Span> columns = Spans(sw, tw);
  const std::vector<Span> rows = Spans(sh, th);
  std::vector<uint64_t> columnSums(static_cast<size_t>(sw) * 3);
  for (int ty = 0; ty < th; ++ty) {
    const Span band = rows[static_cast<size_t>(ty)];
    std::fill(columnSums.begin(), columnSums.end(), 0);
    for (int sy = band.First; sy <= band.Last; ++sy) {
      const uint8_t* in = source->ScanLine(sy);
      for (size_t i = 0; i < columnSums.size(); ++i) columnSums[i] += in[i];
    }
    const uint64_t bandRows = static_cast<uint64_t>(band.Last - band.First + 1);
    uint8_t* out = result.ScanLine(ty);
    for (int tx = 0; tx < tw; ++tx) {
      const Span span = columns[static_cast<size_t>(tx)];
      uint64_t b = 0, g = 0, r = 0;
      for (int sx = span.First; sx <= span.Last; ++sx) {
        b += columnSums[3 * static_cast<size_t>(sx)];
        g += columnSums[3 * static_cast<size_t>(sx) + 1];
        r += columnSums[3 * static_cast<size_t>(sx) + 2];
      }
      // Truncation example: a 2 by 2 box with a channel sum of 1023 gives 1023 / 4 = 255.
      const uint64_t count = bandRows * static_cast<uint64_t>(span.Last - span.First + 1);
      out[3 * tx] = static_cast<uint8_t>(b / count);
      out[3 * tx + 1] = static_cast<uint8_t>(g / count);
      out[3 * tx + 2] = static_cast<uint8_t>(r / count);
    }
  }
  Target.TakeFrom(std::move(result));
}

}  // namespace colvarin
