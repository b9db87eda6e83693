// The three slider adjustments on a 12-megapixel picture, against a plain copy
// of the same bitmap measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>

#include "adjust/ColorAdjuster.h"

namespace {

using namespace colvarin;

// At 3 bytes a pixel, 4000 x 3000 makes 36,000,000 bytes a picture; BM_SlidersAgainstCopy holds
// three of them at once.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// The fixed seed gives the same bytes in every run, so timings of different runs stay comparable;
// the cast keeps the low 8 bits of each draw.
void FillRandom(TBitmap& Bitmap) {
  std::mt19937 random(1);
  for (auto& byte : Bitmap.Bits()) byte = static_cast<uint8_t>(random());
}

// Goes through ScanLine row by row, so it relies on neither row order nor gaps between rows.
// Target needs at least Source's height and row size.
void CopyBitmap(const TBitmap& Source, TBitmap& Target) {
  for (int y = 0; y < Source.Height(); ++y)
    std::memcpy(Target.ScanLine(y), Source.ScanLine(y), static_cast<size_t>(Source.RowBytes()));
}

double Seconds(std::chrono::steady_clock::duration D) { return std::chrono::duration<double>(D).count(); }

// Each iteration times one copy and one rendering, so both see the same machine state.
void BM_SlidersAgainstCopy(benchmark::State& State) {
  TBitmap source(kWidth, kHeight, pf24bit);
  FillRandom(source);
  TBitmap copy(kWidth, kHeight, pf24bit);
  TBitmap picture(kWidth, kHeight, pf24bit);
  TColorAdjuster adjuster;
  adjuster.SetPicBrightness(40);
  adjuster.SetPicContrast(60);
  adjuster.SetPicSaturation(80);
  // An untimed first rendering, so that one-time costs such as first touching picture's memory
  // fall outside the loop.
  adjuster.ApplyEffects(source, picture);
  double copySeconds = 0, renderSeconds = 0;
  for (auto _ : State) {
    const auto t0 = std::chrono::steady_clock::now();
    CopyBitmap(source, copy);
    // Nothing reads copy afterwards; the clobber keeps the compiler from dropping the stores or
    // moving them past the next clock reading.
    benchmark::ClobberMemory();
    const auto t1 = std::chrono::steady_clock::now();
    adjuster.ApplyEffects(source, picture);
    benchmark::ClobberMemory();
    const auto t2 = std::chrono::steady_clock::now();
    copySeconds += Seconds(t1 - t0);
    renderSeconds += Seconds(t2 - t1);
    // Only the rendering counts as the iteration's time; the copy shows up in the counters alone.
    State.SetIterationTime(Seconds(t2 - t1));
  }
  const auto n = static_cast<double>(State.iterations());
  State.counters["copy_ms"] = 1000 * copySeconds / n;
  State.counters["render_ms"] = 1000 * renderSeconds / n;
  // Both sums cover the same iterations, so 30 ms of rendering against 10 ms of copying gives 3.
  State.counters["ratio"] = renderSeconds / copySeconds;
  State.counters["threads"] = adjuster.MaxThreads();
}
// Without UseManualTime the library would time the whole loop body, copy included, and ignore
// SetIterationTime.
BENCHMARK(BM_SlidersAgainstCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SlidersOneThread(benchmark::State& State) {
  TBitmap source(kWidth, kHeight, pf24bit);
  FillRandom(source);
  TBitmap picture(kWidth, kHeight, pf24bit);
  TColorAdjuster adjuster;
  adjuster.SetMaxThreads(1);
  adjuster.SetPicBrightness(40);
  adjuster.SetPicContrast(60);
  adjuster.SetPicSaturation(80);
  for (auto _ : State) {
    adjuster.ApplyEffects(source, picture);
    benchmark::ClobberMemory();
  }
  // The 64-bit factors matter: at 36,000,000 bytes an iteration, 60 iterations already exceed a
  // 32-bit int.
  State.SetBytesProcessed(State.iterations() * int64_t{kWidth} * kHeight * 3);
}
BENCHMARK(BM_SlidersOneThread)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
