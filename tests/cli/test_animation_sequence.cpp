// colvarin-convert --animate making one animation: pictures in the order given,
// read back by giflib and Pillow; pixel maps on standard input (hand-made and from
// ffmpeg); a damaged picture in the middle; an animated GIF scaled frame by frame.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "batch/FrameSource.h"
#include "gif/GIFExtensions.h"
#include "gif/GIFImage.h"
#include "support/ConverterRun.h"
#include "support/TestSupport.h"

using namespace colvarin;

namespace {

using Result = test::ConverterRun;

// With /dev/null as the default, a run that should not read standard input finds it empty at once
// instead of waiting.
Result Convert(const std::string& Args, const std::string& StandardInput = "/dev/null") {
  return test::RunConverter(Args, StandardInput);
}

// A 24 x 16 picture: a 6 x 6 square of Square's colour at (X, 4) on grey.
void SavePicture(const std::string& File, int X, TColor Square) {
  // The square covers columns X to X + 5 and rows 4 to 9. With X at 0, 6 or 12 it holds exactly
  // one of the points (2, 6), (8, 6) and (14, 6), so sampling those three tells which picture a
  // frame shows.
  TBitmap b(24, 16, pf24bit);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x) b.SetPixel(x, y, x >= X && x < X + 6 && y >= 4 && y < 10 ? Square : RGB(128, 128, 128));
  b.SaveToFile(File);
}

struct Frame {
  int Delay;
  std::string Colours;  // the colour shown at (2, 6), (8, 6) and (14, 6), as r,g,b
};

// What Pillow shows of each frame, with the loop count first.
std::string PillowView(const std::string& File) {
  // The script is passed to the shell in double quotes, so it uses only single quotes itself.
  // Pillow gives a frame's duration in milliseconds, where the GIF stores hundredths of a second.
  const std::string script =
      "from PIL import Image, ImageSequence\n"
      "im = Image.open('" + File + "')\n"
      "print('loop', im.info.get('loop'), 'frames', im.n_frames)\n"
      "for f in ImageSequence.Iterator(im):\n"
      "    rgb = f.convert('RGB')\n"
      "    print(f.info.get('duration'), ' '.join('%d,%d,%d' % rgb.getpixel((x, 6)) for x in (2, 8, 14)))\n";
  if (test::Run("/usr/bin/python3 -c \"" + script + "\" > '" + File + ".txt'") != 0) return "Pillow failed";
  const auto bytes = test::ReadBytes(File + ".txt");
  return {bytes.begin(), bytes.end()};
}

