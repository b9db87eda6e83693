// GIF codec speed against giflib on the same data in the same run: LZW encoding of a
// 12-megapixel frame of noisy waves and of a dithered photo-like picture, decoding of a large single-frame file and of a 100-frame animation,
// and a file read from the disk and saved again (a pan across a real photograph, the 100 frames).
// Compare each Ours/... time with its Giflib/... partner; output sizes are counters.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "gif/ColorReduction.h"
#include "gif/GIFEncoder.h"
#include "gif/GIFImage.h"
#include "platform/AtomicFile.h"
#include "platform/JPEGImage.h"

using namespace colvarin;
using Bytes = std::vector<uint8_t>;

namespace {

// Photo-like indices: smooth waves with some noise, 256 colours.
Bytes MakeFrame(int Width, int Height, unsigned Seed) {
  // The same seed gives the same noise in every run, since the standard fixes what mt19937
  // returns, so both codecs always meet the same frame.
  std::mt19937 rng(Seed);
  Bytes p(static_cast<size_t>(Width) * Height);
  const double phase = Seed * 0.37;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      // The two waves add up to between 0 and 256, and the noise adds 0 to 8 more. The sum goes
      // through int and the mask because a double above 255 must not be cast straight to uint8_t;
      // 260 wraps round to 4. For seed 1 the pixel at 0, 0 has v of about 210.8 and so ends
      // between 210 and 218.
      const double v = 64 * std::sin(x * 0.013 + phase) + 64 * std::cos(y * 0.021 - phase) + 128;
      p[static_cast<size_t>(y) * Width + x] = static_cast<uint8_t>(static_cast<int>(v + (rng() % 9)) & 0xFF);
    }
  return p;
}

constexpr int kBigW = 4000, kBigH = 3000;
constexpr int kAnimW = 320, kAnimH = 240, kAnimFrames = 100;

const Bytes& BigFrame() {
  // Built on the first call and kept to the end of the program, so pointers into it stay valid.
  // Callers fetch it before their timed loop, which keeps its making out of the results.
  static const Bytes frame = MakeFrame(kBigW, kBigH, 1);
  return frame;
}

const std::vector<Bytes>& AnimFrames() {
  static const std::vector<Bytes> frames = [] {
    std::vector<Bytes> f;
    // Seeds 10 to 109 give each frame its own phase and noise, so neighbouring frames are not near
    // copies of each other.
    for (int i = 0; i < kAnimFrames; ++i) f.push_back(MakeFrame(kAnimW, kAnimH, 10 + static_cast<unsigned>(i)));
    return f;
  }();
  return frames;
}

