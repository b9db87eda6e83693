// Frame optimisation against gifsicle -O3, lossless and with --lossy 30, 80 and
// 200, on animations made here at run time: a pan across a photograph of
// mate-backgrounds made by ImageMagick and by ffmpeg, a screen-recording-like
// sequence drawn with Pillow and assembled by both, and two animations written by
// giflib (full frames of a photograph pan quantised by giflib, and drawn full frames).
//
// Quality/<sample>/<level> runs once and reports, as counters, the input's size,
// ours and gifsicle's, and the mean PSNR of every frame composed by ImageMagick
// (-coalesce) against the input's. Ours/ times what colvarin-convert --animate
// --optimize/--lossy runs in this process (read, optimise, write); Gifsicle/ runs
// the gifsicle program, its start-up included.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "batch/KeptFrames.h"

using namespace colvarin;
namespace fs = std::filesystem;

namespace {

const char* const kPhoto = "/usr/share/backgrounds/mate/nature/Garden.jpg";
// Level 0 is the lossless run: Gifsicle then leaves out its --lossy option.
const int kLevels[] = {0, 30, 80, 200};

const fs::path& WorkDir() {
  // Run once, so every helper works in the same folder for the whole program.
  static const fs::path dir = [] {
    // COLVARIN_BENCH_DIR keeps the samples and results there, to look at them after.
    if (const char* kept = std::getenv("COLVARIN_BENCH_DIR")) {
      fs::create_directories(kept);
      return fs::path(kept);
    }
    // mkdtemp replaces the six X in place, so it needs a string it can write to, and pattern holds
    // the real name afterwards.
    std::string pattern = (fs::temp_directory_path() / "colvarin-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return fs::path(pattern);
  }();
  return dir;
}

std::string In(const std::string& Name) { return (WorkDir() / Name).string(); }
// True only when the shell ran the command and it ended with status 0.
bool Run(const std::string& Command) { return std::system(Command.c_str()) == 0; }

std::vector<uint8_t> ReadFile(const std::string& Name) {
  std::ifstream in(Name, std::ios::binary);
  // Reads raw bytes without skipping white space. A file that cannot be opened gives an empty
  // vector, so callers have to check the size.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A pan of 24 frames of 320 x 240 across the photograph, 20 pixels a frame.
bool MakePanFrames() {
  // The last frame reaches 460 + 320 = 780 across and 115 + 240 = 355 down, inside 800 x 360.
  // +repage drops the crop's offset, so that later crops count from the corner of this picture.
  if (!Run(std::string("convert '") + kPhoto + "' -resize 800x -crop 800x360+0+0 +repage '" + In("photo.png") + "'"))
    return false;
  for (int i = 0; i < 24; ++i) {
    char name[32];
    // The zero padding makes the shell's alphabetical order the order of the frames, and ffmpeg's
    // pan%03d.png relies on the same names.
    std::snprintf(name, sizeof name, "pan%03d.png", i);
    if (!Run("convert '" + In("photo.png") + "' -crop 320x240+" + std::to_string(i * 20) + "+" + std::to_string(i * 5) +
             " +repage '" + In(name) + "'"))
      return false;
  }
  return true;
}

// 40 frames of 480 x 320: an editor window where text is typed line after line, a
// blinking cursor and a mouse pointer that moves, as a screen recording shows.
bool MakeScreenFrames() {
  // Frame f has 3f words typed, and each line starts six words, so two frames, after the one above
  // it. In frame 5, with 15 typed, the first line shows all 13 words, the second 9 and the third
  // 3. Most of the window stays the same from frame to frame.
  const std::string script = R"PY(
import sys
from PIL import Image, ImageDraw
out = sys.argv[1]
words = "the quick brown fox jumps over the lazy dog while the compiler links".split()
for f in range(40):
    im = Image.new("RGB", (480, 320), (246, 246, 246))
    d = ImageDraw.Draw(im)
    d.rectangle([0, 0, 479, 22], fill=(52, 101, 164))
    d.text((8, 5), "notes.txt - Editor", fill=(255, 255, 255))
    d.rectangle([0, 23, 90, 319], fill=(228, 228, 228))
    for i in range(8):
        d.text((8, 34 + i * 18), "file%02d.c" % i, fill=(60, 60, 60))
    typed = f * 3
    y = 34
    for line in range(12):
        n = max(0, min(len(words), typed - line * 6))
        if n <= 0: break
        d.text((100, y), " ".join(words[:n]), fill=(20, 20, 20))
        y += 18
    if f % 2 == 0:
        d.rectangle([100 + (typed % 6) * 30, y, 101 + (typed % 6) * 30, y + 12], fill=(0, 0, 0))
    mx, my = 300 + int(80 * ((f % 20) / 20.0)), 200 - f * 2
    d.polygon([(mx, my), (mx, my + 16), (mx + 5, my + 12), (mx + 11, my + 12)], fill=(0, 0, 0))
    im.save("%s/screen%03d.png" % (out, f))
)PY";
  // The unnamed stream closes at the end of this statement, so Python finds the whole script.
  std::ofstream(In("screen.py")) << script;
  return Run("/usr/bin/python3 '" + In("screen.py") + "' '" + WorkDir().string() + "'");
}

bool MakeWithFfmpeg(const std::string& Pattern, int Fps, const std::string& Out) {
  // The frames are split in two: palettegen reads one copy to its end to make a single palette,
  // which paletteuse then applies to the other. -y overwrites the result of an earlier run in a
  // kept folder.
  return Run("ffmpeg -v error -y -framerate " + std::to_string(Fps) + " -i '" + In(Pattern) +
             "' -filter_complex 'split[a][b];[a]palettegen[p];[b][p]paletteuse' '" + In(Out) + "'");
}

// giflib's writer: each frame its own table (quantised by giflib), a delay, looping.
struct TGiflibFrame {
  int Width = 0, Height = 0;
  // Width * Height indexes, row after row.
  std::vector<uint8_t> Pixels;
  // Empty to use the global table; otherwise it must have 256 entries, since WriteWithGiflib reads
  // that many whatever the size.
  std::vector<GifColorType> Colors;
};

bool WriteWithGiflib(const std::string& Out, int Width, int Height, const std::vector<TGiflibFrame>& Frames,
                     const std::vector<GifColorType>& Global) {
  // ok gathers the result of each step: after the first failure nothing more is written, but the
  // colour maps are still freed and the file is still closed.
  int error = 0;
  GifFileType* gif = EGifOpenFileName(Out.c_str(), false, &error);
  if (!gif) return false;
  // Asks for GIF89a, which the extensions below need. It must come before the screen descriptor,
  // because the header is written with it.
  EGifSetGifVersion(gif, true);
  // giflib accepts only a power of two as the number of colours.
  ColorMapObject* global = Global.empty() ? nullptr : GifMakeMapObject(static_cast<int>(Global.size()), Global.data());
  bool ok = EGifPutScreenDesc(gif, Width, Height, 8, 0, global) == GIF_OK;
  // The sub-block's number 1, then the loop count in two bytes, low byte first; 0 means without
  // end.
  const uint8_t loop[3] = {1, 0, 0};
  ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
       EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK && EGifPutExtensionBlock(gif, 3, loop) == GIF_OK &&
       EGifPutExtensionTrailer(gif) == GIF_OK;
  for (const TGiflibFrame& f : Frames) {
    // A delay of 8 hundredths of a second and no transparent colour, so each frame is a full
    // opaque picture.
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 8, NO_TRANSPARENT_COLOR};
    GifByteType ext[4];
    const size_t n = EGifGCBToExtension(&gcb, ext);
    // The control block applies to the image that follows it, so it goes before the image
    // descriptor.
    ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext) == GIF_OK;
    ColorMapObject* local = f.Colors.empty() ? nullptr : GifMakeMapObject(256, f.Colors.data());
    ok = ok && EGifPutImageDesc(gif, 0, 0, f.Width, f.Height, false, local) == GIF_OK;
    for (int y = 0; ok && y < f.Height; ++y)
      ok = EGifPutLine(gif, const_cast<GifPixelType*>(f.Pixels.data() + static_cast<size_t>(y) * f.Width), f.Width) == GIF_OK;
    if (local) GifFreeMapObject(local);
  }
  if (global) GifFreeMapObject(global);
  // The close stands first in the condition so that it happens even when ok is already false.
  return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

// The photograph's pan frames, each quantised by giflib to 256 colours of its own.
bool MakeGiflibPan(const std::string& Out) {
  // Needs the PNG files of MakePanFrames, which Samples makes first.
  std::vector<TGiflibFrame> frames;
  for (int i = 0; i < 24; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "pan%03d.png", i);
    if (!Run("convert '" + In(name) + "' -depth 8 'rgb:" + In("frame.rgb") + "'")) return false;
    const std::vector<uint8_t> rgb = ReadFile(In("frame.rgb"));
    const int w = 320, h = 240;
    // Raw RGB has no header to check, so the size is the test: 320 * 240 * 3 = 230,400 bytes.
    if (rgb.size() != static_cast<size_t>(w) * h * 3) return false;
    std::vector<GifByteType> r(w * h), g(w * h), b(w * h);
    // GifQuantizeBuffer wants the three channels in separate planes.
    for (int p = 0; p < w * h; ++p) {
      r[p] = rgb[p * 3];
      g[p] = rgb[p * 3 + 1];
      b[p] = rgb[p * 3 + 2];
    }
    TGiflibFrame f{w, h, std::vector<uint8_t>(w * h), std::vector<GifColorType>(256)};
    // giflib takes the wanted number of colours from size and puts back the number it used. The
    // table keeps its 256 entries even when fewer are used, the rest being black.
    int size = 256;
    if (GifQuantizeBuffer(w, h, &size, r.data(), g.data(), b.data(), f.Pixels.data(), f.Colors.data()) != GIF_OK)
      return false;
    frames.push_back(std::move(f));
  }
  return WriteWithGiflib(Out, 320, 240, frames, {});
}