// Checks the same file with two independent readers: giflib for the stored fields, Pillow for what
// a viewer sees. The optimised file may store its frames differently, so only its view is
// compared.
TEST(AnimationSequence, PicturesBecomeFramesInOrderReadBackByGiflibAndPillow) {
  COLVARIN_NEED_ORACLES(test::kPillow);
  test::TempDir dir;
  SavePicture(dir.File("a.bmp"), 0, RGB(255, 0, 0));
  SavePicture(dir.File("b.bmp"), 6, RGB(0, 160, 0));
  SavePicture(dir.File("c.bmp"), 12, RGB(0, 0, 255));
  const std::string out = dir.File("out.gif");
  // Given out of name order: the order given is the order of the frames.
  const Result r = Convert("-q --animate --delay 7 --loop 2 -o " + out + " " + dir.File("c.bmp") + " " +
                                    dir.File("a.bmp") + " " + dir.File("b.bmp"));
  ASSERT_EQ(r.Status, 0) << r.Err;

  int error = 0;
  GifFileType* gif = DGifOpenFileName(out.c_str(), &error);
  ASSERT_NE(gif, nullptr) << GifErrorString(error);
  ASSERT_EQ(DGifSlurp(gif), GIF_OK);
  ASSERT_EQ(gif->ImageCount, 3);
  EXPECT_EQ(gif->SWidth, 24);
  EXPECT_EQ(gif->SHeight, 16);
  int loop = -1;
  // giflib keeps the data of an application extension in the block after its name, so the loop
  // stops one short to keep b[1] in range. Byte 0 of that data is an identifier and bytes 1 and 2
  // are the count, low byte first: 2, 0 gives 2.
  for (int e = 0; e + 1 < gif->SavedImages[0].ExtensionBlockCount; ++e) {
    const ExtensionBlock* b = &gif->SavedImages[0].ExtensionBlocks[e];
    if (b->Function == APPLICATION_EXT_FUNC_CODE && b->ByteCount == 11 && std::memcmp(b->Bytes, "NETSCAPE2.0", 11) == 0)
      loop = b[1].Bytes[1] | (b[1].Bytes[2] << 8);
  }
  EXPECT_EQ(loop, 2);
  for (int i = 0; i < 3; ++i) {
    GraphicsControlBlock control;
    ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
    EXPECT_EQ(control.DelayTime, 7) << i;
    // A frame that stays in place must be painted over by the next one: the second frame has to
    // draw grey where the first had its blue square, which the Pillow view below confirms at
    // column 14.
    EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT) << i;
  }
  DGifCloseFile(gif, &error);

  // The order c, a, b puts the blue square at column 14 first, then red at 2, then green at 8. A
  // delay of 7 hundredths reads as 70 ms.
  EXPECT_EQ(PillowView(out),
            "loop 2 frames 3\n"
            "70 128,128,128 128,128,128 0,0,255\n"
            "70 255,0,0 128,128,128 128,128,128\n"
            "70 128,128,128 0,160,0 128,128,128\n");

  // Optimised, the animation shows the same.
  const std::string optimised = dir.File("optimised.gif");
  ASSERT_EQ(Convert("-q --animate --optimize --delay 7 --loop 2 -o " + optimised + " " + dir.File("c.bmp") + " " +
                    dir.File("a.bmp") + " " + dir.File("b.bmp"))
                .Status,
            0);
  // The view of out was compared with fixed text above, so two failed Pillow runs cannot pass here
  // as equal.
  EXPECT_EQ(PillowView(optimised), PillowView(out));
}

// Builds a binary pixel map: a text header, then three bytes a pixel. Red is the same throughout
// and tells the pictures apart; green grows by 8 a column and would wrap past column 31, so the
// tests use a width of 16.
std::vector<uint8_t> PixelMap(int Width, int Height, uint8_t Red) {
  const std::string head = "P6\n" + std::to_string(Width) + " " + std::to_string(Height) + "\n255\n";
  std::vector<uint8_t> bytes(head.begin(), head.end());
  for (int i = 0; i < Width * Height; ++i) bytes.insert(bytes.end(), {Red, uint8_t(i % Width * 8), 40});
  return bytes;
}

