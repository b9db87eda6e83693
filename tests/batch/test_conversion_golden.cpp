// The saved GIF of the conversion, byte for byte, as the straightforward one-thread
// code wrote it before the conversion was made fast: every reduction method, dither
// kind, both compressors and slider positions spread over the whole range, on a real
// photo and on pictures made here. Each case holds the size and an FNV-1a digest of
// the bytes that code wrote; a change in any byte of any case shows here.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "adjust/ColorAdjuster.h"
#include "batch/GIFConversion.h"
#include "batch/SourcePicture.h"
#include "platform/JPEGImage.h"
#include "platform/Stream.h"

using namespace colvarin;

namespace {

// The values index the names array in SourceName, so both lists must keep the same order. Only
// srSample is read from a file; the others, srPhoto included, are computed by MadePicture.
enum TSource { srSample, srPhoto, srPosterized, srNarrow, srLine };

// Deterministic stand-ins for photos: smooth gradients, soft blobs and grain.
TBitmap MadePicture(TSource Source) {
  // The sizes cover the edges of the conversion: one column of 97 pixels, three rows of 257, and
  // 301 x 203 for the rest.
  const int w = Source == srNarrow ? 1 : (Source == srLine ? 257 : 301);
  const int h = Source == srNarrow ? 97 : (Source == srLine ? 3 : 203);
  TBitmap b(w, h, pf24bit);
  // The generator restarts from the same seed on each call, so a given source has the same pixels
  // in every case that uses it.
  uint32_t state = 12345;
  // A linear congruential step; unsigned arithmetic wraps modulo 2^32, so the sequence is the same
  // on every platform. Bits 16 to 20 give 0 to 31, and taking off 16 leaves a grain of -16 to 15.
  auto grain = [&] {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) & 31) - 16;
  };
  for (int y = 0; y < h; ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      const int dx = x - w / 3, dy = y - h / 2;
      // A round bright spot centred a third across and halfway down. It is 120 at its centre, 110
      // at a distance of 20 (400 / 40 = 10) and 0 from a squared distance of 4800, about 69
      // pixels, where std::min stops it from going negative.
      const int blob = 120 - std::min(120, (dx * dx + dy * dy) / 40);
      // Each channel draws one grain value in a statement of its own, which fixes the order red,
      // green, blue. Reordering these lines, or the loops around them, changes the pixels and with
      // them the digests of the made pictures.
      int r = 40 + x * 180 / w + blob / 2 + grain();
      int g = 30 + y * 150 / h + (x ^ y) % 23 + grain();
      int bl = 200 - x * 120 / w + blob + grain();
      if (Source == srPosterized) {
        // Integer division cuts down to multiples of 64: 200 becomes 192, and -10 becomes 0
        // because division truncates towards zero. A value of 256 or more is brought to 255 by the
        // clamp below, so the levels are 0, 64, 128, 192 and 255.
        r = r / 64 * 64;
        g = g / 64 * 64;
        bl = bl / 64 * 64;
      }
      // Rows are stored blue, green, red. The sums can leave 0 to 255, and without the clamp the
      // cast would wrap 260 to 4.
      row[3 * x + 2] = static_cast<uint8_t>(std::clamp(r, 0, 255));
      row[3 * x + 1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
      row[3 * x + 0] = static_cast<uint8_t>(std::clamp(bl, 0, 255));
    }
  }
  return b;
}

std::unique_ptr<TBitmap> SourceOf(TSource Source) {
  if (Source == srSample) {
    TJPEGImage jpeg;
    // The sample is decoded anew for each case, so its digests depend on the exact pixels the JPEG
    // decoder gives as well as on the conversion.
    jpeg.LoadFromFile(std::string(COLVARIN_FIXTURES) + "/../../examples/sample.jpg");
    return SourceBitmapOf(jpeg);
  }
  return std::make_unique<TBitmap>(MadePicture(Source));
}

// Folds each byte in by exclusive or and then multiplies, modulo 2^64. The multiplication after
// each byte makes the result depend on the order of the bytes and not only on their values.
uint64_t Fnv1a(const std::vector<uint8_t>& Bytes) {
  uint64_t h = 0xCBF29CE484222325ULL;
  for (uint8_t b : Bytes) h = (h ^ b) * 0x100000001B3ULL;
  return h;
}