// Writes a whole GIF into memory. Each entry of Frames must hold Width * Height indexes, as the
// rows are read by pointer with no size check.
Bytes GiflibEncode(int Width, int Height, const std::vector<const Bytes*>& Frames) {
  Bytes out;
  // The lambda captures nothing, so that it can be passed as giflib's C callback; it finds the
  // vector through UserData, which EGifOpen sets to &out. Returning n tells giflib that all bytes
  // were taken.
  auto writer = [](GifFileType* gif, const GifByteType* data, int n) -> int {
    auto* o = static_cast<Bytes*>(gif->UserData);
    o->insert(o->end(), data, data + n);
    return n;
  };
  int error = 0;
  GifFileType* gif = EGifOpen(&out, writer, &error);
  ColorMapObject* map = GifMakeMapObject(256, nullptr);
  // Index 10 becomes (10, 245, 7). OursEncodeFile builds the same 256 colours, so the two files
  // differ by their encoding and not by their palette.
  for (int i = 0; i < 256; ++i) map->Colors[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>(255 - i), 7};
  EGifPutScreenDesc(gif, Width, Height, 8, 0, map);
  for (const Bytes* f : Frames) {
    // With a null local map the frame uses the screen's table, and with interlacing off the rows
    // go out from top to bottom.
    EGifPutImageDesc(gif, 0, 0, Width, Height, false, nullptr);
    for (int y = 0; y < Height; ++y) EGifPutLine(gif, const_cast<GifByteType*>(f->data()) + y * Width, Width);
  }
  // Closing writes the trailer and frees gif, so it has to come before out is returned. The map
  // was copied by giflib and is still ours to free.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

Bytes OursEncodeFile(int Width, int Height, const std::vector<const Bytes*>& Frames) {
  TGIFImage picture;
  for (int i = 0; i < 256; ++i) picture.GlobalColorMap().Add(RGB(static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7));
  for (const Bytes* f : Frames) {
    // The frame is tied to its picture when made, then handed over by the move below and not
    // touched again here.
    auto frame = std::make_unique<TGIFSubImage>(&picture);
    frame->SetFrameBounds(0, 0, Width, Height);
    frame->SetPixelData(*f);
    picture.Add(std::move(frame));
  }
  TMemoryStream out;
  picture.SaveToStream(out);
  return out.Data();
}

// Decodes from memory and returns the number of images. Only a pointer to Data is kept, so it must
// live until the call ends.
int GiflibDecode(const Bytes& Data) {
  struct Source {
    const Bytes* Data;
    size_t Pos;
  } source{&Data, 0};
  auto reader = [](GifFileType* gif, GifByteType* out, int n) -> int {
    auto* s = static_cast<Source*>(gif->UserData);
    // Never hands out more than is left: with 10 bytes remaining and 256 asked for, it copies 10.
    // At the end it returns 0, which giflib takes as a failed read.
    const size_t k = std::min<size_t>(static_cast<size_t>(n), s->Data->size() - s->Pos);
    std::memcpy(out, s->Data->data() + s->Pos, k);
    s->Pos += k;
    return static_cast<int>(k);
  };
  int error = 0;
  GifFileType* gif = DGifOpen(&source, reader, &error);
  // DGifSlurp fills ImageCount and SavedImages, so it comes before both are read; DGifCloseFile
  // frees them, so count is taken before it.
  DGifSlurp(gif);
  const int count = gif->ImageCount;
  benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits[0]);
  DGifCloseFile(gif, &error);
  return count;
}

// Our LZW encoder and giflib's on the same frame; bytes_out counts image data only.
void OursLZW(benchmark::State& state, const Bytes& frame) {
  size_t size = 0;
  for (auto _ : state) {
    // A new stream and encoder in each pass make size the output of one frame and not a running
    // total. Their construction is part of the time.
    TMemoryStream out;
    TLZWEncoder encoder;
    // The height goes in before the width, the other way round from GiflibEncode.
    encoder.EncodeFrame(out, 8, 256, frame.data(), false, kBigH, kBigW);
    size = static_cast<size_t>(out.Size());
    benchmark::DoNotOptimize(out.Memory());
  }
  state.counters["bytes_out"] = static_cast<double>(size);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frame.size()));
}

void GiflibLZW(benchmark::State& state, const Bytes& frame) {
  size_t size = 0;
  for (auto _ : state) {
    // This times the writing of a complete file, header and colour table included, where OursLZW
    // calls the encoder alone; beside 12 million pixels that extra is small.
    const Bytes out = GiflibEncode(kBigW, kBigH, {&frame});
    size = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  // header, screen, 768-byte table, descriptor, trailer are not image data
  state.counters["bytes_out"] = static_cast<double>(size - 13 - 768 - 10 - 1);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frame.size()));
}

void Ours_LZWEncode12MP(benchmark::State& state) { OursLZW(state, BigFrame()); }
void Giflib_LZWEncode12MP(benchmark::State& state) { GiflibLZW(state, BigFrame()); }

