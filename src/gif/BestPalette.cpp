/*
 * Refines an octree palette with k-means and maps a picture onto the result. The pixels are first
 * gathered into a histogram, so each pass works on occupied cells and not on single pixels. A pass
 * assigns every cell to its nearest centre, then moves each centre to the mean of its cells'
 * pixels. Only the histogram and the assignment run on several threads; all sums are integers, so
 * the piece count does not change the palette.
 */
#include "gif/BestPalette.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "gif/ColorLookup.h"
#include "gif/ColorReduction.h"
#include "gif/DIB.h"
#include "gif/WorkerThreads.h"

namespace colvarin {

namespace {

// The histogram has 64 levels a channel.
constexpr int kCells = 1 << 18;
// Means and centres are kept in sixteenths, in integers, so that the palette does not
// depend on how the work was shared out.
constexpr int64_t kScale = 16;

// Pixel count and plain channel sums; keeping sums instead of means lets cells be added together
// without rounding.
struct THistogramCell {
  uint64_t Count = 0, Red = 0, Green = 0, Blue = 0;
};

struct THistogramPoint {
  int64_t Red, Green, Blue;  // the cell's mean, in sixteenths
  const THistogramCell* Cell;
};

struct TPaletteCentre {
  int64_t Red, Green, Blue;  // in sixteenths
};

// Rounded mean in sixteenths: a sum of 10 over 4 pixels gives (160 + 2) / 4 = 40, that is 2.5.
// Count must not be zero.
int64_t Scaled(uint64_t Sum, uint64_t Count) {
  return static_cast<int64_t>((Sum * kScale + Count / 2) / Count);
}

// Each piece counts its own band of rows into its own table, so the threads share no counters; the
// tables are added up afterwards.
std::vector<THistogramCell> Histogram(TDIBReader& Reader) {
  const int width = Reader.Bitmap().Width(), height = Reader.Bitmap().Height();
  std::vector<const uint8_t*> rows(static_cast<size_t>(height));
  // Row pointers are fetched here, before the threads start, so the workers never call the reader.
  for (int y = 0; y < height; ++y) rows[static_cast<size_t>(y)] = Reader.ScanLine(y);
  // At most four pieces, because each one needs a full table of 262144 cells with four 64-bit
  // numbers, 8 MB.
  const int pieces = std::min(PiecesFor(static_cast<int64_t>(width) * height, 1 << 20), 4);
  std::vector<std::vector<THistogramCell>> parts(static_cast<size_t>(pieces));
  for (auto& part : parts) part.assign(kCells, THistogramCell{});
  RunSideBySide(pieces, [&](int Piece) {
    THistogramCell* cells = parts[static_cast<size_t>(Piece)].data();
    const size_t begin = rows.size() * static_cast<size_t>(Piece) / static_cast<size_t>(pieces);
    const size_t end = rows.size() * static_cast<size_t>(Piece + 1) / static_cast<size_t>(pieces);
    for (size_t y = begin; y < end; ++y) {
      const uint8_t* p = rows[y];
      for (int x = 0; x < width; ++x, p += 3) {
        // Pixels lie in blue, green, red order. The key holds red in the low six bits, then green,
        // then blue: a red of 200 gives level 50.
        THistogramCell& cell = cells[(p[2] >> 2) | ((p[1] >> 2) << 6) | ((p[0] >> 2) << 12)];
        ++cell.Count;
        cell.Red += p[2];
        cell.Green += p[1];
        cell.Blue += p[0];
      }
    }
  });
  std::vector<THistogramCell>& all = parts[0];
  for (size_t k = 1; k < parts.size(); ++k) {
    for (size_t i = 0; i < all.size(); ++i) {
      all[i].Count += parts[k][i].Count;
      all[i].Red += parts[k][i].Red;
      all[i].Green += parts[k][i].Green;
      all[i].Blue += parts[k][i].Blue;
    }
    // Swapping with an empty vector frees the table at once; clear() would keep its memory.
    std::vector<THistogramCell>().swap(parts[k]);
  }
  // The move is needed because all is a reference into parts; a plain return would copy the table.
  return std::move(all);
}

}  // namespace

// The result has as many entries as the octree palette, in the same order. With Passes at 0 the
// octree's colours come back unchanged.
TPaletteHandle BestPaletteForBitmap(TBitmap& Bitmap, int Passes) {
  TDIBReader reader(Bitmap, pf24bit);
  TPaletteHandle octree = BuildOctreePalette(reader, 256, 8, false);
  // With no centres there is nothing to refine, and index 0, where every search below starts,
  // would not exist.
  if (octree->Count() == 0) return octree;

  const std::vector<THistogramCell> cells = Histogram(reader);
  // Only occupied cells become points, which also keeps Scaled from dividing by zero. Each point
  // keeps a pointer into cells, so that vector must stay alive and unresized.
  std::vector<THistogramPoint> points;
  for (const THistogramCell& cell : cells)
    if (cell.Count > 0)
      points.push_back({Scaled(cell.Red, cell.Count), Scaled(cell.Green, cell.Count), Scaled(cell.Blue, cell.Count), &cell});

  std::vector<TPaletteCentre> centres;
  for (int i = 0; i < octree->Count(); ++i) {
    const TPaletteEntry& e = (*octree)[i];
    centres.push_back({e.peRed * kScale, e.peGreen * kScale, e.peBlue * kScale});
  }
  // A byte is enough for an index, as the octree is asked for at most 256 colours.
  std::vector<uint8_t> nearest(points.size(), 0);
  const int pieces = PiecesFor(static_cast<int64_t>(points.size()) * static_cast<int64_t>(centres.size()), 1 << 22);
  // Centres in order of red, so that the search for the nearest can stop as soon as
  // the red difference alone is larger than the best distance found.
  std::vector<uint32_t> byRed(centres.size());
  for (int pass = 0; pass < Passes; ++pass) {
    for (size_t c = 0; c < byRed.size(); ++c) byRed[c] = static_cast<uint32_t>(c);
    // Ties in red are settled by index, so the order does not depend on the sort's implementation.
    std::sort(byRed.begin(), byRed.end(), [&](uint32_t A, uint32_t B) {
      return centres[A].Red != centres[B].Red ? centres[A].Red < centres[B].Red : A < B;
    });
    std::vector<int64_t> reds(byRed.size());
    for (size_t k = 0; k < byRed.size(); ++k) reds[k] = centres[byRed[k]].Red;
    RunSideBySide(pieces, [&](int Piece) {
      const size_t begin = points.size() * static_cast<size_t>(Piece) / static_cast<size_t>(pieces);
      const size_t end = points.size() * static_cast<size_t>(Piece + 1) / static_cast<size_t>(pieces);
      for (size_t i = begin; i < end; ++i) {
        const THistogramPoint& p = points[i];
        auto distance = [&](const TPaletteCentre& c) {
          const int64_t dr = p.Red - c.Red, dg = p.Green - c.Green, db = p.Blue - c.Blue;
          return dr * dr + dg * dg + db * db;
        };
        // The centre nearest in the last pass bounds the search: most stay nearest.
        uint32_t bestIndex = nearest[i];
        // Measured afresh, because the centre may have moved since the last pass.
        int64_t best = distance(centres[bestIndex]);
        auto consider = [&](size_t k) {
          const int64_t d = distance(centres[byRed[k]]);
          // Equal distances go to the lower index, as a plain scan would.
          if (d < best || (d == best && byRed[k] < bestIndex)) {
            best = d;
            bestIndex = byRed[k];
          }
        };
        // First centre whose red is not below the point's. The search goes up from here, then
        // down, and each direction has growing red differences, so it can stop early.
        const size_t start = static_cast<size_t>(std::lower_bound(reds.begin(), reds.end(), p.Red) - reds.begin());
        for (size_t k = start; k < reds.size(); ++k) {
          const int64_t dr = reds[k] - p.Red;
          // Strictly greater: a centre at exactly the best distance must still be considered for
          // the lower-index rule.
          if (dr * dr > best) break;
          consider(k);
        }
        for (size_t k = start; k-- > 0;) {
          const int64_t dr = p.Red - reds[k];
          if (dr * dr > best) break;
          consider(k);
        }
        nearest[i] = static_cast<uint8_t>(bestIndex);
      }
    });
    // Summed from the cells' raw pixel sums, not their rounded means, so a cell weighs as much as
    // the pixels in it.
    std::vector<THistogramCell> sums(centres.size());
    for (size_t i = 0; i < points.size(); ++i) {
      THistogramCell& s = sums[nearest[i]];
      s.Count += points[i].Cell->Count;
      s.Red += points[i].Cell->Red;
      s.Green += points[i].Cell->Green;
      s.Blue += points[i].Cell->Blue;
    }
    bool moved = false;
    for (size_t c = 0; c < centres.size(); ++c) {
      if (sums[c].Count == 0) continue;  // no colour is nearest: the centre stays
      const TPaletteCentre next{Scaled(sums[c].Red, sums[c].Count), Scaled(sums[c].Green, sums[c].Count),
                         Scaled(sums[c].Blue, sums[c].Count)};
      moved = moved || next.Red != centres[c].Red || next.Green != centres[c].Green || next.Blue != centres[c].Blue;
      centres[c] = next;
    }
    // With unmoved centres the next pass would repeat this assignment, so the passes left can be
    // skipped.
    if (!moved) break;
  }

  std::vector<TPaletteEntry> entries;
  for (const TPaletteCentre& c : centres) {
    // Rounds sixteenths back to a level, halves upwards: 40 becomes (40 + 8) / 16 = 3.
    auto level = [](int64_t V) { return static_cast<uint8_t>(std::clamp<int64_t>((V + kScale / 2) / kScale, 0, 255)); };
    entries.push_back({level(c.Red), level(c.Green), level(c.Blue), 0});
  }
  return std::make_unique<TPalette>(std::move(entries));
}

std::unique_ptr<TBitmap> ReduceToBestPalette(TBitmap& Bitmap, TDitherKind Dither) {
  const TPaletteHandle palette = BestPaletteForBitmap(Bitmap);
  TDIBReader reader(Bitmap, pf24bit);
  // An empty palette has no entry to map to, so the result is an empty bitmap.
  if (palette->Count() == 0) return std::make_unique<TBitmap>();
  TNearestColorLookup lookup(*palette);
  return DitherOntoPalette(reader, palette.get(), lookup, Dither);
}

}  // namespace colvarin