// One row of kCases, filled by position: the three sliders must stay in the order brightness,
// contrast, saturation, since swapped integers would still compile.
struct GoldenCase {
  TSource Source;
  TReductionMethod Method;
  TDitherKind Dither;
  TCompressionKind Compression;
  int Brightness, Contrast, Saturation;
  size_t Size;
  uint64_t Digest;
};

const char* SourceName(TSource S) {
  static const char* names[] = {"sample", "photo", "posterized", "narrow", "line"};
  return names[S];
}

// clang-format off
const GoldenCase kCases[] = {
    // The main job: octree with system colours, Floyd-Steinberg, LZW.
    {srSample, rdOctreeSystem, dkFloydSteinberg, ckLZW, 0, 0, 0, 60979, 0xD08B482EF90AC4D6ULL},
    {srSample, rdOctreeSystem, dkFloydSteinberg, ckLZW, 40, -20, 70, 57877, 0x8AB9E2644D72A3F5ULL},
    {srSample, rdOctreeSystem, dkFloydSteinberg, ckLZW, -255, 255, -255, 26030, 0x591ED2A246E2039EULL},
    {srSample, rdOctreeSystem, dkFloydSteinberg, ckLZW, 255, -255, 255, 1460, 0x7E2BD6B35E0C08C4ULL},
    {srSample, rdOctreeSystem, dkFloydSteinberg, ckLZW, -97, 13, 181, 48944, 0xD12C546E23D7A3EEULL},
    {srPhoto, rdOctreeSystem, dkFloydSteinberg, ckLZW, 0, 0, 0, 43929, 0x31BA7AE34238F301ULL},
    {srPhoto, rdOctreeSystem, dkFloydSteinberg, ckLZW, 66, 140, -31, 38435, 0x954E13B0B856249DULL},
    {srPosterized, rdOctreeSystem, dkFloydSteinberg, ckLZW, 0, 0, 0, 19677, 0x6B176C65F7AEDD83ULL},
    {srNarrow, rdOctreeSystem, dkFloydSteinberg, ckLZW, 12, 0, 0, 907, 0xBD19488D21433E85ULL},
    {srLine, rdOctreeSystem, dkFloydSteinberg, ckLZW, 0, 30, 0, 1578, 0x9C41752229B4B642ULL},
    // Every dither kind.
    {srSample, rdOctreeSystem, dkNearest, ckLZW, 0, 0, 0, 27934, 0x74C04539A71D74C0ULL},
    {srSample, rdOctreeSystem, dkStucki, ckLZW, 23, -4, 9, 55625, 0xE9DD57793CBB7DC4ULL},
    {srSample, rdOctreeSystem, dkSierra, ckLZW, 0, 0, 0, 56751, 0x6A9F5D7383798BDDULL},
    {srSample, rdOctreeSystem, dkJarvisJudiceNinke, ckLZW, -40, 80, 0, 47385, 0xCB5C357C0DEF1B32ULL},
    {srSample, rdOctreeSystem, dkStevensonArce, ckLZW, 0, 0, 0, 51844, 0x1CB6D5E9FA7EFEA5ULL},
    {srSample, rdOctreeSystem, dkBurkes, ckLZW, 5, 5, 5, 57030, 0x1C89D74F10080C7EULL},
    {srPhoto, rdOctreeSystem, dkStevensonArce, ckLZW, -120, 0, 200, 42963, 0x65F29266E18483C9ULL},
    // Every reduction method.
    {srPosterized, rdNone, dkFloydSteinberg, ckRunLength, 0, 0, 0, 38846, 0x8C018689C4C344F2ULL},
    {srPosterized, rdNone, dkNearest, ckLZW, 0, 0, 0, 18742, 0xAAAF2D0535393308ULL},
    {srSample, rdSystem20, dkFloydSteinberg, ckLZW, 0, 0, 0, 50806, 0xB5F84C911C6F75E6ULL},
    {srSample, rdHalftone, dkSierra, ckLZW, 30, 0, 0, 66695, 0x39D7A05566851E20ULL},
    {srSample, rdSystemGray4, dkBurkes, ckLZW, 0, 0, 0, 23671, 0x7E883F3A2DA0A12FULL},
    {srPhoto, rdBlackWhite, dkFloydSteinberg, ckLZW, 0, 60, 0, 7589, 0x4621B967830659E8ULL},
    {srPhoto, rdGray256, dkJarvisJudiceNinke, ckLZW, 0, 0, 0, 41529, 0x3BF6292DB0F5FC09ULL},
    {srPhoto, rdWeb216, dkFloydSteinberg, ckLZW, 0, 0, 0, 30718, 0xAEAD1EE5A249F482ULL},
    {srSample, rdWeb216, dkNearest, ckLZW, -10, 0, 100, 22225, 0x0D11F478A3452E95ULL},
    {srSample, rdOctree, dkFloydSteinberg, ckLZW, 0, 0, 0, 56471, 0x81906F363660DBDFULL},
    {srPhoto, rdOctree, dkStucki, ckLZW, 150, -60, 0, 20077, 0xBD18137149870812ULL},
    {srNarrow, rdOctree, dkNearest, ckLZW, 0, 0, 0, 902, 0xC42BF19721BD2AD5ULL},
    // The run-length compressor.
    {srSample, rdOctreeSystem, dkFloydSteinberg, ckRunLength, 0, 0, 0, 126290, 0xC790386C70343F90ULL},
    {srPosterized, rdWeb216, dkNearest, ckRunLength, 0, 0, 0, 50268, 0x4B6D4010B7726EBFULL},
};
// clang-format on

