// Animations made from sequences of pictures, ours against ffmpeg's two passes
// (palettegen stats_mode=diff, then paletteuse floyd_steinberg with diff_mode=rectangle)
// and ImageMagick (convert -delay 4 -loop 0 f*.png -layers Optimize), each run as a
// program on the same frames in one run. Counters: psnr_dB (the mean over the frames of
// each frame as the GIF shows it, composed by our reader, against its source picture),
// out_bytes, peak_MB. Time is the wall time of the whole program.
//
// Sequences (made once per run by animation_sequences.py with /usr/bin/python3's
// Pillow, 40 frames of 480 x 270): "pan", windows moving across the photograph Dune.jpg
// of Debian's mate-backgrounds, and "screen", a terminal whose text appears line by
// line while a mouse pointer moves.
//
// Clip: 250 frames of 1280 x 720 of ffmpeg's testsrc2, piped as pixel maps into
// colvarin-convert - (its peak is its own, measured inside the pipe), against ffmpeg
// writing the GIF itself; "ffmpeg-pipe-only" is the pipe into nothing, the floor. The
// clip's psnr_dB is measured against the pictures ffmpeg pipes again.
// Needs scripts/install-bench-deps.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "batch/FrameSource.h"
#include "batch/PpmStream.h"
#include "batch/SourcePicture.h"
#include "core/PictureRegistration.h"

