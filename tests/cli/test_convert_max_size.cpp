// colvarin-convert --lossy and --max-size: a picture and an animation made to fit
// a size, what was chosen said, and a target that cannot be met refused with the
// smallest size reached.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>

#include "cli/ConvertOptions.h"
#include "gif/GIFExtensions.h"
#include "gif/GIFImage.h"
#include "platform/Bitmap.h"
#include "support/ConverterRun.h"
#include "support/TestSupport.h"

using namespace colvarin;

namespace {

// 320 x 200, smooth colours with grain, as a photograph has: the dithered GIF of it
// compresses badly without loss.
void WritePhotoLike(const std::string& File) {
  TBitmap b(320, 200, pf24bit);
  std::mt19937 random(1);
  for (int y = 0; y < 200; ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < 320; ++x) {
      const int grain = static_cast<int>(random() % 9) - 4;
      row[x * 3] = static_cast<uint8_t>(std::clamp(128 + static_cast<int>(100 * std::sin(x / 40.0)) + grain, 0, 255));
      row[x * 3 + 1] = static_cast<uint8_t>(std::clamp(60 + y / 2 + grain, 0, 255));
      row[x * 3 + 2] = static_cast<uint8_t>(std::clamp(200 - x / 3 + grain, 0, 255));
    }
  }
  b.SaveToFile(File);
}

// 12 frames of 96 x 64 grainy texture panning by 3 pixels, each with its own table.
void WritePan(const std::string& File) {
  TGIFImage gif;
  std::mt19937 random(4);
  std::vector<uint8_t> wide(160 * 64);
  for (size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<uint8_t>((i % 160) / 3 + random() % 12);
  for (int f = 0; f < 12; ++f) {
    auto frame = std::make_unique<TGIFSubImage>(&gif);
    frame->SetFrameBounds(0, 0, 96, 64);
    std::vector<uint8_t> pixels(96 * 64);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 96; ++x) pixels[static_cast<size_t>(y) * 96 + x] = wide[static_cast<size_t>(y) * 160 + x + f * 3];
    frame->SetPixelData(pixels);
    for (int c = 0; c < 256; ++c)
      frame->LocalMap().Add(RGB(static_cast<uint8_t>(c), static_cast<uint8_t>(255 - c), static_cast<uint8_t>(c / 2 + f)));
    if (f == 0) frame->Extensions().Add(std::make_unique<TGIFAppExtNSLoop>(frame.get()));
    frame->EnsureControlBlock().SetDelayHundredths(6);
    gif.Add(std::move(frame));
  }
  gif.SaveToFile(File);
}

int64_t SizeOf(const std::string& File) { return static_cast<int64_t>(test::ReadBytes(File).size()); }

TEST(ConvertMaxSize, APictureFitsByLossThenByScale) {
  test::TempDir dir;
  const std::string photo = dir.File("photo.bmp");
  WritePhotoLike(photo);
  ASSERT_EQ(test::RunConverter("-q " + photo + " -o " + dir.File("plain.gif")).Status, 0);
  const int64_t plain = SizeOf(dir.File("plain.gif"));

  // Lossy levels shrink the file, more the higher they go.
  int64_t previous = plain;
  for (int level : {30, 80, 200}) {
    const test::ConverterRun run = test::RunConverter("-q --lossy " + std::to_string(level) + " " + photo + " -o " +
                                                      dir.File("lossy.gif"));
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_LT(SizeOf(dir.File("lossy.gif")), previous) << level;
    previous = SizeOf(dir.File("lossy.gif"));
  }

  // Three quarters of the plain size: a loss is enough, the size stays.
  const int64_t target = plain * 3 / 4;
  const test::ConverterRun lossy = test::RunConverter("--max-size " + std::to_string(target) + " " + photo + " -o " +
                                                      dir.File("fit.gif"));
  ASSERT_EQ(lossy.Status, 0) << lossy.Err;
  EXPECT_LE(SizeOf(dir.File("fit.gif")), target);
  EXPECT_NE(lossy.Err.find("bytes with --lossy "), std::string::npos) << lossy.Err;
  EXPECT_EQ(lossy.Err.find("scaled"), std::string::npos) << lossy.Err;
  TGIFImage fit;
  fit.LoadFromFile(dir.File("fit.gif"));
  EXPECT_EQ(fit.Width(), 320);

  // A tenth of what the strongest loss gives: the picture is scaled down too.
  const int64_t small = previous / 10;
  const test::ConverterRun scaled = test::RunConverter("--max-size " + std::to_string(small) + " " + photo + " -o " +
                                                       dir.File("small.gif"));
  ASSERT_EQ(scaled.Status, 0) << scaled.Err;
  EXPECT_LE(SizeOf(dir.File("small.gif")), small);
  EXPECT_NE(scaled.Err.find("scaled to "), std::string::npos) << scaled.Err;
  TGIFImage smaller;
  smaller.LoadFromFile(dir.File("small.gif"));
  EXPECT_LT(smaller.Width(), 320);

  // Smaller than any GIF of a pixel: refused, with the smallest size reached, nothing written.
  const test::ConverterRun refused = test::RunConverter("--max-size 30 " + photo + " -o " + dir.File("none.gif"));
  EXPECT_EQ(refused.Status, 1);
  EXPECT_NE(refused.Err.find("cannot be made to fit in 30 bytes: the smallest reached is "), std::string::npos)
      << refused.Err;
  EXPECT_FALSE(std::filesystem::exists(dir.File("none.gif")));
}

