// Setting pixels one by one through the canvas, as drawing code does on indexed bitmaps.
#include <benchmark/benchmark.h>

#include "platform/Bitmap.h"
#include "platform/Canvas.h"

namespace colvarin {
namespace {

void BM_CanvasSetPixel(benchmark::State& State, TPixelFormat Format) {
  TBitmap bitmap(64, 64, Format);
  TCanvas& canvas = bitmap.Canvas();
  // A drawing's few colours, so the lookup is what is measured, not the palette search.
  const TColor colours[4] = {RGB(200, 30, 30), RGB(20, 160, 40), RGB(30, 30, 220), RGB(250, 250, 240)};
  for (auto _ : State) {
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) canvas.SetPixel(x, y, colours[(x + y) & 3]);
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * 64 * 64);
}
BENCHMARK_CAPTURE(BM_CanvasSetPixel, pf8bit, pf8bit);
BENCHMARK_CAPTURE(BM_CanvasSetPixel, pf4bit, pf4bit);
BENCHMARK_CAPTURE(BM_CanvasSetPixel, pf24bit, pf24bit);

}  // namespace
}  // namespace colvarin

BENCHMARK_MAIN();