// Runs one stream through three stages: pixel maps to a GIF, that GIF piped in again, and the
// stream cut short. The colours must survive both conversions exactly, while the delay is taken
// from the options each time.
TEST(AnimationSequence, PixelMapsOrAGIFOnStandardInputBecomeFrames) {
  test::TempDir dir;
  std::vector<uint8_t> stream;
  // The maps follow each other with nothing between them, so the converter must find where each
  // ends from its header.
  for (uint8_t red : {0, 100, 200}) {
    const std::vector<uint8_t> map = PixelMap(16, 8, red);
    stream.insert(stream.end(), map.begin(), map.end());
  }
  test::WriteBytes(dir.File("stream.ppm"), stream);
  const std::string out = dir.File("out.gif");
  const Result r = Convert("-q --animate --fps 25 -o " + out + " -", dir.File("stream.ppm"));
  ASSERT_EQ(r.Status, 0) << r.Err;
  TGIFImage gif;
  gif.LoadFromFile(out);
  ASSERT_EQ(gif.Images().Count(), 3);
  // TGIFFrames takes ownership of the image it walks, so it gets a copy; gif itself is still
  // needed for the delays.
  auto copy = std::make_unique<TGIFImage>();
  copy->Assign(&gif);
  TGIFFrames shown(std::move(copy), "out");
  for (int i = 0; i < 3; ++i) {
    // 25 frames a second leave 100 / 25 = 4 hundredths for each.
    EXPECT_EQ(gif.Images().SubImage(i)->ControlBlock()->DelayHundredths(), 4);
    // Next is called once a turn to keep the frames in step with i. In frame 2, the pixel at x 5
    // must be red 200, green 40 and blue 40.
    const std::unique_ptr<TBitmap> frame = shown.Next()->Load();
    for (int x = 0; x < 16; ++x) ASSERT_EQ(frame->Pixel(x, 3), RGB(uint8_t(i * 100), uint8_t(x * 8), 40)) << i << " " << x;
  }

  // A GIF piped in is made again from the frames it shows.
  const std::string again = dir.File("again.gif");
  const Result piped = Convert("-q --animate --delay 9 -o " + again + " -", out);
  ASSERT_EQ(piped.Status, 0) << piped.Err;
  TGIFImage regif;
  regif.LoadFromFile(again);
  ASSERT_EQ(regif.Images().Count(), 3);
  auto recopy = std::make_unique<TGIFImage>();
  recopy->Assign(&regif);
  TGIFFrames reshown(std::move(recopy), "again");
  for (int i = 0; i < 3; ++i) {
    // The piped GIF carried a delay of 4, so 9 shows that the option replaces it.
    EXPECT_EQ(regif.Images().SubImage(i)->ControlBlock()->DelayHundredths(), 9);
    const std::unique_ptr<TBitmap> frame = reshown.Next()->Load();
    for (int x = 0; x < 16; ++x) ASSERT_EQ(frame->Pixel(x, 3), RGB(uint8_t(i * 100), uint8_t(x * 8), 40)) << i << " " << x;
  }

  // A stream cut in its third picture names it, and writes nothing.
  stream.resize(stream.size() - 10);
  // Each map has 12 header bytes and 384 of pixels, 1188 bytes for the three. Without the last 10,
  // the third still has a whole header but only 374 bytes of pixels.
  test::WriteBytes(dir.File("cut.ppm"), stream);
  const Result cut = Convert("-q --animate -o " + dir.File("cut.gif") + " -", dir.File("cut.ppm"));
  EXPECT_EQ(cut.Status, 1);
  EXPECT_NE(cut.Err.find("picture 3 of the stream: cut short"), std::string::npos) << cut.Err;
  EXPECT_FALSE(std::filesystem::exists(dir.File("cut.gif")));
}

TEST(AnimationSequence, WhatFfmpegPipesBecomesTheClip) {
  COLVARIN_NEED_ORACLES("ffmpeg");
  test::TempDir dir;
  const std::string out = dir.File("clip.gif");
  // The shell returns the status of the last command in the pipe, the converter's. If ffmpeg
  // stopped early, the count of five frames below would tell.
  const int status = test::Run("ffmpeg -v error -f lavfi -i testsrc2=size=64x36:rate=10 -frames:v 5 -f image2pipe -c:v ppm - | " +
                               std::string(COLVARIN_CONVERT) + " -q --animate --fps 10 -o '" + out + "' -");
  ASSERT_EQ(status, 0);
  TGIFImage gif;
  gif.LoadFromFile(out);
  EXPECT_EQ(gif.Images().Count(), 5);
  EXPECT_EQ(gif.Width(), 64);
  EXPECT_EQ(gif.Height(), 36);
}

