// The converter against its peers, each run as a program on the same files in one run:
// colvarin-convert, djpeg alone (decoding to nothing, the floor of any JPEG conversion),
// ImageMagick's convert (-dither FloydSteinberg -colors 256), ffmpeg (palettegen/
// paletteuse with Floyd-Steinberg) and, for the palette quality of --reduction best,
// pngquant --floyd. Counters: peak_MB (the process's peak resident memory), out_bytes,
// psnr_dB (the output decoded against the source, both read by our own readers). Time is
// wall time of the whole program.
//
// Pictures (made once per run, so PSNR depends on them), all from the photograph
// Wood.jpg of Debian's mate-backgrounds (2560 x 1920): "photo" is it resized to 4000 x
// 3000, JPEG quality 85, and the same as PNG; "hd" is the photograph Garden.jpg cut to
// 1920 x 1080 at quality 85; "tiny" is a 16 x 16 piece of the photo; "big" is the
// photograph enlarged 4.5 times by our resampler with a little grain (11520 x 8640, 99.5
// megapixels, quality 85), and "waves" 10000 x 10000 of smooth waves with grain, one
// more row of that size; "sample" is examples/sample.jpg enlarged 4 times; the folder
// holds 20 crops of 2000 x 1500 of the photo. BestPhotos/ is the table of the best
// reduction on 13 photographs (see TBestPhotos). Needs scripts/install-bench-deps.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "batch/ResampleBitmap.h"
#include "batch/SourcePicture.h"
#include "core/PictureRegistration.h"
#include "platform/Bitmap.h"