std::vector<uint8_t> SavedGIF(const GoldenCase& C) {
  // Repeats the whole path of a conversion: source picture, slider adjustments into a second
  // bitmap, reduction with dithering, then compression. The digest therefore covers every stage,
  // and a mismatch alone doesn't tell which one changed.
  const std::unique_ptr<TBitmap> source = SourceOf(C.Source);
  TColorAdjuster adjuster;
  adjuster.SetSourceSize(source->Width(), source->Height());
  adjuster.SetPicBrightness(C.Brightness);
  adjuster.SetPicContrast(C.Contrast);
  adjuster.SetPicSaturation(C.Saturation);
  TBitmap adjusted;
  adjuster.ApplyEffects(*source, adjusted);
  TGIFConversion settings;
  settings.ReductionMethod = C.Method;
  settings.DitherKind = C.Dither;
  settings.CompressionKind = C.Compression;
  TMemoryStream bytes;
  // Saved to memory, so no file or folder plays a part in the result.
  MakeGIF(adjusted, settings)->SaveToStream(bytes);
  return bytes.Data();
}

}  // namespace

TEST(ConversionGolden, EveryByteAsBefore) {
  for (const GoldenCase& c : kCases) {
    const std::vector<uint8_t> bytes = SavedGIF(c);
    // Room enough for the longest text: 20 digits for the size, 4 characters, 16 hexadecimal
    // digits and the 3 of the suffix, with the final zero 44.
    char actual[64];
    // Printed in the form of the last two columns of kCases, so a failure shows the actual values
    // as they would stand in the table. The cast matches %llX where uint64_t is another type of
    // the same width.
    std::snprintf(actual, sizeof actual, "%zu, 0x%016llXULL", bytes.size(), static_cast<unsigned long long>(Fnv1a(bytes)));
    SCOPED_TRACE(std::string(SourceName(c.Source)) + " method " + std::to_string(static_cast<int>(c.Method)) + " dither " +
                 std::to_string(static_cast<int>(c.Dither)) + " compression " + std::to_string(static_cast<int>(c.Compression)) + " sliders " +
                 std::to_string(c.Brightness) + "/" + std::to_string(c.Contrast) + "/" +
                 std::to_string(c.Saturation) + ": " + actual);
    // EXPECT rather than ASSERT, so one run reports every case that differs and the pattern of
    // failures can be compared.
    EXPECT_EQ(bytes.size(), c.Size);
    EXPECT_EQ(Fnv1a(bytes), c.Digest);
  }
}