// 40 full frames of 320 x 240 on one global table: still soft waves and a ball that moves.
bool MakeGiflibBall(const std::string& Out) {
  std::vector<GifColorType> global(256);
  for (int i = 0; i < 256; ++i)
    global[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>(255 - i), static_cast<GifByteType>(i / 2)};
  std::vector<TGiflibFrame> frames;
  const int w = 320, h = 240;
  for (int f = 0; f < 40; ++f) {
    TGiflibFrame frame{w, h, std::vector<uint8_t>(w * h), {}};
    // The centre goes from 20 to 293 across and stays between 60 and 180 down, so with a radius of
    // 20 the ball never leaves the picture.
    const int cx = 20 + f * 7, cy = 120 + static_cast<int>(60 * std::sin(f * 0.3));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Compares squared distances, 400 being 20 squared.
        const bool ball = (x - cx) * (x - cx) + (y - cy) * (y - cy) < 400;
        // The waves stay between 20 and 180 and so never take the ball's index 255. They do not
        // depend on f: between frames only the ball's old and new places change.
        frame.Pixels[static_cast<size_t>(y) * w + x] =
            ball ? 255 : static_cast<uint8_t>(100 + 40 * std::sin(x * 0.05) + 40 * std::cos(y * 0.07));
      }
    frames.push_back(std::move(frame));
  }
  return WriteWithGiflib(Out, w, h, frames, global);
}

