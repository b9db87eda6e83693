// PNG decoding of a 12-megapixel photo-like RGB picture, ours (into the 24-bit
// bitmap of the PNG picture class) against libpng (into RGB rows) on the same bytes
// in the same run. Goal: ours no slower than libpng. The file is written by libpng
// with its default filter choice (on this picture, the average filter on almost every
// row). Both read the same bytes in memory: ours through a view of them, as libpng's
// memory reader does, not through a copy made in each iteration.
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/Stream.h"
#include "readers/PngObject.h"

namespace {

using namespace colvarin;

constexpr int kWidth = 4000, kHeight = 3000;

const std::vector<uint8_t>& PngFile() {
  static const std::vector<uint8_t> file = [] {
    std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    uint32_t seed = 77;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const int noise = static_cast<int>((seed >> 28) & 7) - 4;
        uint8_t* p = rgb.data() + (static_cast<size_t>(y) * kWidth + x) * 3;
        p[0] = static_cast<uint8_t>(std::clamp(int(128 + 100 * std::sin(x * 0.0021 + y * 0.0007)) + noise, 0, 255));
        p[1] = static_cast<uint8_t>(std::clamp(int(110 + 90 * std::cos(y * 0.0018 - x * 0.0004)) + noise, 0, 255));
        p[2] = static_cast<uint8_t>(std::clamp(int(90 + 70 * std::sin((x + y) * 0.0011)) + noise, 0, 255));
      }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kWidth;
    image.height = kHeight;
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr);
    std::vector<uint8_t> out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr);
    out.resize(size);
    return out;
  }();
  return file;
}

void Ours_PngDecode12MP(benchmark::State& State) {
  const std::vector<uint8_t>& file = PngFile();
  for (auto _ : State) {
    TSpanStream stream(file);
    TPNGObject png;
    png.LoadFromStream(stream);
    benchmark::DoNotOptimize(png.Width());
  }
  State.counters["file_bytes"] = static_cast<double>(file.size());
  State.SetItemsProcessed(State.iterations() * kWidth * kHeight);
}
BENCHMARK(Ours_PngDecode12MP)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void DecodeWithLibpng(const std::vector<uint8_t>& File, std::vector<uint8_t>& Rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  png_image_begin_read_from_memory(&image, File.data(), File.size());
  image.format = PNG_FORMAT_BGR;
  png_image_finish_read(&image, nullptr, Rgb.data(), 0, nullptr);
  benchmark::DoNotOptimize(Rgb.data());
}

void Libpng_PngDecode12MP(benchmark::State& State) {
  const std::vector<uint8_t>& file = PngFile();
  std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
  for (auto _ : State) DecodeWithLibpng(file, rgb);
  State.SetItemsProcessed(State.iterations() * kWidth * kHeight);
}
BENCHMARK(Libpng_PngDecode12MP)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same into rows allocated for each picture, as ours are: the first touch of the
// 36 MB costs page faults that a buffer reused across iterations never pays.
void Libpng_PngDecode12MPFreshRows(benchmark::State& State) {
  const std::vector<uint8_t>& file = PngFile();
  for (auto _ : State) {
    std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    DecodeWithLibpng(file, rgb);
  }
  State.SetItemsProcessed(State.iterations() * kWidth * kHeight);
}
BENCHMARK(Libpng_PngDecode12MPFreshRows)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
