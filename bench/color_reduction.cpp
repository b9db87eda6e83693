// The conversion's main job: an octree palette with the system colours and
// Floyd-Steinberg dithering over a 12-megapixel photo-like picture.
#include <benchmark/benchmark.h>

#include <cmath>

#include "gif/ColorReduction.h"
#include "gif/Dither.h"
#include "gif/Quantizer.h"

namespace colvarin {
namespace {

// Smooth gradients with fine noise and a few sharp shapes, like a photograph.
std::unique_ptr<TBitmap> PhotoLike(int Width, int Height) {
  auto bitmap = std::make_unique<TBitmap>(Width, Height, pf24bit);
  uint32_t seed = 2024;
  for (int y = 0; y < Height; ++y) {
    uint8_t* row = bitmap->ScanLine(y);
    for (int x = 0; x < Width; ++x) {
      seed = seed * 1664525 + 1013904223;
      const int noise = static_cast<int>((seed >> 27) & 15) - 8;
      const double fx = x / static_cast<double>(Width), fy = y / static_cast<double>(Height);
      int r = static_cast<int>(128 + 110 * std::sin(fx * 6.1 + fy * 2.3)) + noise;
      int g = static_cast<int>(120 + 100 * std::cos(fy * 5.3 - fx * 1.7)) + noise;
      int b = static_cast<int>(90 + 80 * std::sin((fx + fy) * 4.7)) + noise;
      const double dx = fx - 0.6, dy = fy - 0.4;
      if (dx * dx + dy * dy < 0.02) r = 240, g = 200 + noise, b = 40;
      row[x * 3] = static_cast<uint8_t>(std::clamp(b, 0, 255));
      row[x * 3 + 1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
      row[x * 3 + 2] = static_cast<uint8_t>(std::clamp(r, 0, 255));
    }
  }
  return bitmap;
}

void BM_OctreeSystemFloydSteinberg12MP(benchmark::State& State) {
  const auto source = PhotoLike(4000, 3000);
  for (auto _ : State) {
    TBitmap work;
    work.Assign(source.get());
    auto result = ReduceBitmapColors(work, rdOctreeSystem, dkFloydSteinberg, nullptr, 8);
    benchmark::DoNotOptimize(result->ScanLine(0));
  }
  State.SetItemsProcessed(State.iterations() * 4000 * 3000);
}
BENCHMARK(BM_OctreeSystemFloydSteinberg12MP)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_OctreePaletteOnly12MP(benchmark::State& State) {
  auto source = PhotoLike(4000, 3000);
  for (auto _ : State) {
    auto palette = OctreePaletteForBitmap(*source, 256, 8, true);
    benchmark::DoNotOptimize(palette.get());
  }
}
BENCHMARK(BM_OctreePaletteOnly12MP)->Unit(benchmark::kMillisecond);

// The octree with the system colours' limit on Threads threads (run it pinned to one
// core to compare the work of the serial and the banded ways).
void BM_OctreeRows12MP(benchmark::State& State) {
  auto source = PhotoLike(4000, 3000);
  std::vector<const uint8_t*> rows;
  for (int y = 0; y < 3000; ++y) rows.push_back(source->ScanLine(y));
  for (auto _ : State) {
    TColorQuantizer quantizer(236, 8);
    quantizer.AddRows(rows, 4000, static_cast<int>(State.range(0)));
    benchmark::DoNotOptimize(quantizer.Leaves());
  }
  State.SetItemsProcessed(State.iterations() * 4000 * 3000);
}
BENCHMARK(BM_OctreeRows12MP)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

// The same tree, pixel by pixel through the tree.
void BM_OctreePixelByPixel12MP(benchmark::State& State) {
  auto source = PhotoLike(4000, 3000);
  for (auto _ : State) {
    TColorQuantizer quantizer(236, 8);
    for (int y = 0; y < 3000; ++y) quantizer.AddRow(source->ScanLine(y), 4000);
    benchmark::DoNotOptimize(quantizer.Leaves());
  }
  State.SetItemsProcessed(State.iterations() * 4000 * 3000);
}
BENCHMARK(BM_OctreePixelByPixel12MP)->Unit(benchmark::kMillisecond);

// The dither engine alone, rows already in memory, into one row of indexes.
void BM_FloydSteinbergRows12MP(benchmark::State& State) {
  auto source = PhotoLike(4000, 3000);
  const TPaletteHandle palette = OctreePaletteForBitmap(*source, 256, 8, true);
  std::vector<uint8_t> indexes(4000);
  for (auto _ : State) {
    TFastColorLookup lookup(palette.get());
    const std::unique_ptr<TDitherEngine> engine = CreateDitherEngine(dkFloydSteinberg, 4000, lookup);
    for (int y = 0; y < 3000; ++y) engine->DitherRow(source->ScanLine(y), indexes.data());
    benchmark::DoNotOptimize(indexes.data());
  }
  State.SetItemsProcessed(State.iterations() * 4000 * 3000);
}
BENCHMARK(BM_FloydSteinbergRows12MP)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace colvarin

BENCHMARK_MAIN();