// The indexes the conversion makes of a 12-megapixel photo-like picture (octree
// palette with the system colours, Floyd-Steinberg): what LZW meets in practice.
const Bytes& DitheredPhoto() {
  static const Bytes frame = [] {
    TBitmap photo(kBigW, kBigH, pf24bit);
    uint32_t seed = 2024;
    for (int y = 0; y < kBigH; ++y) {
      uint8_t* row = photo.ScanLine(y);
      for (int x = 0; x < kBigW; ++x) {
        // The unsigned product wraps modulo 2^32 by definition, so the noise is the same in every
        // run.
        seed = seed * 1664525 + 1013904223;
        // The shift leaves the top five bits, the mask keeps four of them, and the result lies
        // between -8 and 7. The three channels share it, so the grain is grey and not coloured.
        const int noise = static_cast<int>((seed >> 27) & 15) - 8;
        const double fx = x / double(kBigW), fy = y / double(kBigH);
        // The bytes of a pixel lie as blue, green, red, so red is at offset 2. Red swings by 110
        // around 128 and with the noise stays within 10 to 245.
        row[3 * x + 2] = static_cast<uint8_t>(std::clamp(int(128 + 110 * std::sin(fx * 6.1 + fy * 2.3)) + noise, 0, 255));
        row[3 * x + 1] = static_cast<uint8_t>(std::clamp(int(120 + 100 * std::cos(fy * 5.3 - fx * 1.7)) + noise, 0, 255));
        row[3 * x + 0] = static_cast<uint8_t>(std::clamp(int(90 + 80 * std::sin((fx + fy) * 4.7)) + noise, 0, 255));
      }
    }
    const std::unique_ptr<TBitmap> reduced = ReduceBitmapColors(photo, rdOctreeSystem, dkFloydSteinberg, nullptr, 8);
    Bytes indexes(static_cast<size_t>(kBigW) * kBigH);
    // The reduced bitmap has one index byte per pixel. Going through ScanLine for each row makes
    // the copy independent of how the rows lie in memory.
    for (int y = 0; y < kBigH; ++y) std::memcpy(indexes.data() + static_cast<size_t>(y) * kBigW, reduced->ScanLine(y), kBigW);
    return indexes;
  }();
  return frame;
}

void Ours_LZWEncodeDitheredPhoto(benchmark::State& state) { OursLZW(state, DitheredPhoto()); }
void Giflib_LZWEncodeDitheredPhoto(benchmark::State& state) { GiflibLZW(state, DitheredPhoto()); }

void Ours_Decode12MP(benchmark::State& state) {
  // Made by giflib for both decoders and outside the loop, so both read the same bytes and the
  // encoding is not timed.
  const Bytes file = GiflibEncode(kBigW, kBigH, {&BigFrame()});
  for (auto _ : state) {
    TGIFImage picture;
    TSpanStream in(file);
    picture.LoadFromStream(in);
    benchmark::DoNotOptimize(picture.Images().SubImage(0)->PixelData().data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(BigFrame().size()));
}

void Giflib_Decode12MP(benchmark::State& state) {
  const Bytes file = GiflibEncode(kBigW, kBigH, {&BigFrame()});
  for (auto _ : state) benchmark::DoNotOptimize(GiflibDecode(file));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(BigFrame().size()));
}

std::vector<const Bytes*> AnimPointers() {
  std::vector<const Bytes*> p;
  // The pointers stay good because AnimFrames keeps its vector for the whole run and never changes
  // it.
  for (const Bytes& f : AnimFrames()) p.push_back(&f);
  return p;
}

void Ours_Decode100Frames(benchmark::State& state) {
  const Bytes file = GiflibEncode(kAnimW, kAnimH, AnimPointers());
  for (auto _ : state) {
    TGIFImage picture;
    TSpanStream in(file);
    picture.LoadFromStream(in);
    benchmark::DoNotOptimize(picture.Images().Count());
  }
  // Multiplied from the left, starting with the 64-bit iteration count, so the 7,680,000 pixels of
  // each pass cannot overflow an int.
  state.SetItemsProcessed(state.iterations() * kAnimW * kAnimH * kAnimFrames);
}