struct Sample {
  std::string Name;
  std::string File;  // empty: could not be made
};

std::vector<Sample>& Samples() {
  static std::vector<Sample> samples = [] {
    // The benchmarks find a sample by its place here, so the order must match the names in
    // kRegistered.
    std::vector<Sample> s = {{"pan-imagemagick", ""}, {"pan-ffmpeg", ""},      {"screen-imagemagick", ""},
                             {"screen-ffmpeg", ""},   {"giflib-pan", ""},      {"giflib-ball", ""}};
    // Each source is tried by itself; when one fails, only the samples built on it keep an empty
    // File.
    const bool pan = MakePanFrames(), screen = MakeScreenFrames();
    // The star stands outside the quotes so that the shell expands it.
    if (pan && Run("convert -delay 8 '" + In("pan") + "'*.png -loop 0 '" + In("pan-im.gif") + "'")) s[0].File = In("pan-im.gif");
    if (pan && MakeWithFfmpeg("pan%03d.png", 12, "pan-ff.gif")) s[1].File = In("pan-ff.gif");
    if (screen && Run("convert -delay 10 '" + In("screen") + "'*.png -loop 0 '" + In("screen-im.gif") + "'"))
      s[2].File = In("screen-im.gif");
    if (screen && MakeWithFfmpeg("screen%03d.png", 10, "screen-ff.gif")) s[3].File = In("screen-ff.gif");
    if (pan && MakeGiflibPan(In("giflib-pan.gif"))) s[4].File = In("giflib-pan.gif");
    // Needs no outside program, so this sample can be made even where the others cannot.
    if (MakeGiflibBall(In("giflib-ball.gif"))) s[5].File = In("giflib-ball.gif");
    return s;
  }();
  return samples;
}

