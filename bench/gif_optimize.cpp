// Frame optimisation against gifsicle -O2 on the same animations: the size each
// gives (counters of the Sizes/ entries) and the time each takes. Ours/ runs what
// colvarin-convert --animate --optimize runs (read, optimise, write) in this
// process; Gifsicle/ runs the gifsicle program, its start-up included (Gifsicle/Start
// shows that part alone). The animations: full frames made here, one made by
// ImageMagick, and gifsicle's own -O2 output of it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "batch/KeptFrames.h"
#include "gif/GIFExtensions.h"
#include "gif/GIFImage.h"

using namespace colvarin;
namespace fs = std::filesystem;

namespace {

// Makes up to three animated GIFs in a temporary directory and compares two ways of shrinking
// them. The benchmarks are registered before main starts, each with an index into kNames. The
// first one that asks for Samples creates the inputs, ahead of its timed loop. Both optimisers
// write their results beside the inputs, and Sizes runs the two before it reads the file sizes.
// main deletes the directory after the runs.
struct Sample {
  std::string Name;
  std::string File;
};

// Made on the first call and shared by the later ones. mkdtemp replaces the X's inside the string
// itself, so the path is taken from pattern only after that call.
const fs::path& WorkDir() {
  static const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "colvarin-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return fs::path(pattern);
  }();
  return dir;
}

// True only for exit status 0, so a program that isn't installed counts as a failure like one that
// ran and failed.
bool Run(const std::string& Command) { return std::system(Command.c_str()) == 0; }

// 40 full frames of 320 x 240: a still background of soft waves and a ball that moves.
void WriteFullFrames(const std::string& File) {
  TGIFImage gif;
  for (int i = 0; i < 256; ++i)
    gif.GlobalColorMap().Add(RGB(static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2)));
  const int w = 320, h = 240;
  for (int f = 0; f < 40; ++f) {
    auto frame = std::make_unique<TGIFSubImage>(&gif);
    frame->SetFrameBounds(0, 0, w, h);
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h);
    // The centre moves from x = 20 to 20 + 39 * 7 = 293 and stays within 60 rows of y = 120, so
    // the ball of radius 20 never leaves the frame.
    const int cx = 20 + f * 7, cy = 120 + static_cast<int>(60 * std::sin(f * 0.3));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool ball = (x - cx) * (x - cx) + (y - cy) * (y - cy) < 400;
        // The waves span 100 - 80 to 100 + 80, that is indexes 20 to 180, so index 255 belongs to
        // the ball alone.
        pixels[static_cast<size_t>(y) * w + x] =
            ball ? 255 : static_cast<uint8_t>(100 + 40 * std::sin(x * 0.05) + 40 * std::cos(y * 0.07));
      }
    frame->SetPixelData(pixels);
    if (f == 0) frame->Extensions().Add(std::make_unique<TGIFAppExtNSLoop>(frame.get()));
    frame->EnsureControlBlock().SetDelayHundredths(4);
    gif.Add(std::move(frame));
  }
  gif.SaveToFile(File);
}

const std::vector<Sample>& Samples() {
  static const std::vector<Sample> samples = [] {
    const fs::path& dir = WorkDir();
    std::vector<Sample> s;
    const std::string full = (dir / "full.gif").string();
    WriteFullFrames(full);
    s.push_back({"full-frames", full});
    std::string im = "convert -size 240x160 -delay 5 gradient:navy-orange";
    // Each step draws a disc of radius 14 on a fresh clone of the plain gradient, 9 pixels further
    // right: for i = 1 the centre is at 19 and the edge point at 33. With the gradient itself that
    // makes 24 frames.
    for (int i = 1; i < 24; ++i)
      im += " \\( -clone 0 -fill white -draw 'circle " + std::to_string(10 + i * 9) + ",80 " + std::to_string(24 + i * 9) +
            ",80' \\)";
    const std::string magick = (dir / "imagemagick.gif").string();
    if (Run(im + " -loop 0 '" + magick + "'")) s.push_back({"imagemagick", magick});
    const std::string o2 = (dir / "gifsicle-O2.gif").string();
    // gifsicle reads the ImageMagick file, so without that file this sample fails too. The list
    // therefore stays a prefix of kNames, and an index means the same sample in both.
    if (Run("gifsicle -O2 '" + magick + "' -o '" + o2 + "'")) s.push_back({"gifsicle-O2", o2});
    return s;
  }();
  return samples;
}