void Giflib_Decode100Frames(benchmark::State& state) {
  const Bytes file = GiflibEncode(kAnimW, kAnimH, AnimPointers());
  for (auto _ : state) benchmark::DoNotOptimize(GiflibDecode(file));
  state.SetItemsProcessed(state.iterations() * kAnimW * kAnimH * kAnimFrames);
}

// Our encoder's whole-file output against giflib's on the 100 frames (size check only).
void Sizes_Animation(benchmark::State& state) {
  const auto frames = AnimPointers();
  size_t ours = 0, theirs = 0;
  for (auto _ : state) {
    ours = OursEncodeFile(kAnimW, kAnimH, frames).size();
    theirs = GiflibEncode(kAnimW, kAnimH, frames).size();
  }
  state.counters["ours_bytes"] = static_cast<double>(ours);
  state.counters["giflib_bytes"] = static_cast<double>(theirs);
  // Below 1 our file is the smaller one.
  state.counters["ours_over_giflib"] = static_cast<double>(ours) / static_cast<double>(theirs);
}

// A pan of 24 frames of 320 x 240 across a photograph, dithered to one table of
// 256 colours, written by giflib; empty when the photograph is missing.
const Bytes& PhotoPanFile() {
  static const Bytes file = []() -> Bytes {
    TJPEGImage jpeg;
    try {
      jpeg.LoadFromFile("/usr/share/backgrounds/mate/nature/Garden.jpg");
    } catch (const Exception&) {
      return {};
    }
    // The last of the 24 frames starts 460 pixels right and 115 down, so the pan needs 780 x 355
    // pixels; a smaller photograph gives an empty file, and its benchmarks are skipped.
    constexpr int kW = 320 + 23 * 20, kH = 240 + 23 * 5;
    const TBitmap& whole = jpeg.Bitmap();
    if (whole.Width() < kW || whole.Height() < kH) return {};
    TBitmap part(kW, kH, pf24bit);
    for (int y = 0; y < kH; ++y) std::memcpy(part.ScanLine(y), whole.ScanLine(y), static_cast<size_t>(kW) * 3);
    // The whole area is reduced once, before it is cut into frames, so that all frames share one
    // set of indexes and the dither pattern moves along with the picture.
    const std::unique_ptr<TBitmap> reduced = ReduceBitmapColors(part, rdOctreeSystem, dkFloydSteinberg, nullptr, 8);
    // Sized in full at the start: if the vector grew in the loop, the addresses already in
    // pointers would become invalid.
    std::vector<Bytes> frames(24, Bytes(static_cast<size_t>(kAnimW) * kAnimH));
    std::vector<const Bytes*> pointers;
    for (int i = 0; i < 24; ++i) {
      // Row y of frame i comes from row y + 5i, starting at column 20i. The last row of frame 23
      // reads row 354, columns 460 to 779, which is the very corner of the area.
      for (int y = 0; y < kAnimH; ++y)
        std::memcpy(frames[i].data() + static_cast<size_t>(y) * kAnimW, reduced->ScanLine(y + i * 5) + i * 20, kAnimW);
      pointers.push_back(&frames[i]);
    }
    // Only the indexes are passed on; the file gets GiflibEncode's own colour table.
    return GiflibEncode(kAnimW, kAnimH, pointers);
  }();
  return file;
}

const Bytes& AnimationFile() {
  static const Bytes file = GiflibEncode(kAnimW, kAnimH, AnimPointers());
  return file;
}

// The file put on the disk for a read and write benchmark, and the name to save to.
struct TFilePair {
  std::string In, Out;
  explicit TFilePair(const Bytes& Data) {
    // The process id keeps two runs at the same time from using each other's files.
    const std::string base = (std::filesystem::temp_directory_path() / ("colvarin-bench-codec-" + std::to_string(::getpid()))).string();
    In = base + "-in.gif";
    Out = base + "-out.gif";
    // The unnamed stream closes at the end of this statement, so the file is complete before a
    // benchmark opens it.
    std::ofstream(In, std::ios::binary).write(reinterpret_cast<const char*>(Data.data()), static_cast<std::streamsize>(Data.size()));
  }
  ~TFilePair() {
    // With an error code remove does not throw, which a destructor must not do, and a missing Out
    // is no trouble.
    std::error_code ignored;
    std::filesystem::remove(In, ignored);
    std::filesystem::remove(Out, ignored);
  }
};