// Sample and level are both in the name, so no result overwrites another and Quality can read the
// files after its loop.
std::string OursOut(const Sample& S, int Level) { return In("ours-" + S.Name + "-" + std::to_string(Level) + ".gif"); }
std::string TheirsOut(const Sample& S, int Level) { return In("gifsicle-" + S.Name + "-" + std::to_string(Level) + ".gif"); }

void Ours(const Sample& S, int Level) {
  TGIFConversion settings;
  settings.KeepFrames = true;
  settings.Optimize = true;
  settings.Lossy = Level;
  // Reading and optimising happen in ReadKeptFrames under these settings; the result is then
  // written out, so the time covers all three.
  ReadKeptFrames(S.File, settings)->SaveToFile(OursOut(S, Level));
}

bool Gifsicle(const Sample& S, int Level) {
  const std::string lossy = Level > 0 ? " --lossy=" + std::to_string(Level) : "";
  return Run("gifsicle -O3" + lossy + " --no-warnings '" + S.File + "' -o '" + TheirsOut(S, Level) + "'");
}

// The frames ImageMagick composes (-coalesce), as RGB with nothing shown made black.
std::vector<std::vector<uint8_t>> Composed(const std::string& File) {
  const std::string raw = In("composed.rgba");
  if (!Run("convert '" + File + "' -coalesce -depth 8 'rgba:" + raw + "'")) return {};
  // The whole file is in memory before the function returns, so the next call can use the same
  // name.
  const std::vector<uint8_t> rgba = ReadFile(raw);
  std::ifstream size;
  // %W and %H give the canvas and not the frame's own size, and -coalesce makes every frame as
  // large as the canvas.
  if (!Run("convert '" + File + "[0]' -format '%W %H' info: > '" + In("size.txt") + "'")) return {};
  int w = 0, h = 0;
  std::ifstream(In("size.txt")) >> w >> h;
  const size_t frame = static_cast<size_t>(w) * h * 4;
  std::vector<std::vector<uint8_t>> frames;
  // When the size could not be read, frame is 0 and at would never advance, hence the first test.
  // An incomplete frame at the end is left out.
  for (size_t at = 0; frame > 0 && at + frame <= rgba.size(); at += frame) {
    std::vector<uint8_t> rgb;
    rgb.reserve(frame / 4 * 3);
    // A pixel with alpha 0 counts as black whatever colour lies under it, so invisible differences
    // do not lower the PSNR.
    for (size_t p = at; p < at + frame; p += 4)
      for (int c = 0; c < 3; ++c) rgb.push_back(rgba[p + 3] == 0 ? 0 : rgba[p + c]);
    frames.push_back(std::move(rgb));
  }
  return frames;
}

