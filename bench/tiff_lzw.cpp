// TIFF LZW decoding of a 12-megapixel RGB file: our reader against libtiff's tiffcp, which
// decodes the same file and writes it uncompressed, timed in the same run. libtiff's encoder
// makes the file, so that both decode the very same strips.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/Stream.h"
#include "readers/TiffDirectory.h"
#include "readers/TiffGraphic.h"
#include "readers/decoders/TIFFLZW.h"

namespace {

using namespace colvarin;
// Builds an uncompressed TIFF in memory, has tiffcp turn it into an LZW file, and times three ways
// of decoding that. TheFiles does the preparation once, on first use and ahead of the timed loops,
// and each benchmark gives up if Made is false. The first entry times a whole load, the second
// only the strip decoder, and the last a tiffcp process that also writes its result to a file. All
// three count pixels as items, so their rates can be compared.
constexpr uint32_t kWidth = 4000, kHeight = 3000;

void Put16(std::vector<uint8_t>& Out, uint32_t V) {
  Out.resize(Out.size() + 2);
  StoreLE16(Out, Out.size() - 2, static_cast<uint16_t>(V));
}
void Put32(std::vector<uint8_t>& Out, uint32_t V) {
  Out.resize(Out.size() + 4);
  StoreLE32(Out, Out.size() - 4, V);
}

// A photograph-like picture: smooth gradients with a little noise, so that LZW halves it or so.
std::vector<uint8_t> UncompressedTiff() {
  std::vector<uint8_t> out{'I', 'I', 42, 0};
  Put32(out, 8);
  const uint16_t tags[][3] = {{256, 4, 0}, {257, 4, 0}, {258, 3, 8}, {259, 3, 1}, {262, 3, 2},
                              {273, 4, 0}, {277, 3, 3}, {278, 4, 0}, {279, 4, 0}};
  // Header 8, entry count 2, nine entries of 12, next-directory offset 4 and three 16-bit sample
  // sizes 6 add up to 128, where the pixels start. A further tag changes the 9 here and in the
  // count written below.
  const uint32_t dataAt = 8 + 2 + 9 * 12 + 4 + 6;
  const uint32_t size = kWidth * kHeight * 3;
  Put16(out, 9);
  for (const auto& t : tags) {
    Put16(out, t[0]);
    Put16(out, t[1]);
    Put32(out, t[0] == 258 ? 3 : 1);
    switch (t[0]) {
      case 256: Put32(out, kWidth); break;
      // Rows per strip equals the height, so all the pixels form one strip and a single offset and
      // byte count describe them.
      case 257: case 278: Put32(out, kHeight); break;
      // Three 16-bit values don't fit the four-byte field, so it holds their offset instead, 128 -
      // 6 = 122.
      case 258: Put32(out, dataAt - 6); break;
      case 273: Put32(out, dataAt); break;
      case 279: Put32(out, size); break;
      // A 16-bit value fills the first half of the four-byte field, and the zero pads the rest.
      default: Put16(out, t[2]); Put16(out, 0); break;
    }
  }
  Put32(out, 0);
  Put16(out, 8), Put16(out, 8), Put16(out, 8);
  std::mt19937 random(5);
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) {
      // The first two channels share this noise. Their largest value is 3999 / 16 + 3 = 252, so
      // the masks below drop nothing.
      const unsigned noise = random() & 3;
      out.push_back(static_cast<uint8_t>((x / 16 + noise) & 0xFF));
      out.push_back(static_cast<uint8_t>((y / 12 + noise) & 0xFF));
      out.push_back(static_cast<uint8_t>(((x + y) / 28) & 0xFF));
    }
  return out;
}

struct Files {
  std::filesystem::path Dir, Plain, Lzw, Out;
  bool Made = false;
  Files() {
    Dir = std::filesystem::temp_directory_path() / ("colvarin-bench-tiff-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
    Plain = Dir / "plain.tif";
    Lzw = Dir / "lzw.tif";
    Out = Dir / "out.tif";
    const std::vector<uint8_t> plain = UncompressedTiff();
    // The temporary stream closes at the end of this statement, so the file is complete when
    // tiffcp reads it.
    std::ofstream(Plain, std::ios::binary).write(reinterpret_cast<const char*>(plain.data()),
                                                 static_cast<std::streamsize>(plain.size()));
    // libtiff's usual strips of about 8 KB
    Made = std::system(("tiffcp -c lzw '" + Plain.string() + "' '" + Lzw.string() + "'").c_str()) == 0;
  }
  ~Files() { std::filesystem::remove_all(Dir); }
};

Files& TheFiles() {
  static Files files;
  return files;
}

void Ours_LoadLZWFile12MP(benchmark::State& State) {
  Files& f = TheFiles();
  if (!f.Made) return State.SkipWithError("tiffcp is missing");
  for (auto _ : State) {
    TTIFFGraphic picture;
    picture.LoadFromFile(f.Lzw.string());
    benchmark::DoNotOptimize(picture.ScanLine(0));
  }
  State.counters["bytes"] = static_cast<double>(std::filesystem::file_size(f.Lzw));
  State.SetItemsProcessed(State.iterations() * int64_t{kWidth} * kHeight);
}
BENCHMARK(Ours_LoadLZWFile12MP)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Decoding alone: every strip of the file, already in memory, into one buffer.
void Ours_DecodeStrips12MP(benchmark::State& State) {
  Files& f = TheFiles();
  if (!f.Made) return State.SkipWithError("tiffcp is missing");
  TMemoryStream file;
  file.LoadFromFile(f.Lzw.string());
  TTIFFDirectory directory;
  directory.Read(file);
  const std::vector<uint32_t> offsets = directory.List(ttStripOffsets);
  const std::vector<uint32_t> counts = directory.List(ttStripByteCounts);
  const uint32_t rows = directory.Value(ttRowsPerStrip, kHeight);
  // Room for one full strip at 12000 bytes a row. Each strip overwrites the one before, since only
  // the decoding is measured.
  std::vector<uint8_t> out(size_t{kWidth} * 3 * rows);
  TTIFFLZW decoder;
  for (auto _ : State) {
    for (size_t s = 0; s < offsets.size(); ++s)
      decoder.Decode(file.Bytes().subspan(offsets[s], counts[s]), out);
    benchmark::DoNotOptimize(out.data());
  }
  State.SetItemsProcessed(State.iterations() * int64_t{kWidth} * kHeight);
}
BENCHMARK(Ours_DecodeStrips12MP)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// libtiff reads, decodes and writes the picture uncompressed.
void Libtiff_TiffcpNone12MP(benchmark::State& State) {
  Files& f = TheFiles();
  if (!f.Made) return State.SkipWithError("tiffcp is missing");
  const std::string command = "tiffcp -c none '" + f.Lzw.string() + "' '" + f.Out.string() + "'";
  for (auto _ : State) {
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return State.SkipWithError("tiffcp failed");
    // UseManualTime takes this value as the iteration's time. It is wall time around the whole
    // command, so starting the shell and tiffcp is included.
    State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  State.SetItemsProcessed(State.iterations() * int64_t{kWidth} * kHeight);
}
BENCHMARK(Libtiff_TiffcpNone12MP)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
