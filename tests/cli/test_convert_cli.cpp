// Runs the colvarin-convert program itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/PictureRegistration.h"
#include "gif/GIFImage.h"
#include "platform/Canvas.h"
#include "support/ConversionRoad.h"
#include "support/ConverterRun.h"
#include "support/TestSupport.h"

using namespace colvarin;

namespace {

// Up to 256 by 256, no two pixels share a colour: 7 and 5 are odd, so x * 7 and y * 5 repeat only
// after 256 steps even though the bytes wrap. A 90 by 60 picture thus has 5400 colours, far more
// than a GIF palette holds, and the conversion has to reduce them.
void WritePicture(const std::string& name, int w, int h) {
  TBitmap b(w, h, pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, RGB(static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 5), static_cast<uint8_t>((x ^ y) * 3)));
  b.SaveToFile(name);
}

std::unique_ptr<TGIFImage> LoadGIF(const std::string& name) {
  auto gif = std::make_unique<TGIFImage>();
  gif->LoadFromFile(name);
  return gif;
}

}  // namespace

TEST(ConvertCli, WritesTheSameBytesAsTheProgramsOwnConversion) {
  RegisterPictureClasses();
  test::TempDir dir;
  const std::string input = dir.File("shot.bmp");
  WritePicture(input, 90, 60);
  // With neither -o nor -d the GIF goes beside the input under its base name, here shot.gif.
  const test::ConverterRun r = test::RunConverter("-q --brightness 40 --contrast -20 --saturation 70 " + input);
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err, "");

  EXPECT_EQ(test::ReadBytes(dir.File("shot.gif")), test::ConvertedBytes(input, 40, -20, 70));
}

TEST(ConvertCli, ScalesIntoTheOutputFolder) {
  test::TempDir dir;
  WritePicture(dir.File("a.bmp"), 100, 40);
  // The output folder is made when it is missing.
  const test::ConverterRun r = test::RunConverter("--scale 50 --dither nearest --compression rle -d " + dir.File("out/half") + " " + dir.File("a.bmp"));
  ASSERT_EQ(r.Status, 0) << r.Err;
  RegisterPictureClasses();
  const auto gif = LoadGIF(dir.File("out/half/a.gif"));
  // 50 is a percentage of each side: 100 by 40 becomes 50 by 20.
  EXPECT_EQ(gif->Width(), 50);
  EXPECT_EQ(gif->Height(), 20);
  EXPECT_FALSE(std::filesystem::exists(dir.File("a.gif")));
}

TEST(ConvertCli, FailuresAreNamedAndOtherFilesStillConvert) {
  test::TempDir dir;
  WritePicture(dir.File("good.bmp"), 8, 8);
  // Has the BMP signature but stops short of the 14-byte file header, so it fails on its content,
  // while paint.psp is refused for its extension.
  test::WriteBytes(dir.File("bad.bmp"), {'B', 'M', 0, 0});
  test::WriteBytes(dir.File("paint.psp"), {1, 2, 3});
  const test::ConverterRun r = test::RunConverter("-j 2 " + dir.File("good.bmp") + " " + dir.File("bad.bmp") + " " +
                                    dir.File("paint.psp") + " " + dir.File("missing.jpg"));
  // One failed input is enough for status 1, even though good.bmp is converted.
  EXPECT_EQ(r.Status, 1);
  // Each message is searched for separately, so the order in which the files finish does not
  // matter.
  EXPECT_NE(r.Err.find(dir.File("bad.bmp") + ": L'image bitmap n'est pas valide"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find(dir.File("paint.psp") + ": Extension de fichier image inconnue (.psp)"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find(dir.File("missing.jpg") + ": Impossible d'ouvrir le fichier"), std::string::npos) << r.Err;
  EXPECT_TRUE(std::filesystem::exists(dir.File("good.gif")));
  for (const char* name : {"bad.gif", "paint.gif", "missing.gif"}) EXPECT_FALSE(std::filesystem::exists(dir.File(name))) << name;
}

TEST(ConvertCli, AFailedConversionLeavesTheExistingGifAlone) {
  test::TempDir dir;
  test::WriteBytes(dir.File("broken.bmp"), {'B', 'M', 1, 2, 3});
  test::WriteBytes(dir.File("keep.gif"), {'G', 'I', 'F', '8', '9', 'a'});
  const test::ConverterRun r = test::RunConverter("-o " + dir.File("keep.gif") + " " + dir.File("broken.bmp"));
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(test::ReadBytes(dir.File("keep.gif")), (std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a'}));
  // The two entries are broken.bmp and keep.gif. A temporary file left by the failed run would
  // make three.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 2);
}

TEST(ConvertCli, UsageErrorsExitWithTwo) {
  const test::ConverterRun r = test::RunConverter("--scale 300 x.jpg");
  // Status 2 marks a command line that is refused, against 1 for a picture that fails. x.jpg was
  // never made, yet the error is about the option, so the options are checked before any input is
  // opened.
  EXPECT_EQ(r.Status, 2);
  EXPECT_NE(r.Err.find("option --scale: '300' is not a whole number from 0 to 100"), std::string::npos);
  EXPECT_EQ(test::RunConverter("--help").Status, 0);
}
