// Image data compressed while the rows are dithered: the same bytes as compressing
// the finished pixels, and never used once the pixels or the parameters changed.
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "gif/FrameEncoding.h"
#include "gif/GIFEncoder.h"
#include "gif/GIFImage.h"
#include "platform/Bitmap.h"
#include "test_gif_helpers.h"

namespace colvarin {
namespace {

using test::Bytes;

// Colors must be at least 1, and the indexes stay below it. About a third of the pixels are
// random; the others hold one value for 97 positions, so position 200 has 200 / 97 = 2 unless
// noise replaces it. A fixed seed gives the same pixels again.
Bytes Indexes(int Width, int Height, unsigned Seed, int Colors) {
  std::mt19937 rng(Seed);
  Bytes p(static_cast<size_t>(Width) * Height);
  // Runs and noise, so that both compressors clear their tables.
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(rng() % 3 == 0 ? rng() % Colors : i / 97 % Colors);
  return p;
}

// This is the reference for the row-wise encoders. EncodeFrame takes the height before the width,
// the reverse of this helper's own order.
Bytes EncodeWhole(TCompressionKind Kind, const Bytes& Pixels, int Width, int Height, int Bits, int Limit) {
  TMemoryStream out;
  CreateEncoder(Kind)->EncodeFrame(out, Bits, Limit, Pixels.data(), false, Height, Width);
  return out.Data();
}

struct SizeCase {
  int Width, Height, Bits;
};
// The shapes cover a single pixel, a single column, a single row, a picture of 54741 pixels and
// one with two colours.
const SizeCase kSizes[] = {{1, 1, 8}, {1, 300, 8}, {300, 1, 2}, {257, 213, 8}, {64, 64, 1}};

TEST(FrameEncoding, RowByRowGivesTheBytesOfTheWholeFrame) {
  for (TCompressionKind kind : {ckLZW, ckRunLength})
    for (const SizeCase& c : kSizes) {
      SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height) + " kind " + std::to_string(kind));
      // The limit is the number of colours the bits can express: 8 bits give 256, 1 bit gives 2.
      const int limit = 1 << c.Bits;
      const Bytes pixels = Indexes(c.Width, c.Height, 7, limit);
      TMemoryStream out;
      // The rows lie back to back without padding, so row Y starts at Y x Width. The pointer leads
      // into pixels, which outlives the encoding.
      const std::function<const uint8_t*(int)> row = [&](int Y) { return pixels.data() + static_cast<size_t>(Y) * c.Width; };
      CreateEncoder(kind)->EncodeRows(out, c.Bits, limit, row, c.Height, c.Width);
      EXPECT_EQ(out.Data(), EncodeWhole(kind, pixels, c.Width, c.Height, c.Bits, limit));
    }
}

TEST(FrameEncoding, BackgroundEncoderFollowsRowsFromAnotherThread) {
  for (TCompressionKind kind : {ckLZW, ckRunLength}) {
    const int w = 301, h = 177;
    const Bytes pixels = Indexes(w, h, 11, 256);
    TBackgroundFrameEncoder encoder({8, 256, kind, w, h});
    std::thread producer([&] {
      for (int y = 0; y < h; ++y) {
        // Yielding now and then varies how far the producer runs ahead of the encoder.
        if (y % 40 == 0) std::this_thread::yield();
        encoder.RowDone(y, pixels.data() + static_cast<size_t>(y) * w);
      }
    });
    // Joining first makes sure that the last row has been reported before RowsFinished declares
    // the picture complete.
    producer.join();
    encoder.RowsFinished();
    const std::unique_ptr<TFrameEncoding> encoding = encoder.Take();
    ASSERT_NE(encoding, nullptr);
    const Bytes expected = EncodeWhole(kind, pixels, w, h, 8, 256);
    EXPECT_EQ(encoding->Bytes(), expected);
    // The encoding must also recognise the parameters and pixels it was made from, as that decides
    // whether it may be used for saving.
    EXPECT_TRUE(encoding->Fits({8, 256, kind, w, h}, pixels));
  }
}

