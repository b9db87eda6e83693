// JPEG decoding of a 12-megapixel photo-like picture into a 24-bit bitmap,
// against libjpeg's own djpeg on the same file in the same run. Goal: our
// decoder costs less than 10 % more than djpeg.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/JPEGImage.h"

// Times djpeg as a child process and TJPEGImage in this process on one generated JPEG, then prints
// how they compare. main builds the photo first, so drawing and coding it stay outside the timed
// loops. djpeg gets the file's path, while TJPEGImage reads the same bytes from memory.
// RatioReporter gathers both times during the run for main to divide. The temporary directory goes
// when the static photo is destroyed at exit.
extern char** environ;

namespace {

using namespace colvarin;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// Smooth gradients, soft shapes and mild noise, coded by cjpeg at quality 90.
class Photo {
public:
  Photo() {
    Dir_ = std::filesystem::temp_directory_path() / ("colvarin-bench-jpeg-" + std::to_string(getpid()));
    std::filesystem::create_directories(Dir_);
    const std::string ppm = (Dir_ / "photo.ppm").string();
    Jpeg_ = (Dir_ / "photo.jpg").string();
    {
      // The scope around this stream closes the file, and so flushes the last rows, before cjpeg
      // opens it.
      std::ofstream out(ppm, std::ios::binary);
      out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
      std::vector<uint8_t> row(kWidth * 3);
      uint32_t state = 12345;
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          // Unsigned arithmetic wraps and the seed is fixed, so every run draws the same picture.
          // The top five bits give 0 to 31, which makes the noise -16 to 15.
          state = state * 1664525u + 1013904223u;
          const int noise = static_cast<int>((state >> 27)) - 16;
          const int dx = x - 2600, dy = y - 1200;
          const bool disc = dx * dx + dy * dy < 700 * 700;
          // Clamping comes before the cast because noise can push a sum out of the byte range: at
          // x = 0 with noise -16 the red sum is -8, which the cast alone would turn into 248.
          row[x * 3] = static_cast<uint8_t>(std::clamp(x * 255 / kWidth + noise / 2, 0, 255));
          row[x * 3 + 1] = static_cast<uint8_t>(std::clamp((disc ? 200 : y * 255 / kHeight) + noise / 2, 0, 255));
          row[x * 3 + 2] = static_cast<uint8_t>(std::clamp(((x / 40 + y / 30) % 7) * 30 + noise, 0, 255));
        }
        out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
      }
    }
    if (std::system(("cjpeg -quality 90 -outfile " + Jpeg_ + " " + ppm).c_str()) != 0) {
      std::fprintf(stderr, "cjpeg failed\n");
      std::exit(1);
    }
    std::ifstream in(Jpeg_, std::ios::binary);
    Bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ~Photo() {
    std::error_code ec;
    std::filesystem::remove_all(Dir_, ec);
  }
  const std::string& File() const { return Jpeg_; }
  const std::vector<uint8_t>& Bytes() const { return Bytes_; }

private:
  std::filesystem::path Dir_;
  std::string Jpeg_;
  std::vector<uint8_t> Bytes_;
};

const Photo& ThePhoto() {
  static const Photo photo;
  return photo;
}

void BM_Djpeg(benchmark::State& state) {
  const std::string file = ThePhoto().File();
  std::vector<std::string> args = {"djpeg", "-bmp", "-outfile", "/dev/null", file};
  std::vector<char*> argv;
  // posix_spawnp takes a null-terminated array of writable pointers. These point into args, so
  // args must not change while argv is in use.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto _ : state) {
    pid_t pid;
    if (posix_spawnp(&pid, "djpeg", nullptr, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("djpeg not found");
      return;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("djpeg failed");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 3);
}
// Real time is needed because djpeg's work isn't on this process's own CPU clock.
BENCHMARK(BM_Djpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_TJPEGImage(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = ThePhoto().Bytes();
  for (auto _ : state) {
    TSpanStream stream(bytes);
    TJPEGImage jpeg;
    jpeg.LoadFromStream(stream);
    benchmark::DoNotOptimize(jpeg.Bitmap().Bits().data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 3);
}
BENCHMARK(BM_TJPEGImage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// Keeps each benchmark's real time per iteration so the ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  // The base class still prints the table. Aggregates and failed runs are left out, and with
  // repetitions the last one wins. The key is the bare function name, without the suffixes for
  // options, so main can look it up.
  void ReportRuns(const std::vector<Run>& Runs) override {
    ConsoleReporter::ReportRuns(Runs);
    for (const Run& r : Runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred) Times[r.run_name.function_name] = r.GetAdjustedRealTime();
  }
  std::map<std::string, double> Times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ThePhoto();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Either entry can be absent, for example when a filter picked one benchmark or djpeg failed,
  // and then no ratio is printed. Times of 220 ms against 200 ms give 1.100.
  if (reporter.Times.count("BM_Djpeg") && reporter.Times.count("BM_TJPEGImage")) {
    const double ratio = reporter.Times["BM_TJPEGImage"] / reporter.Times["BM_Djpeg"];
    std::printf("TJPEGImage / djpeg -bmp: %.3f (goal: below 1.10)\n", ratio);
  }
  benchmark::Shutdown();
  return 0;
}