TEST(AnimationSequence, ADamagedPictureInTheMiddleEndsTheRunNamingIt) {
  test::TempDir dir;
  SavePicture(dir.File("a.bmp"), 0, RGB(255, 0, 0));
  SavePicture(dir.File("c.bmp"), 12, RGB(0, 0, 255));
  SavePicture(dir.File("b.bmp"), 6, RGB(0, 160, 0));
  std::vector<uint8_t> damaged = test::ReadBytes(dir.File("b.bmp"));
  // Half the file keeps the header intact, so it is still recognised as a bitmap and fails on its
  // missing rows.
  damaged.resize(damaged.size() / 2);
  test::WriteBytes(dir.File("b.bmp"), damaged);
  const Result r = Convert("-q --animate -o " + dir.File("out.gif") + " " + dir.File("a.bmp") + " " +
                                    dir.File("b.bmp") + " " + dir.File("c.bmp"));
  EXPECT_EQ(r.Status, 1);
  // Searching from the end with position 0 matches only at the start, so the message must open
  // with the program and the damaged file, not with a neighbour.
  EXPECT_EQ(r.Err.rfind("colvarin-convert: " + dir.File("b.bmp") + ": ", 0), 0u) << r.Err;
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.gif")));
}

// Makes a GIF with known timing, then converts it without --delay or --loop, so the 9 and the 5
// found at the end can only come from the input. The 24 x 16 picture at 50 percent becomes 12 x 8.
TEST(AnimationSequence, AnAnimatedGIFIsScaledFrameByFrameKeepingItsTiming) {
  test::TempDir dir;
  SavePicture(dir.File("a.bmp"), 0, RGB(255, 0, 0));
  SavePicture(dir.File("b.bmp"), 12, RGB(0, 0, 255));
  const std::string in = dir.File("in.gif"), half = dir.File("half.gif");
  ASSERT_EQ(Convert("-q --animate --delay 9 --loop 5 -o " + in + " " + dir.File("a.bmp") + " " + dir.File("b.bmp")).Status, 0);
  const Result r = Convert("-q --animate --scale 50 --brightness 20 -o " + half + " " + in);
  ASSERT_EQ(r.Status, 0) << r.Err;
  TGIFImage gif;
  gif.LoadFromFile(half);
  ASSERT_EQ(gif.Images().Count(), 2);
  EXPECT_EQ(gif.Width(), 12);
  EXPECT_EQ(gif.Height(), 8);
  const TGIFExtensionList& first = gif.Images().SubImage(0)->Extensions();
  int loop = -1;
  // The cast gives null for extensions of other kinds, so loop stays -1 unless a loop block is
  // found.
  for (int e = 0; e < first.Count(); ++e)
    if (const auto* block = dynamic_cast<const TGIFAppExtNSLoop*>(first.Extension(e))) loop = block->LoopCount;
  EXPECT_EQ(loop, 5);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(gif.Images().SubImage(i)->ControlBlock()->DelayHundredths(), 9);
  // The second frame's blue square, halved, at x 6 to 8; brighter than it was.
  auto copy = std::make_unique<TGIFImage>();
  copy->Assign(&gif);
  TGIFFrames shown(std::move(copy), "half");
  // Frames come in order, so the first is stepped over to reach the second.
  shown.Next();
  const std::unique_ptr<TBitmap> second = shown.Next()->Load();
  // Halved, the red square covered columns 0 to 2 and rows 2 to 4. Column 1 lies inside it and
  // column 4 is grey in both frames, so equal colours mean that nothing of the red remains.
  EXPECT_EQ(second->Pixel(1, 3), second->Pixel(4, 3)) << "the red square is gone";
  const TColor blue = second->Pixel(7, 3);
  // The limits leave room for brightening, which may lift red above 0. Column 7 is the middle of
  // the square, away from edges that scaling could blend.
  EXPECT_LT(GetRValue(blue), 60);
  EXPECT_GT(GetBValue(blue), 250);
  EXPECT_GT(GetRValue(second->Pixel(1, 3)), 128) << "the grey is brighter";
}

}  // namespace