TEST(FrameEncoding, FitsOnlyTheSamePixelsAndParameters) {
  const int w = 40, h = 30;
  Bytes pixels = Indexes(w, h, 3, 256);
  TBackgroundFrameEncoder encoder({8, 256, ckLZW, w, h});
  for (int y = 0; y < h; ++y) encoder.RowDone(y, pixels.data() + static_cast<size_t>(y) * w);
  encoder.RowsFinished();
  const std::unique_ptr<TFrameEncoding> encoding = encoder.Take();
  ASSERT_NE(encoding, nullptr);
  EXPECT_TRUE(encoding->Fits({8, 256, ckLZW, w, h}, pixels));
  EXPECT_FALSE(encoding->Fits({8, 200, ckLZW, w, h}, pixels));
  EXPECT_FALSE(encoding->Fits({7, 256, ckLZW, w, h}, pixels));
  EXPECT_FALSE(encoding->Fits({8, 256, ckRunLength, w, h}, pixels));
  // Swapped sides keep the pixel count at 1200, so comparing sizes alone would not notice.
  EXPECT_FALSE(encoding->Fits({8, 256, ckLZW, h, w}, pixels));
  // one pixel anywhere, the last one included
  for (size_t at : {size_t{0}, pixels.size() / 2, pixels.size() - 1}) {
    Bytes changed = pixels;
    changed[at] ^= 1;
    EXPECT_FALSE(encoding->Fits({8, 256, ckLZW, w, h}, changed)) << at;
  }
  // two rows swapped
  Bytes swapped = pixels;
  // The swap keeps the same set of values, so a check that ignores positions would accept it.
  std::swap_ranges(swapped.begin(), swapped.begin() + w, swapped.begin() + w);
  EXPECT_FALSE(encoding->Fits({8, 256, ckLZW, w, h}, swapped));
}

TEST(FrameEncoding, AbandonedRowsEndTheThreadAndGiveNothing) {
  const int w = 50, h = 40;
  const Bytes pixels = Indexes(w, h, 5, 256);
  // The cases stop before the first row, after one row, and one row short of the 40. Take must
  // return null in each, not a partial encoding.
  for (int given : {0, 1, 39}) {
    TBackgroundFrameEncoder encoder({8, 256, ckLZW, w, h});
    for (int y = 0; y < given; ++y) encoder.RowDone(y, pixels.data() + static_cast<size_t>(y) * w);
    encoder.RowsAbandoned();
    EXPECT_EQ(encoder.Take(), nullptr) << given;
  }
  // dropped without a word: the destructor abandons
  { TBackgroundFrameEncoder dropped({8, 256, ckLZW, w, h}); }
}

// A photo-like 24-bit picture large enough for the rows to be compressed while dithered.
TBitmap Photo() {
  TBitmap b(420, 200, pf24bit);
  std::mt19937 rng(9);
  for (int y = 0; y < b.Height(); ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < b.Width(); ++x) {
      // The largest values are 209 + 8 = 217, 199 + 8 = 207 and 618 / 3 = 206, so no channel wraps
      // and the gradients stay smooth apart from the noise.
      row[3 * x] = static_cast<uint8_t>(x / 2 + rng() % 9);
      row[3 * x + 1] = static_cast<uint8_t>(y + rng() % 9);
      row[3 * x + 2] = static_cast<uint8_t>((x + y) / 3);
    }
  }
  return b;
}

// The same frame compressed afresh: a copy of the picture carries no early encoding.
Bytes FreshSave(TGIFImage& Picture) {
  TGIFImage copy;
  copy.Assign(&Picture);
  // Setting the kind here makes both saves use the same compressor, which the run-length case
  // depends on.
  copy.CompressionKind = Picture.CompressionKind;
  return test::SaveBytes(copy);
}

TEST(FrameEncoding, ImportedFrameSavesWhatItsPixelsCompressTo) {
  struct Change {
    const char* Name;
    std::function<void(TGIFImage&)> Apply;
  } changes[] = {
      {"nothing", [](TGIFImage&) {}},
      {"one pixel", [](TGIFImage& P) { P.Images().SubImage(0)->PixelData()[4321] ^= 3; }},
      {"the last pixel", [](TGIFImage& P) { P.Images().SubImage(0)->PixelData().back() ^= 1; }},
      {"run-length", [](TGIFImage& P) { P.CompressionKind = ckRunLength; }},
      {"interlaced", [](TGIFImage& P) { P.Images().SubImage(0)->SetInterlaced(true); }},
      {"colours sorted by use", [](TGIFImage& P) { P.Images().SubImage(0)->LocalMap().SortByUsage(); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.Name);
    TBitmap photo = Photo();
    TGIFImage picture;
    // Reduction and dithering are chosen before Assign, because Assign is what turns the photo
    // into indexed pixels.
    picture.ReductionMethod = rdOctreeSystem;
    picture.DitherKind = dkFloydSteinberg;
    picture.Assign(&photo);
    // The change comes after the import and before saving, when an encoding made during the import
    // may no longer fit. Using it anyway would make the two saves differ.
    change.Apply(picture);
    EXPECT_EQ(test::SaveBytes(picture), FreshSave(picture));
  }
}

}  // namespace
}  // namespace colvarin