TEST(ConvertMaxSize, AnAnimationFitsByLossThenByScale) {
  test::TempDir dir;
  const std::string pan = dir.File("pan.gif");
  WritePan(pan);
  ASSERT_EQ(test::RunConverter("-q --animate --optimize " + pan + " -o " + dir.File("optimised.gif")).Status, 0);
  const int64_t optimised = SizeOf(dir.File("optimised.gif"));
  const int64_t target = optimised * 4 / 5;
  const test::ConverterRun run =
      test::RunConverter("--animate --max-size " + std::to_string(target) + " " + pan + " -o " + dir.File("fit.gif"));
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_LE(SizeOf(dir.File("fit.gif")), target);
  TGIFImage fit;
  fit.LoadFromFile(dir.File("fit.gif"));
  EXPECT_EQ(fit.Width(), 96);
  EXPECT_EQ(fit.Images().Count(), 12);
  EXPECT_EQ(run.Err.find("scaled"), std::string::npos) << run.Err;

  // A third of what the strongest loss gives: the frames are scaled down too, all of
  // them, from the GIF and from a sequence of pictures alike.
  ASSERT_EQ(test::RunConverter("-q --animate --lossy 200 " + pan + " -o " + dir.File("strongest.gif")).Status, 0);
  const int64_t small = SizeOf(dir.File("strongest.gif")) / 3;
  for (const std::string& options : {std::string("--animate"), std::string("--animate --delay 6")}) {
    SCOPED_TRACE(options);
    const test::ConverterRun scaled = test::RunConverter(options + " --max-size " + std::to_string(small) + " " + pan +
                                                         " -o " + dir.File("small.gif"));
    ASSERT_EQ(scaled.Status, 0) << scaled.Err;
    EXPECT_LE(SizeOf(dir.File("small.gif")), small);
    EXPECT_NE(scaled.Err.find("scaled to "), std::string::npos) << scaled.Err;
    TGIFImage smaller;
    smaller.LoadFromFile(dir.File("small.gif"));
    EXPECT_LT(smaller.Width(), 96);
    EXPECT_GT(smaller.Width(), 0);
    EXPECT_GT(smaller.Images().Count(), 1);
  }

  const test::ConverterRun refused =
      test::RunConverter("--animate --max-size 30 " + pan + " -o " + dir.File("none.gif"));
  EXPECT_EQ(refused.Status, 1);
  EXPECT_NE(refused.Err.find("cannot be made to fit in 30 bytes: the smallest reached is "), std::string::npos)
      << refused.Err;
}

TEST(ConvertMaxSize, SizesAndLevelsOnTheCommandLine) {
  struct Case {
    const char* Text;
    int64_t Bytes;  // 0: refused
  };
  for (const Case& c : {Case{"1000", 1000}, Case{"64K", 65536}, Case{"64k", 65536}, Case{"2M", 2097152},
                        Case{"10KB", 10240}, Case{"0", 0}, Case{"-5", 0}, Case{"K", 0}, Case{"12X", 0}, Case{"", 0},
                        Case{"1.5M", 0}}) {
    int64_t bytes = 0;
    EXPECT_EQ(ParseByteSize(c.Text, bytes), c.Bytes > 0) << c.Text;
    if (c.Bytes > 0) {
      EXPECT_EQ(bytes, c.Bytes) << c.Text;
    }
  }
  EXPECT_EQ(ParseConvertOptions({"--lossy", "80", "a.png"}).Options.Conversion.Lossy, 80);
  EXPECT_NE(ParseConvertOptions({"--lossy", "201", "a.png"}).Error, "");
  EXPECT_EQ(ParseConvertOptions({"--max-size=1M", "a.png"}).Options.Conversion.MaxSize, 1048576);
  EXPECT_NE(ParseConvertOptions({"--max-size", "big", "a.png"}).Error.find("--max-size"), std::string::npos);
}

}  // namespace