namespace {

const std::string kScript = std::string(COLVARIN_FIXTURES) + "/../../bench/animation_sequences.py";
const std::string kPhoto = "/usr/share/backgrounds/mate/nature/Dune.jpg";
const std::string kConvert = COLVARIN_CONVERT;

namespace fs = std::filesystem;
using namespace colvarin;
using bench::Shell;
using bench::TRun;

class TSequences {
public:
  TSequences() : Dir_(fs::temp_directory_path() / ("colvarin-anim-bench-" + std::to_string(getpid()))) {
    fs::create_directories(Dir_ / "out");
    if (std::system(("/usr/bin/python3 '" + kScript + "' '" + Dir_.string() + "' '" + kPhoto + "'").c_str()) != 0)
      Dir_.clear();
  }
  ~TSequences() {
    std::error_code ec;
    if (!Dir_.empty()) fs::remove_all(Dir_, ec);
  }
  bool Ready() const { return !Dir_.empty(); }
  std::string Folder(const std::string& Name) const { return (Dir_ / Name).string(); }
  std::string Out(const std::string& Name) const { return (Dir_ / "out" / Name).string(); }

private:
  fs::path Dir_;
};

const TSequences& Sequences() {
  static const TSequences sequences;
  return sequences;
}

double FramePsnr(const TBitmap& A, const TBitmap& B) {
  if (A.Width() != B.Width() || A.Height() != B.Height()) return 0;
  double sum = 0;
  for (int y = 0; y < A.Height(); ++y) {
    const uint8_t* p = A.ScanLine(y);
    const uint8_t* q = B.ScanLine(y);
    for (int i = 0; i < A.Width() * 3; ++i) {
      const double d = double(p[i]) - double(q[i]);
      sum += d * d;
    }
  }
  const double mse = sum / (3.0 * A.Width() * A.Height());
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The mean PSNR of the frames as the GIF shows them against the sources fNN.png; 0
// when the GIF has another number of frames.
double MeanPsnr(const std::string& Folder, const std::string& Gif, int Frames) {
  auto gif = std::make_unique<TGIFImage>();
  gif->LoadFromFile(Gif);
  TGIFFrames shown(std::move(gif), Gif);
  double sum = 0;
  int count = 0;
  while (std::optional<TFrameTask> frame = shown.Next()) {
    char name[16];
    std::snprintf(name, sizeof name, "/f%02d.png", count);
    if (count == Frames) return 0;
    sum += FramePsnr(*frame->Load(), *LoadSourceBitmap(Folder + name));
    ++count;
  }
  return count == Frames ? sum / count : 0;
}

std::string Filled(std::string Command, const std::vector<std::pair<std::string, std::string>>& Values) {
  for (const auto& [key, value] : Values)
    for (size_t at; (at = Command.find(key)) != std::string::npos;) Command.replace(at, key.size(), value);
  return Command;
}

void Sequence(benchmark::State& State, const std::string& Name, const std::string& Tool, const std::string& Command) {
  if (!Sequences().Ready()) return State.SkipWithError("the sequences could not be made (Pillow?)");
  const std::string folder = Sequences().Folder(Name), out = Sequences().Out(Name + "-" + Tool + ".gif");
  const std::string command =
      Filled(Command, {{"{dir}", folder}, {"{out}", out}, {"{palette}", Sequences().Out(Name + "-palette.png")}});
  TRun run;
  for (auto _ : State) {
    run = Shell(command);
    State.SetIterationTime(run.Seconds);
    if (run.Status != 0) return State.SkipWithError(("failed: " + command).c_str());
  }
  State.counters["peak_MB"] = run.PeakMB;
  State.counters["out_bytes"] = static_cast<double>(fs::file_size(out));
  State.counters["psnr_dB"] = MeanPsnr(folder, out, 40);
}

const std::string kOurs = kConvert + " -q --animate --fps 25 -o {out} {dir}/f*.png";
const std::string kOursOptimized = kConvert + " -q --animate --optimize --fps 25 -o {out} {dir}/f*.png";
const std::string kFfmpeg =
    "ffmpeg -v error -y -framerate 25 -i {dir}/f%02d.png -vf palettegen=stats_mode=diff {palette} && "
    "ffmpeg -v error -y -framerate 25 -i {dir}/f%02d.png -i {palette} "
    "-lavfi paletteuse=dither=floyd_steinberg:diff_mode=rectangle {out}";
const std::string kMagick = "convert -delay 4 -loop 0 {dir}/f*.png -layers Optimize {out}";

const std::string kClip = "ffmpeg -v error -f lavfi -i testsrc2=size=1280x720:rate=25 -frames:v 250";

// The clip's frames as the GIF shows them against the pictures ffmpeg makes again,
// read from its pipe one at a time; 0 when the numbers of frames differ.
double ClipPsnr(const std::string& Gif) {
  FILE* pipe = popen((kClip + " -f image2pipe -c:v ppm -").c_str(), "r");
  if (!pipe) return 0;
  TFileStream stream(::dup(fileno(pipe)), "ffmpeg");
  TPpmStream sources(stream);
  auto gif = std::make_unique<TGIFImage>();
  gif->LoadFromFile(Gif);
  TGIFFrames shown(std::move(gif), Gif);
  double sum = 0;
  int count = 0;
  bool same = true;
  for (;;) {
    std::unique_ptr<TBitmap> source = sources.Next();
    std::optional<TFrameTask> frame = shown.Next();
    if (!source || !frame) {
      same = !source && !frame;
      break;
    }
    sum += FramePsnr(*frame->Load(), *source);
    ++count;
  }
  pclose(pipe);
  return same && count > 0 ? sum / count : 0;
}

void Clip(benchmark::State& State, const std::string& Tool, const std::string& Command, bool OwnPeak) {
  const std::string out = Sequences().Out("clip-" + Tool + ".gif"), report = Sequences().Out("clip-peak");
  const std::string command = Filled(Command, {{"{out}", out}, {"{report}", report}});
  TRun run;
  for (auto _ : State) {
    run = Shell(command);
    State.SetIterationTime(run.Seconds);
    if (run.Status != 0) return State.SkipWithError(("failed: " + command).c_str());
  }
  double peak = run.PeakMB;
  if (OwnPeak) {
    std::ifstream in(report);
    double kb = 0;
    in >> kb;
    peak = kb / 1024.0;
  }
  State.counters["peak_MB"] = peak;
  std::error_code ec;
  if (const uintmax_t bytes = fs::file_size(out, ec); !ec) {
    State.counters["out_bytes"] = static_cast<double>(bytes);
    State.counters["psnr_dB"] = ClipPsnr(out);
  }
}

template <class F>
void Add(const std::string& Name, int Iterations, F Fn) {
  benchmark::RegisterBenchmark(Name.c_str(), Fn)->UseManualTime()->Iterations(Iterations)->Unit(benchmark::kMillisecond);
}

void Register() {
  for (const std::string name : {"pan", "screen"}) {
    Add("Sequence/" + name + "/colvarin", 3, [=](benchmark::State& S) { Sequence(S, name, "colvarin", kOurs); });
    Add("Sequence/" + name + "/colvarin-optimize", 3,
        [=](benchmark::State& S) { Sequence(S, name, "colvarin-optimize", kOursOptimized); });
    Add("Sequence/" + name + "/ffmpeg-two-pass", 3, [=](benchmark::State& S) { Sequence(S, name, "ffmpeg", kFfmpeg); });
    Add("Sequence/" + name + "/imagemagick", 3, [=](benchmark::State& S) { Sequence(S, name, "magick", kMagick); });
  }
  Add("Clip/1280x720x250/colvarin-pipe", 1, [](benchmark::State& S) {
    Clip(S, "colvarin",
         kClip + " -f image2pipe -c:v ppm - | /usr/bin/time -f %M -o {report} " + kConvert +
             " -q --animate --fps 25 -o {out} -",
         true);
  });
  Add("Clip/1280x720x250/ffmpeg-gif", 1, [](benchmark::State& S) { Clip(S, "ffmpeg", kClip + " -y {out}", false); });
  Add("Clip/1280x720x250/ffmpeg-pipe-only", 1,
      [](benchmark::State& S) { Clip(S, "pipe", kClip + " -f image2pipe -c:v ppm - > /dev/null", false); });
}

}  // namespace

int main(int argc, char** argv) {
  RegisterPictureClasses();
  benchmark::Initialize(&argc, argv);
  Register();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
