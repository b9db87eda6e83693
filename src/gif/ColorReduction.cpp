/*
 * Turns a 24-bit bitmap into palette indexes. MakeMethodPalette picks a palette and a matching
 * lookup for the method, a dither engine then maps the rows from top to bottom, and the indexes
 * land either in a new 8-bit bitmap or in memory the caller allocates. An optional sink receives
 * each row as it is done, and TAbandonRows tells it when the rows will not be finished. The order
 * of destruction matters: the sink has to let go of the rows before their writer disappears.
 */
#include "gif/ColorReduction.h"

#include <algorithm>
#include <array>
#include <optional>

#include "gif/ColorLookup.h"
#include "gif/Dither.h"
#include "gif/FixedPalettes.h"
#include "gif/GIFException.h"
#include "gif/Quantizer.h"
#include "platform/Exceptions.h"
#include "platform/PageRelease.h"

namespace colvarin {

// Collects up to Colors colours from the reader's picture with the octree quantizer.
// WithSystemColors ignores Colors and gives 256 entries: system colours at 0 to 9 and 246 to 255,
// with up to 236 picture colours between them.
TPaletteHandle BuildOctreePalette(TDIBReader& Reader, int Colors, int TreeDepth, bool WithSystemColors,
                                  int Threads) {
  std::vector<TPaletteEntry> entries;
  int limit = std::clamp(Colors, 1, 256);
  int start = 0;
  if (WithSystemColors) {
    const TPalette& system = DefaultPalette();
    entries.assign(256, TPaletteEntry{});
    for (int i = 0; i < 10; ++i) {
      entries[static_cast<size_t>(i)] = system[i];
      entries[static_cast<size_t>(246 + i)] = system[10 + i];
    }
    limit = 236;
    start = 10;
  }

  std::array<TRGBQuad, 256> table{};
  int collected;
  {
    // The inner scope frees the quantizer's tree before the palette is built.
    TColorQuantizer quantizer(limit, TreeDepth);
    quantizer.AddBitmap(Reader, Threads);
    collected = quantizer.CollectColors(table);
  }

  // Without system colours the palette shrinks to what was found, possibly nothing. With them it
  // stays at 256, and slots not filled keep their default entry.
  if (!WithSystemColors) entries.resize(static_cast<size_t>(std::min(collected, limit)));
  for (int i = 0; i < limit && i < collected; ++i) {
    const TRGBQuad& q = table[static_cast<size_t>(i)];
    entries[static_cast<size_t>(start + i)] = {q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
  }
  return std::make_unique<TPalette>(std::move(entries));
}

TPaletteHandle OctreePaletteForBitmap(TBitmap& Bitmap, int Colors, int TreeDepth, bool WithSystemColors) {
  TDIBReader reader(Bitmap, pf24bit);
  return BuildOctreePalette(reader, Colors, TreeDepth, WithSystemColors);
}

namespace {

// The sink may read the rows until it is told they are done: on every way out
// that does not finish them, it hears so before the writer lets them go.
struct TAbandonRows {
  // Setting this to null disarms the guard; that is done once RowsFinished has been called.
  TReducedRowSink* Rows;
  ~TAbandonRows() {
    if (Rows) Rows->RowsAbandoned();
  }
};

// Lookup stays null for a method that has no palette, and callers must test for that.
struct TMethodPalette {
  TPaletteHandle Palette;
  std::unique_ptr<TColorLookup> Lookup;
};

// Black-and-white, grey and web methods return early with a lookup that computes the index by
// arithmetic. The other palettes share the cached nearest-colour lookup made at the end.
TMethodPalette MakeMethodPalette(TDIBReader& Reader, TReductionMethod Method, const TPalette* Given, int Bits,
                                 int Threads) {
  TMethodPalette m;
  switch (Method) {
    case rdSystem20: m.Palette = SystemPalette20(); break;
    case rdHalftone: m.Palette = HalftonePalette(); break;
    case rdSystemGray4: m.Palette = SystemGray4Palette(); break;
    case rdBlackWhite:
      m.Palette = BlackWhitePalette();
      m.Lookup = std::make_unique<TMonochromeLookup>();
      return m;
    case rdGray256:
      m.Palette = GrayPalette256();
      m.Lookup = std::make_unique<TGrayScaleLookup>();
      return m;
    case rdWeb216:
      m.Palette = WebPalette216();
      m.Lookup = std::make_unique<TNetscapeColorLookup>();
      return m;
    // Bits sets the palette size: 4 asks for 16 colours, and values beyond 0 to 8 are clamped.
    case rdOctree: m.Palette = BuildOctreePalette(Reader, 1 << std::clamp(Bits, 0, 8), 8, false, Threads); break;
    case rdOctreeSystem: m.Palette = BuildOctreePalette(Reader, 256, 8, true, Threads); break;
    case rdGivenPalette:
      // The caller's palette is copied, so the result owns its own. Without one, the lookup below
      // has no colours and the callers stop there.
      if (Given != nullptr) m.Palette = std::make_unique<TPalette>(*Given);
      break;
    default: return m;
  }
  m.Lookup = std::make_unique<TFastColorLookup>(m.Palette.get());
  return m;
}

// Rows are given back in pieces of about this many bytes: fewer calls to the system.
constexpr int64_t kReleaseBytes = int64_t{1} << 20;

// Dithers the reader's rows top first through Engine into Indexes(Row), handing each
// to Rows once final; with Release the dithered source rows go back to the system.
template <class IndexesFn>
void DitherEachRow(TDIBReader& Reader, TDitherEngine& Engine, IndexesFn&& Indexes, TReducedRowSink* Rows,
                   const std::function<void(int Row)>& Progress, bool Release) {
  TBitmap& source = Reader.Bitmap();
  const int height = source.Height();
  const int64_t rowBytes = source.RowBytes();
  int kept = 0;  // the first row not yet given back
  for (int y = 0; y < height; ++y) {
    if (Progress) Progress(y);
    uint8_t* indexes = Indexes(y);
    // The indexes must be written before the sink hears of the row, and the source row must be
    // dithered before it may be released.
    Engine.DitherRow(Reader.ScanLine(y), indexes);
    if (Rows) Rows->RowDone(y, indexes);
    // Released once about 1 MB has gathered, or at the last row for the remainder. With 3000 bytes
    // a row that is every 350 rows.
    if (Release && (int64_t{y + 1 - kept} * rowBytes >= kReleaseBytes || y + 1 == height)) {
      ReleasePages(source.Bits().subspan(static_cast<size_t>(kept * rowBytes),
                                         static_cast<size_t>((y + 1 - kept) * rowBytes)));
      kept = y + 1;
    }
  }
}

}  // namespace

std::unique_ptr<TBitmap> ReduceBitmapColors(TBitmap& Bitmap, TReductionMethod Method, TDitherKind Dither,
                                            const TPalette* Palette, int Bits) {
  return ReduceBitmapColors(Bitmap, Method, Dither, Palette, Bits, nullptr);
}

std::unique_ptr<TBitmap> ReduceBitmapColors(TBitmap& Bitmap, TReductionMethod Method, TDitherKind Dither,
                                            const TPalette* Palette, int Bits, TReducedRowSink* Rows,
                                            int Threads) {
  auto result = std::make_unique<TBitmap>();
  // No reduction means a plain 24-bit copy. There are no index rows to hand out, so the sink is
  // told they are abandoned.
  if (Method == rdNone) {
    TAbandonRows abandon{Rows};
    result->Assign(&Bitmap);
    result->SetPixelFormat(pf24bit);
    return result;
  }
  TDIBReader reader(Bitmap, pf24bit);
  TMethodPalette method = MakeMethodPalette(reader, Method, Palette, Bits, Threads);
  // An unknown method or a missing palette gives an empty bitmap, not an exception.
  if (!method.Lookup || method.Lookup->ColorCount() == 0) {
    TAbandonRows abandon{Rows};
    return result;
  }

  return DitherOntoPalette(reader, method.Palette.get(), *method.Lookup, Dither, Rows);
}

std::unique_ptr<TBitmap> DitherOntoPalette(TDIBReader& Reader, const TPalette* Palette, TColorLookup& Lookup,
                                           TDitherKind Dither, TReducedRowSink* Rows) {
  auto result = std::make_unique<TBitmap>();
  const int width = Reader.Bitmap().Width();
  const int height = Reader.Bitmap().Height();
  std::unique_ptr<TDitherEngine> engine = CreateDitherEngine(Dither, width, Lookup);
  if (!engine) {
    TAbandonRows abandon{Rows};
    return result;
  }

  // Optional, so that the writer can be built inside the try block and still outlive it. If
  // building it fails, the sink hears so before the exception goes on.
  std::optional<TDIBWriter> writer;
  try {
    writer.emplace(*result, Palette, height, width, pf8bit);
  } catch (...) {
    TAbandonRows abandon{Rows};
    throw;
  }
  // Made after the writer, so gone before it: the sink stops reading first.
  TAbandonRows abandon{Rows};
  DitherEachRow(Reader, *engine, [&](int Row) { return writer->ScanLine(Row); }, Rows, {}, false);
  if (Rows) Rows->RowsFinished();
  // Disarmed only after RowsFinished; otherwise the guard would also report the finished rows as
  // abandoned.
  abandon.Rows = nullptr;
  writer->Commit();
  return result;
}

// Like ReduceBitmapColors, but writes into the target's memory and returns only the palette. A
// null result means no reduction took place, and Allocate was not called.
TPaletteHandle ReduceBitmapToIndexes(TBitmap& Bitmap, TReductionMethod Method, TDitherKind Dither,
                                     const TPalette* Palette, int Bits, const TIndexTarget& Target,
                                     int Threads) {
  // The indexes live on after this function: the sink may read them until it is told.
  TAbandonRows abandon{Target.Rows};
  if (Method == rdNone) return nullptr;
  TDIBReader reader(Bitmap, pf24bit);
  TMethodPalette method = MakeMethodPalette(reader, Method, Palette, Bits, Threads);
  if (!method.Lookup || method.Lookup->ColorCount() == 0) return nullptr;
  const int width = Bitmap.Width(), height = Bitmap.Height();
  std::unique_ptr<TDitherEngine> engine = CreateDitherEngine(Dither, width, *method.Lookup);
  if (!engine) return nullptr;
  // As the bitmap's writer would refuse it.
  if (width <= 0 || height <= 0) throw GIFException("Invalid image dimensions");
  // Allocated only after all the checks above. The rows are packed without padding, so the size
  // must be exactly width times height: a 101 by 10 picture needs 1010 bytes.
  const std::span<uint8_t> indexes = Target.Allocate();
  if (indexes.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    throw EInvalidGraphicOperation(SScanLine);
  DitherEachRow(
      reader, *engine,
      [&](int Row) { return indexes.data() + static_cast<size_t>(Row) * static_cast<size_t>(width); }, Target.Rows,
      Target.Progress, Target.ReleaseSource);
  if (Target.Rows) Target.Rows->RowsFinished();
  abandon.Rows = nullptr;
  // The palette goes through EightBitColorTable, so callers should use the returned table with
  // these indexes and not the one they passed in.
  return std::make_unique<TPalette>(EightBitColorTable(method.Palette.get()));
}

}  // namespace colvarin