int64_t FileSize(const std::string& File) { return static_cast<int64_t>(fs::file_size(File)); }

std::string OursOut(const Sample& S) { return (WorkDir() / ("ours-" + S.Name + ".gif")).string(); }
std::string TheirsOut(const Sample& S) { return (WorkDir() / ("gifsicle-" + S.Name + ".gif")).string(); }

void OptimiseOurs(const Sample& S) {
  TGIFConversion settings;
  settings.KeepFrames = true;
  settings.Optimize = true;
  ReadKeptFrames(S.File, settings)->SaveToFile(OursOut(S));
}

void Ours(benchmark::State& State, size_t Index) {
  if (Index >= Samples().size()) return State.SkipWithError("sample not made (ImageMagick or gifsicle missing)");
  for (auto _ : State) OptimiseOurs(Samples()[Index]);
}

void Gifsicle(benchmark::State& State, size_t Index) {
  if (Index >= Samples().size()) return State.SkipWithError("sample not made (ImageMagick or gifsicle missing)");
  const Sample& s = Samples()[Index];
  for (auto _ : State)
    if (!Run("gifsicle -O2 '" + s.File + "' -o '" + TheirsOut(s) + "'")) return State.SkipWithError("gifsicle failed");
}

void GifsicleStart(benchmark::State& State) {
  for (auto _ : State)
    if (!Run("gifsicle --version > /dev/null")) return State.SkipWithError("gifsicle missing");
}

void Sizes(benchmark::State& State, size_t Index) {
  if (Index >= Samples().size()) return State.SkipWithError("sample not made (ImageMagick or gifsicle missing)");
  const Sample& s = Samples()[Index];
  for (auto _ : State) {
    OptimiseOurs(s);
    Run("gifsicle -O2 '" + s.File + "' -o '" + TheirsOut(s) + "'");
  }
  const double source = static_cast<double>(FileSize(s.File)), ours = static_cast<double>(FileSize(OursOut(s))),
               theirs = static_cast<double>(FileSize(TheirsOut(s)));
  State.counters["source_bytes"] = source;
  State.counters["ours_bytes"] = ours;
  State.counters["gifsicle_bytes"] = theirs;
  // Below 1 means our file is the smaller one. For the savings, a source of 1000 bytes cut to 800
  // gives 100 * (1 - 0.8) = 20, and a file that grew gives a negative number.
  State.counters["ours_over_gifsicle"] = ours / theirs;
  State.counters["ours_saving_pct"] = 100.0 * (1.0 - ours / source);
  State.counters["gifsicle_saving_pct"] = 100.0 * (1.0 - theirs / source);
}

const char* kNames[] = {"full-frames", "imagemagick", "gifsicle-O2"};

[[maybe_unused]] const bool kRegistered = [] {
  for (size_t i = 0; i < std::size(kNames); ++i) {
    // One iteration is enough, as this entry is read for its counters and not for its time.
    benchmark::RegisterBenchmark((std::string("Sizes/") + kNames[i]).c_str(), Sizes, i)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("Ours/") + kNames[i]).c_str(), Ours, i)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("Gifsicle/") + kNames[i]).c_str(), Gifsicle, i)->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("Gifsicle/Start", GifsicleStart)->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  // The error_code form doesn't throw, so a failed clean-up leaves the exit status alone.
  fs::remove_all(WorkDir(), ignored);
  return 0;
}