// Reads the file from the disk and saves the picture again, as the converter does.
void OursFileReadWrite(benchmark::State& state, const Bytes& Data) {
  if (Data.empty()) return state.SkipWithError("the photograph is missing");
  const TFilePair files(Data);
  for (auto _ : state) {
    TGIFImage picture;
    picture.LoadFromFile(files.In);
    // Each pass replaces the file of the one before. All that SaveFileAtomically does around the
    // callback counts in the time.
    SaveFileAtomically(files.Out, [&](TStream& Stream) { picture.SaveToStream(Stream); });
  }
  // Counts the input's size alone, not the bytes written.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Data.size()));
}

void GiflibFileReadWrite(benchmark::State& state, const Bytes& Data) {
  if (Data.empty()) return state.SkipWithError("the photograph is missing");
  const TFilePair files(Data);
  for (auto _ : state) {
    int error = 0;
    GifFileType* in = DGifOpenFileName(files.In.c_str(), &error);
    DGifSlurp(in);
    // The false lets giflib overwrite the file of the previous pass; with true the second pass
    // would fail to open it.
    GifFileType* out = EGifOpenFileName(files.Out.c_str(), false, &error);
    EGifPutScreenDesc(out, in->SWidth, in->SHeight, in->SColorResolution, in->SBackGroundColor, in->SColorMap);
    for (int i = 0; i < in->ImageCount; ++i) {
      const SavedImage& frame = in->SavedImages[i];
      const GifImageDesc& d = frame.ImageDesc;
      // A frame without a table of its own has a null ColorMap here and goes on using the
      // screen's.
      EGifPutImageDesc(out, d.Left, d.Top, d.Width, d.Height, d.Interlace, d.ColorMap);
      for (int y = 0; y < d.Height; ++y) EGifPutLine(out, frame.RasterBits + static_cast<size_t>(y) * d.Width, d.Width);
    }
    EGifCloseFile(out, &error);
    DGifCloseFile(in, &error);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Data.size()));
}

void Ours_FileReadWritePhotoPan(benchmark::State& state) { OursFileReadWrite(state, PhotoPanFile()); }
void Giflib_FileReadWritePhotoPan(benchmark::State& state) { GiflibFileReadWrite(state, PhotoPanFile()); }
void Ours_FileReadWrite100Frames(benchmark::State& state) { OursFileReadWrite(state, AnimationFile()); }
void Giflib_FileReadWrite100Frames(benchmark::State& state) { GiflibFileReadWrite(state, AnimationFile()); }

}  // namespace

BENCHMARK(Ours_LZWEncode12MP)->Unit(benchmark::kMillisecond);
BENCHMARK(Giflib_LZWEncode12MP)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_LZWEncodeDitheredPhoto)->Unit(benchmark::kMillisecond);
BENCHMARK(Giflib_LZWEncodeDitheredPhoto)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_Decode12MP)->Unit(benchmark::kMillisecond);
BENCHMARK(Giflib_Decode12MP)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_Decode100Frames)->Unit(benchmark::kMillisecond);
BENCHMARK(Giflib_Decode100Frames)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_FileReadWritePhotoPan)->Unit(benchmark::kMillisecond);
BENCHMARK(Giflib_FileReadWritePhotoPan)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_FileReadWrite100Frames)->Unit(benchmark::kMillisecond);
BENCHMARK(Giflib_FileReadWrite100Frames)->Unit(benchmark::kMillisecond);
// One pass is enough, as the same frames give the same sizes each time.
BENCHMARK(Sizes_Animation)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
