// Interoperability with giflib and with files made by gifsicle and ImageMagick.
#include <gtest/gtest.h>

#include <random>

#include "support/TestSupport.h"
#include "test_gif_helpers.h"

namespace colvarin {
namespace {

using test::Bytes;

// Pixels with runs and noise, all below Colors.
Bytes MixedPixels(int Width, int Height, int Colors, unsigned Seed) {
  // The generator is seeded from the argument alone, so a failing case gives the same pixels on
  // each run.
  std::mt19937 rng(Seed);
  Bytes p(static_cast<size_t>(Width) * Height);
  // Pixels before the first draw are 0, which is a valid index for any table with at least one
  // entry.
  uint8_t v = 0;
  for (auto& x : p) {
    // About one pixel in five draws a new value and the others repeat the last one, which gives
    // short runs broken at random places. Colors is the divisor, so it must be at least 1; with 1
    // the whole frame is 0. With 256 the largest draw is 255, which still fits the byte.
    if (rng() % 5 == 0) v = static_cast<uint8_t>(rng() % Colors);
    x = v;
  }
  return p;
}

TEST(Interop, GiflibDecodesEveryFrameWeWrite) {
  std::mt19937 rng(11);
  // The counts lie on and beside powers of two, because a GIF colour table is stored with a
  // power-of-two size. A count such as 3 or 200 therefore needs a table larger than the colours in
  // use.
  const int colorCounts[] = {1, 2, 3, 4, 7, 16, 31, 64, 128, 200, 256};
  for (TCompressionKind kind : {ckLZW, ckRunLength})
    for (int colors : colorCounts)
      for (bool interlaced : {false, true}) {
        // Width is drawn before height because they are separate declarators, so the sizes repeat
        // from run to run. The 1 + keeps both above zero.
        const int width = 1 + static_cast<int>(rng() % 300), height = 1 + static_cast<int>(rng() % 120);
        TGIFImage picture;
        picture.CompressionKind = kind;
        for (int i = 0; i < colors; ++i) picture.GlobalColorMap().Add(RGB(static_cast<uint8_t>(i), 7, 9));
        const Bytes pixels = MixedPixels(width, height, colors, static_cast<unsigned>(rng()));
        // Zero local colours make the frame use the global map filled above. The pixels are handed
        // over in natural row order even when the frame is to be saved interlaced.
        test::AddFrame(picture, width, height, pixels, 0)->SetInterlaced(interlaced);
        const Bytes file = test::SaveBytes(picture);
        const test::GiflibFile decoded = test::GiflibDecode(file);
        ASSERT_EQ(decoded.Frames.size(), 1u);
        EXPECT_EQ(decoded.Frames[0].Interlaced, interlaced);
        // The same array serves both row orders, since giflib puts interlaced rows back in natural
        // order while decoding.
        ASSERT_EQ(decoded.Frames[0].Pixels, pixels)
            << "kind " << kind << " colours " << colors << " " << width << "x" << height << " interlaced " << interlaced;
      }
}

TEST(Interop, HugeOneColourFramesInRunLength) {
  // The two table sizes give the smallest and the largest code size of the format, 2 and 8 bits.
  for (int colors : {2, 256}) {
    TGIFImage picture;
    picture.CompressionKind = ckRunLength;
    for (int i = 0; i < colors; ++i) picture.GlobalColorMap().Add(RGB(static_cast<uint8_t>(i), 0, 0));
    // The frame is filled with the last index of the table, 1 or 255.
    const Bytes pixels(2000 * 1500, static_cast<uint8_t>(colors - 1));
    test::AddFrame(picture, 2000, 1500, pixels, 0);
    const Bytes file = test::SaveBytes(picture);
    // 3,000,000 pixels must shrink below 60,000 bytes. Correct pixels alone would not show that
    // long runs are really being merged.
    EXPECT_LT(file.size(), pixels.size() / 50);
    EXPECT_EQ(test::GiflibDecode(file).Frames.at(0).Pixels, pixels);
    TGIFImage back;
    test::LoadBytes(back, file);
    EXPECT_EQ(test::PixelsOf(*back.Images().SubImage(0)), pixels);
  }
}

// Writes frames with giflib's encoder.
Bytes GiflibEncode(int Width, int Height, int Colors, const std::vector<Bytes>& Frames, bool Interlaced) {
  struct Sink {
    Bytes Data;
  } sink;
  auto writer = [](GifFileType* gif, const GifByteType* data, int n) -> int {
    // UserData is the pointer given to EGifOpen, so sink has to stay alive until the file is
    // closed.
    auto* s = static_cast<Sink*>(gif->UserData);
    s->Data.insert(s->Data.end(), data, data + n);
    // giflib takes a count other than n as a failed write.
    return n;
  };
  int error = 0;
  GifFileType* gif = EGifOpen(&sink, writer, &error);
  // Finds the smallest size in bits that holds the colours, at least 1: for 5 colours it stops at
  // 3, a table of 8. GifMakeMapObject accepts no count that is not a power of two.
  int bits = 1;
  while ((1 << bits) < Colors) ++bits;
  ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
  for (int i = 0; i < Colors; ++i) map->Colors[i] = {static_cast<GifByteType>(i), 3, 5};
  EGifPutScreenDesc(gif, Width, Height, bits, 0, map);
  for (const Bytes& pixels : Frames) {
    EGifPutImageDesc(gif, 0, 0, Width, Height, Interlaced, nullptr);
    if (!Interlaced) {
      for (int y = 0; y < Height; ++y) EGifPutLine(gif, const_cast<GifByteType*>(pixels.data()) + y * Width, Width);
    } else {
      // giflib does not reorder rows on writing, so the caller sends them in pass order. For
      // height 9 that is 0, 8, then 4, then 2, 6, then 1, 3, 5, 7.
      static constexpr int first[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int y = first[pass]; y < Height; y += step[pass])
          EGifPutLine(gif, const_cast<GifByteType*>(pixels.data()) + y * Width, Width);
    }
  }
  // Closing writes the end of the file, so sink.Data is complete only after this call.
  EGifCloseFile(gif, &error);
  // giflib keeps its own copy of the screen map, so this one is still ours to free.
  GifFreeMapObject(map);
  return sink.Data;
}

TEST(Interop, WeReadWhatGiflibWrites) {
  std::mt19937 rng(5);
  for (int colors : {2, 5, 16, 100, 256})
    for (bool interlaced : {false, true}) {
      const int width = 1 + static_cast<int>(rng() % 200), height = 1 + static_cast<int>(rng() % 90);
      std::vector<Bytes> frames;
      // Each frame gets its own seed, so frames read back in the wrong order or twice would not
      // match.
      for (int f = 0; f < 3; ++f) frames.push_back(MixedPixels(width, height, colors, static_cast<unsigned>(rng())));
      const Bytes file = GiflibEncode(width, height, colors, frames, interlaced);
      TGIFImage picture;
      test::WarningLog log;
      // The log is attached before loading, as warnings are raised while the file is read.
      log.Attach(picture);
      test::LoadBytes(picture, file);
      EXPECT_TRUE(log.Messages.empty());
      ASSERT_EQ(picture.Images().Count(), 3);
      for (int f = 0; f < 3; ++f) EXPECT_EQ(test::PixelsOf(*picture.Images().SubImage(f)), frames[f]) << colors;
      // and back out through our writer, still the same for giflib
      const test::GiflibFile again = test::GiflibDecode(test::SaveBytes(picture));
      for (int f = 0; f < 3; ++f) EXPECT_EQ(again.Frames.at(f).Pixels, frames[f]);
    }
}

// Files made at test time by gifsicle and ImageMagick: our model must show what giflib shows.
void CompareWithGiflib(const std::string& FileName) {
  const Bytes data = test::ReadBytes(FileName);
  const test::GiflibFile ref = test::GiflibDecode(data);
  TGIFImage picture;
  test::LoadBytes(picture, data);
  EXPECT_EQ(picture.Width(), ref.Width) << FileName;
  EXPECT_EQ(picture.Height(), ref.Height) << FileName;
  EXPECT_EQ(picture.GlobalColorMap().Count(), ref.GlobalColors) << FileName;
  std::vector<TGIFSubImage*> images;
  std::vector<std::string> comments;
  // -1 is also the default of GiflibFile::LoopCount, so a file without a loop extension compares
  // equal.
  int loop = -1;
  for (int i = 0; i < picture.Images().Count(); ++i) {
    TGIFSubImage* f = picture.Images().SubImage(i);
    for (int e = 0; e < f->Extensions().Count(); ++e) {
      if (auto* c = dynamic_cast<TGIFCommentExtension*>(f->Extensions().Extension(e)))
        for (const auto& line : c->Lines) comments.push_back(line);
      if (auto* l = dynamic_cast<TGIFAppExtNSLoop*>(f->Extensions().Extension(e))) loop = l->LoopCount;
    }
    // Entries without pixels are searched for extensions above but not counted as frames, because
    // giflib lists images only.
    if (!f->PixelsEmpty()) images.push_back(f);
  }
  // The loop below indexes both lists with i, so a difference in length must stop here.
  ASSERT_EQ(images.size(), ref.Frames.size()) << FileName;
  for (size_t i = 0; i < images.size(); ++i) {
    EXPECT_EQ(images[i]->Left(), ref.Frames[i].Left);
    EXPECT_EQ(images[i]->Top(), ref.Frames[i].Top);
    EXPECT_EQ(images[i]->Interlaced(), ref.Frames[i].Interlaced);
    EXPECT_EQ(images[i]->LocalMap().Count(), ref.Frames[i].LocalColors);
    EXPECT_EQ(test::PixelsOf(*images[i]), ref.Frames[i].Pixels) << FileName << " frame " << i;
    // The control block is read only when the frame is transparent; otherwise both sides use -1.
    EXPECT_EQ(images[i]->Transparent() ? images[i]->ControlBlock()->TransparentIndex() : -1, ref.TransparentIndex[i]);
  }
  // Comments are joined before comparing, because the two sides may cut the same text into
  // different pieces: lines here, blocks in giflib.
  std::string all, refAll;
  for (const auto& c : comments) all += c;
  for (const auto& c : ref.Comments) refAll += c;
  EXPECT_EQ(all, refAll) << FileName;
  EXPECT_EQ(loop, ref.LoopCount) << FileName;
  // saved again, giflib still sees the same pixels
  const test::GiflibFile again = test::GiflibDecode(test::SaveBytes(picture));
  ASSERT_EQ(again.Frames.size(), ref.Frames.size());
  for (size_t i = 0; i < ref.Frames.size(); ++i) EXPECT_EQ(again.Frames[i].Pixels, ref.Frames[i].Pixels);
}

TEST(Interop, FilesMadeByGifsicleAndImageMagick) {
  COLVARIN_NEED_ORACLES("convert", "gifsicle");
  test::TempDir dir;
  const std::string d = dir.Path().string();
  // The order matters: the gifsicle commands read anim.gif and plasma.gif, which earlier convert
  // commands write.
  const std::vector<std::pair<std::string, std::string>> commands = {
      {"plasma.gif", "convert -size 97x61 plasma:fractal -seed 1 -colors 256 " + d + "/plasma.gif"},
      {"two.gif", "convert -size 40x30 xc:red -fill blue -draw 'rectangle 5,5 20,20' -colors 2 " + d + "/two.gif"},
      {"interlaced.gif", "convert -size 120x77 gradient:red-blue -colors 64 -interlace GIF " + d + "/interlaced.gif"},
      {"anim.gif", "convert -delay 7 -size 50x40 xc:white xc:black gradient:green-yellow -loop 3 -colors 17 " + d +
                       "/anim.gif"},
      {"transparent.gif", "convert -size 33x21 xc:none -fill red -draw 'circle 16,10 16,2' " + d + "/transparent.gif"},
      {"sicle.gif", "gifsicle --loopcount=forever --comment 'made for a test' -d 20 --colors 5 " + d + "/anim.gif -o " +
                        d + "/sicle.gif"},
      {"sicle-opt.gif", "gifsicle -O3 --interlace " + d + "/anim.gif -o " + d + "/sicle-opt.gif"},
      {"sicle-local.gif", "gifsicle --use-colormap web --change-color '#000000' '#000001' " + d + "/plasma.gif -o " + d +
                              "/sicle-local.gif"},
  };
  for (const auto& [name, command] : commands) {
    // A failed command ends the test, since later commands may need its output.
    ASSERT_EQ(test::Run(command + " 2>/dev/null"), 0) << command;
    // Several checks in CompareWithGiflib print no file name, so the trace supplies it. A failed
    // ASSERT in there returns from that function only, and the loop goes on with the next file.
    SCOPED_TRACE(name);
    CompareWithGiflib(d + "/" + name);
  }
}

}  // namespace
}  // namespace colvarin