// The mean over the frames of each frame's PSNR; 99 dB stands for identical.
double MeanPsnr(const std::vector<std::vector<uint8_t>>& A, const std::vector<std::vector<uint8_t>>& B) {
  // Also the result when ImageMagick failed, as Composed then returns no frames; a 0 therefore
  // need not mean poor quality.
  if (A.size() != B.size() || A.empty()) return 0;
  double sum = 0;
  for (size_t f = 0; f < A.size(); ++f) {
    if (A[f].size() != B[f].size()) return 0;
    double squared = 0;
    for (size_t i = 0; i < A[f].size(); ++i) {
      const double d = static_cast<double>(A[f][i]) - B[f][i];
      squared += d * d;
    }
    const double mse = squared / static_cast<double>(A[f].size());
    // If every value is off by 1, mse is 1 and the frame gets 48.1 dB. With mse 0 the division
    // would give infinity and spoil the mean. The cap also takes in tiny differences: one value
    // off by 1 in a 320 x 240 frame would be about 101.8 dB and counts as 99.
    sum += mse == 0 ? 99.0 : std::min(99.0, 10 * std::log10(255.0 * 255.0 / mse));
  }
  return sum / static_cast<double>(A.size());
}

// file_size throws when the file is missing, so both outputs must have been written before Quality
// asks for them.
double Bytes(const std::string& File) { return static_cast<double>(fs::file_size(File)); }

void Quality(benchmark::State& State, size_t Index, int Level) {
  // The first benchmark to get here makes all six samples, whichever it is, and does so before its
  // timed loop.
  const Sample& s = Samples()[Index];
  if (s.File.empty()) return State.SkipWithError("sample not made (ImageMagick, ffmpeg, Pillow or the photo missing)");
  for (auto _ : State) {
    Ours(s, Level);
    if (!Gifsicle(s, Level)) return State.SkipWithError("gifsicle failed");
  }
  // Composed once and used for both comparisons, so ours and gifsicle's are measured against the
  // same frames.
  const auto source = Composed(s.File);
  State.counters["source_bytes"] = Bytes(s.File);
  State.counters["ours_bytes"] = Bytes(OursOut(s, Level));
  State.counters["gifsicle_bytes"] = Bytes(TheirsOut(s, Level));
  State.counters["ours_over_gifsicle"] = Bytes(OursOut(s, Level)) / Bytes(TheirsOut(s, Level));
  State.counters["ours_psnr"] = MeanPsnr(source, Composed(OursOut(s, Level)));
  State.counters["gifsicle_psnr"] = MeanPsnr(source, Composed(TheirsOut(s, Level)));
}

void TimeOurs(benchmark::State& State, size_t Index, int Level) {
  const Sample& s = Samples()[Index];
  if (s.File.empty()) return State.SkipWithError("sample not made");
  for (auto _ : State) Ours(s, Level);
}

void TimeGifsicle(benchmark::State& State, size_t Index, int Level) {
  const Sample& s = Samples()[Index];
  if (s.File.empty()) return State.SkipWithError("sample not made");
  for (auto _ : State)
    if (!Gifsicle(s, Level)) return State.SkipWithError("gifsicle failed");
}

// Runs before main, so the 6 * 4 * 3 = 72 benchmarks are known when main starts them. The names
// are written out again because asking Samples for them would make every picture at start-up, even
// for a mere listing.
[[maybe_unused]] const bool kRegistered = [] {
  const char* names[] = {"pan-imagemagick", "pan-ffmpeg", "screen-imagemagick", "screen-ffmpeg", "giflib-pan", "giflib-ball"};
  for (size_t i = 0; i < std::size(names); ++i)
    for (int level : kLevels) {
      const std::string suffix = std::string(names[i]) + "/" + std::to_string(level);
      // One pass, since this one is about sizes and PSNR and not about time.
      benchmark::RegisterBenchmark(("Quality/" + suffix).c_str(), Quality, i, level)->Iterations(1)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("Ours/" + suffix).c_str(), TimeOurs, i, level)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("Gifsicle/" + suffix).c_str(), TimeGifsicle, i, level)->Unit(benchmark::kMillisecond);
    }
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  // Must come after the last benchmark, as all of them share the folder. A folder named by
  // COLVARIN_BENCH_DIR is left alone. If no benchmark ran, WorkDir makes the folder here and it is
  // removed at once.
  if (!std::getenv("COLVARIN_BENCH_DIR")) fs::remove_all(WorkDir(), ignored);
  return 0;
}