namespace {

namespace fs = std::filesystem;
using namespace colvarin;

using bench::Shell;
using bench::TRun;

const std::string kConvert = COLVARIN_CONVERT;
const std::string kMagick = "/usr/bin/convert";

const std::string kPhotos = "/usr/share/backgrounds/mate/nature/";

void WritePPM(const std::string& Name, int Width, int Height, const std::function<void(int Y, uint8_t* Rgb)>& Row) {
  std::ofstream out(Name, std::ios::binary);
  out << "P6\n" << Width << " " << Height << "\n255\n";
  std::vector<uint8_t> row(static_cast<size_t>(Width) * 3);
  for (int y = 0; y < Height; ++y) {
    Row(y, row.data());
    out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
  }
}

// Grain of about +-8 levels, so that the enlarged or drawn picture has the noise of a photo.
struct TGrain {
  uint32_t Seed = 5;
  int Next() {
    Seed = Seed * 1664525u + 1013904223u;
    return static_cast<int>((Seed >> 27) & 15) - 8;
  }
};

// 10000 x 10000 of smooth waves with grain.
void WriteWaves(const std::string& Name) {
  constexpr int kSide = 10000;
  TGrain grain;
  WritePPM(Name, kSide, kSide, [&](int y, uint8_t* Row) {
    for (int x = 0; x < kSide; ++x) {
      const int noise = grain.Next();
      const double fx = x / double(kSide), fy = y / double(kSide);
      Row[3 * x] = static_cast<uint8_t>(std::clamp(int(128 + 110 * std::sin(fx * 9.1 + fy * 3.3)) + noise, 0, 255));
      Row[3 * x + 1] = static_cast<uint8_t>(std::clamp(int(120 + 100 * std::cos(fy * 7.3 - fx * 2.7)) + noise, 0, 255));
      Row[3 * x + 2] = static_cast<uint8_t>(std::clamp(int(90 + 80 * std::sin((fx + fy) * 6.7)) + noise, 0, 255));
    }
  });
}

// The photograph enlarged 4.5 times (ImageMagick's resource policy refuses pictures this large).
void WriteBigPhoto(const std::string& Name) {
  const std::unique_ptr<TBitmap> photo = LoadSourceBitmap(kPhotos + "Wood.jpg");
  TBitmap big;
  ResampleBitmap(*photo, big, 4.5);
  TGrain grain;
  WritePPM(Name, big.Width(), big.Height(), [&](int y, uint8_t* Row) {
    const uint8_t* bgr = big.ScanLine(y);
    for (int x = 0; x < big.Width(); ++x) {
      const int noise = grain.Next();
      for (int c = 0; c < 3; ++c) Row[3 * x + c] = static_cast<uint8_t>(std::clamp(bgr[3 * x + 2 - c] + noise, 0, 255));
    }
  });
}

class TPictures {
public:
  TPictures() {
    Dir_ = fs::temp_directory_path() / ("colvarin-bench-peers-" + std::to_string(getpid()));
    fs::create_directories(Dir_ / "folder");
    const std::string d = Dir_.string();
    Shell(kMagick + " " + kPhotos + "Wood.jpg -resize 4000x3000! -quality 85 " + d + "/photo.jpg");
    Shell(kMagick + " " + d + "/photo.jpg " + d + "/photo.png");
    Shell(kMagick + " " + kPhotos + "Garden.jpg -resize 1920x1080^ -gravity center -extent 1920x1080 -quality 85 " + d +
          "/hd.jpg");
    Shell(kMagick + " " + d + "/photo.jpg -crop 16x16+2000+1500 +repage -quality 85 " + d + "/tiny.jpg");
    Shell(kMagick + " " + COLVARIN_FIXTURES + "/../../examples/sample.jpg -resize 400% -quality 95 " + d + "/sample.jpg");
    Shell(kMagick + " " + d + "/sample.jpg " + d + "/sample.png");
    Shell(kMagick + " " + d + "/hd.jpg " + d + "/hd.png");
    WriteBigPhoto(d + "/big.ppm");
    Shell("cjpeg -quality 85 -outfile " + d + "/big.jpg " + d + "/big.ppm");
    WriteWaves(d + "/waves.ppm");
    Shell("cjpeg -quality 85 -outfile " + d + "/waves.jpg " + d + "/waves.ppm");
    fs::remove(d + "/big.ppm");
    fs::remove(d + "/waves.ppm");
    for (int i = 0; i < 20; ++i)
      Shell(kMagick + " " + d + "/photo.jpg -crop 2000x1500+" + std::to_string(i % 5 * 500) + "+" +
            std::to_string(i / 5 * 500) + " +repage -quality 85 " + d + "/folder/p" + std::to_string(i) + ".jpg");
  }
  ~TPictures() {
    std::error_code ec;
    fs::remove_all(Dir_, ec);
  }
  std::string File(const std::string& Name) const { return (Dir_ / Name).string(); }
  std::string Out(const std::string& Name) const { return (Dir_ / ("out-" + Name)).string(); }

private:
  fs::path Dir_;
};

const TPictures& Pictures() {
  static const TPictures pictures;
  return pictures;
}

double Psnr(const std::string& Source, const std::string& Output) {
  const std::unique_ptr<TBitmap> a = LoadSourceBitmap(Source);
  const std::unique_ptr<TBitmap> b = LoadSourceBitmap(Output);
  if (a->Width() != b->Width() || a->Height() != b->Height() || a->Empty()) return 0;
  double sum = 0;
  for (int y = 0; y < a->Height(); ++y) {
    const uint8_t* p = a->ScanLine(y);
    const uint8_t* q = b->ScanLine(y);
    for (int i = 0; i < a->Width() * 3; ++i) {
      const double d = double(p[i]) - double(q[i]);
      sum += d * d;
    }
  }
  const double mse = sum / (3.0 * a->Width() * a->Height());
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// One conversion of the file In into Out; the command's {in} and {out} are replaced.
// Returns the mean time of the iterations and the PSNR (0 without).
std::pair<double, double> ConvertFile(benchmark::State& State, const std::string& In, const std::string& Out,
                                      const std::string& Command, bool WithPsnr) {
  std::string command = Command;
  for (auto [key, value] : {std::pair<std::string, std::string>{"{in}", In}, {"{out}", Out}})
    for (size_t at; (at = command.find(key)) != std::string::npos;) command.replace(at, key.size(), value);
  TRun run;
  double seconds = 0;
  for (auto _ : State) {
    run = Shell("exec " + command);
    State.SetIterationTime(run.Seconds);
    seconds += run.Seconds;
    if (run.Status != 0) State.SkipWithError(("failed: " + command).c_str());
  }
  State.counters["peak_MB"] = run.PeakMB;
  std::error_code ec;
  const uintmax_t bytes = fs::file_size(Out, ec);
  if (!ec) State.counters["out_bytes"] = static_cast<double>(bytes);
  const double psnr = WithPsnr ? Psnr(In, Out) : 0;
  if (WithPsnr) State.counters["psnr_dB"] = psnr;
  return {seconds / static_cast<double>(std::max<benchmark::IterationCount>(State.iterations(), 1)), psnr};
}

// One conversion of Input by Tool.
void Convert(benchmark::State& State, const std::string& Input, const std::string& Tool, const std::string& Command,
             const std::string& Extension, bool WithPsnr) {
  ConvertFile(State, Pictures().File(Input), Pictures().Out(Input + "-" + Tool + Extension), Command, WithPsnr);
}

const std::string kOurs = kConvert + " -q -o {out} {in}";
const std::string kOursBest = kConvert + " -q --reduction best -o {out} {in}";
const std::string kMagickGif = kMagick + " {in} -dither FloydSteinberg -colors 256 {out}";
const std::string kFfmpeg =
    "ffmpeg -v error -y -i {in} -filter_complex '[0:v]split[a][b];[a]palettegen[p];[b][p]paletteuse=dither=floyd_steinberg' {out}";
const std::string kPngquant = "pngquant --floyd --force --output {out} 256 {in}";

template <class F>
void Add(const std::string& Name, F Fn) {
  benchmark::RegisterBenchmark(Name.c_str(), Fn)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
}

// For the slowest peers: one run.
template <class F>
void AddOnce(const std::string& Name, F Fn) {
  benchmark::RegisterBenchmark(Name.c_str(), Fn)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
}

const std::string kDjpeg = "djpeg -outfile /dev/null {in}";

void RegisterPhotos() {
  for (const char* photo : {"photo.jpg", "photo.png", "hd.jpg"}) {
    const std::string p = photo;
    Add("Photo/" + p + "/colvarin", [p](benchmark::State& S) { Convert(S, p, "colvarin", kOurs, ".gif", true); });
    if (p.ends_with(".jpg"))
      Add("Photo/" + p + "/djpeg", [p](benchmark::State& S) { Convert(S, p, "djpeg", kDjpeg, ".ppm", false); });
    Add("Photo/" + p + "/imagemagick",
        [p](benchmark::State& S) { Convert(S, p, "magick", kMagickGif, ".gif", true); });
    AddOnce("Photo/" + p + "/ffmpeg", [p](benchmark::State& S) { Convert(S, p, "ffmpeg", kFfmpeg, ".gif", true); });
  }
  Add("Photo/tiny.jpg/colvarin", [](benchmark::State& S) { Convert(S, "tiny.jpg", "colvarin", kOurs, ".gif", false); });
  for (const char* photo : {"big.jpg", "waves.jpg"}) {
    const std::string p = photo;
    Add("Photo/" + p + "/colvarin", [p](benchmark::State& S) { Convert(S, p, "colvarin", kOurs, ".gif", false); });
    Add("Photo/" + p + "/djpeg", [p](benchmark::State& S) { Convert(S, p, "djpeg", kDjpeg, ".ppm", false); });
  }
  // The peers on the big photo: long runs, so once, and only the photo. Debian's
  // ImageMagick refuses a picture this large by its resource policy: its row reports that.
  AddOnce("Photo/big.jpg/imagemagick",
          [](benchmark::State& S) { Convert(S, "big.jpg", "magick", kMagickGif, ".gif", false); });
  AddOnce("Photo/big.jpg/ffmpeg", [](benchmark::State& S) { Convert(S, "big.jpg", "ffmpeg", kFfmpeg, ".gif", false); });
  for (const char* photo : {"photo.png", "hd.png", "sample.png"}) {
    const std::string p = photo;
    Add("Best/" + p + "/colvarin-best",
                                 [p](benchmark::State& S) { Convert(S, p, "best", kOursBest, ".gif", true); });
    Add("Best/" + p + "/colvarin-octreesystem",
                                 [p](benchmark::State& S) { Convert(S, p, "colvarin", kOurs, ".gif", true); });
    Add("Best/" + p + "/imagemagick",
                                 [p](benchmark::State& S) { Convert(S, p, "magick", kMagickGif, ".gif", true); });
    AddOnce("Best/" + p + "/ffmpeg",
                                 [p](benchmark::State& S) { Convert(S, p, "ffmpeg", kFfmpeg, ".gif", true); });
    Add("Best/" + p + "/pngquant",
                                 [p](benchmark::State& S) { Convert(S, p, "pngquant", kPngquant, ".png", true); });
  }
}

// The best reduction's table: the twelve JPEG photographs of mate-backgrounds' nature
// folder and its abstract Elephants.jpg, each resized to 1920 pixels wide (PNG, made
// once per run), converted by every tool. The summary row gives each tool's mean PSNR,
// the photos where best is behind ffmpeg, and those where it is slower than ImageMagick.
class TBestPhotos {
public:
  TBestPhotos() {
    Dir_ = fs::temp_directory_path() / ("colvarin-bench-best-" + std::to_string(getpid()));
    fs::create_directories(Dir_);
    for (const std::string& name : Names()) {
      const std::string source = name == "Elephants" ? "/usr/share/backgrounds/mate/abstract/Elephants.jpg"
                                                     : kPhotos + name + ".jpg";
      Shell(kMagick + " " + source + " -resize 1920x -quality 95 " + File(name));
    }
  }
  ~TBestPhotos() {
    std::error_code ec;
    fs::remove_all(Dir_, ec);
  }
  static const std::vector<std::string>& Names() {
    static const std::vector<std::string> names = {"Aqua",   "Blinds",   "Dune",      "FreshFlower", "Garden",
                                                   "GreenMeadow", "LadyBird", "RainDrops", "Storm",     "TwoWings",
                                                   "Wood",   "YellowFlower", "Elephants"};
    return names;
  }
  std::string File(const std::string& Name) const { return (Dir_ / (Name + ".png")).string(); }
  std::string Out(const std::string& Name) const { return (Dir_ / ("out-" + Name)).string(); }

private:
  fs::path Dir_;
};

const TBestPhotos& BestPhotos() {
  static const TBestPhotos photos;
  return photos;
}

const std::string kFfmpegFull =
    "ffmpeg -v error -y -i {in} -filter_complex "
    "'[0:v]split[a][b];[a]palettegen=stats_mode=full[p];[b][p]paletteuse=dither=floyd_steinberg' {out}";

struct TBestTool {
  const char* Name;
  const std::string* Command;
  const char* Extension;
  bool Once;
};

const TBestTool kBestTools[] = {{"colvarin", &kOurs, ".gif", false},
                                {"colvarin-best", &kOursBest, ".gif", false},
                                {"imagemagick", &kMagickGif, ".gif", false},
                                {"ffmpeg", &kFfmpegFull, ".gif", true},
                                {"pngquant", &kPngquant, ".png", true}};

// Time and PSNR of each tool on each photo, as the rows ran.
struct TBestResult {
  double Seconds = 0, Psnr = 0;
  bool Done = false;
};
std::map<std::string, std::map<std::string, TBestResult>>& BestResults() {
  static std::map<std::string, std::map<std::string, TBestResult>> results;
  return results;
}

void BestSummary(benchmark::State& State) {
  for (auto _ : State) State.SetIterationTime(0);
  auto& results = BestResults();
  int behindFfmpeg = 0, slowerThanMagick = 0, missing = 0;
  for (const std::string& photo : TBestPhotos::Names()) {
    auto& row = results[photo];
    for (const TBestTool& tool : kBestTools) missing += !row[tool.Name].Done;
    behindFfmpeg += row["colvarin-best"].Psnr < row["ffmpeg"].Psnr;
    slowerThanMagick += row["colvarin-best"].Seconds >= row["imagemagick"].Seconds;
  }
  if (missing > 0) State.SkipWithError("the summary needs every row of the table: run it unfiltered");
  for (const TBestTool& tool : kBestTools) {
    double sum = 0;
    for (const std::string& photo : TBestPhotos::Names()) sum += results[photo][tool.Name].Psnr;
    State.counters[std::string("psnr_") + tool.Name] = sum / static_cast<double>(TBestPhotos::Names().size());
  }
  State.counters["best_behind_ffmpeg"] = behindFfmpeg;
  State.counters["best_slower_than_magick"] = slowerThanMagick;
}

void RegisterBestPhotos() {
  for (const std::string& photo : TBestPhotos::Names())
    for (const TBestTool& tool : kBestTools) {
      auto fn = [photo, tool](benchmark::State& S) {
        const auto [seconds, psnr] = ConvertFile(S, BestPhotos().File(photo),
                                                 BestPhotos().Out(photo + "-" + tool.Name + tool.Extension),
                                                 *tool.Command, true);
        BestResults()[photo][tool.Name] = {seconds, psnr, !S.error_occurred()};
      };
      const std::string name = "BestPhotos/" + photo + "/" + tool.Name;
      if (tool.Once)
        AddOnce(name, fn);
      else
        Add(name, fn);
    }
  AddOnce("BestPhotos/summary", BestSummary);
  // The 12-megapixel photo, the 99.5-megapixel one and the synthetic waves: time and
  // peak, beside the Photo/ rows of the default conversion and the peers.
  for (const char* photo : {"photo.jpg", "big.jpg", "waves.jpg"}) {
    const std::string p = photo;
    Add("Best/" + p + "/colvarin-best", [p](benchmark::State& S) { Convert(S, p, "best", kOursBest, ".gif", false); });
  }
}

// The folder of 20 photos: ours with -j N, mogrify serially and under xargs -P N.
void Folder(benchmark::State& State, const std::string& Command) {
  const std::string folder = Pictures().File("folder");
  const std::string out = Pictures().Out("folder");
  std::string command = Command;
  for (auto [key, value] : {std::pair<std::string, std::string>{"{dir}", folder}, {"{out}", out}})
    for (size_t at; (at = command.find(key)) != std::string::npos;) command.replace(at, key.size(), value);
  TRun run;
  for (auto _ : State) {
    fs::remove_all(out);
    fs::create_directories(out);
    run = Shell(command);
    State.SetIterationTime(run.Seconds);
    if (run.Status != 0) State.SkipWithError(("failed: " + command).c_str());
  }
  State.counters["peak_MB"] = run.PeakMB;
}

void RegisterFolder() {
  const std::string mogrify = "mogrify -path {out} -format gif -dither FloydSteinberg -colors 256";
  Add("Folder/mogrify-serial",
                               [=](benchmark::State& S) { Folder(S, mogrify + " {dir}/*.jpg"); });
  for (int jobs : {1, 2, 4, 8, 15}) {
    const std::string j = std::to_string(jobs);
    Add("Folder/colvarin/j" + j, [=](benchmark::State& S) {
      Folder(S, kConvert + " -q -j " + j + " -d {out} {dir}/*.jpg");
    });
    Add("Folder/mogrify-xargs/P" + j, [=](benchmark::State& S) {
      Folder(S, "ls {dir}/*.jpg | xargs -P " + j + " -n 1 " + mogrify);
    });
  }
}

}  // namespace

int main(int argc, char** argv) {
  RegisterPictureClasses();
  benchmark::Initialize(&argc, argv);
  RegisterPhotos();
  RegisterBestPhotos();
  RegisterFolder();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
