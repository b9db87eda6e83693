// The converter draws metafiles with no display: the player runs on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "gif/GIFImage.h"
#include "platform/Bitmap.h"
#include "support/TestSupport.h"

using namespace colvarin;

// One run of the converter takes both metafiles, so exit status 0 covers the pair, and the two
// GIFs are then read back separately.
TEST(ConvertCliMetafiles, EmfAndWmfConvertWithoutADisplay) {
  test::TempDir dir;
  // The copies get different stems because both results land in the same out directory, as a.gif
  // and b.gif.
  std::filesystem::copy_file(test::FixturePath("metafile/drawing.emf"), dir.File("a.emf"));
  std::filesystem::copy_file(test::FixturePath("metafile/drawing.wmf"), dir.File("b.wmf"));
  const std::string err = dir.File("stderr.txt");
  // Dropping the three variables from the child's environment keeps a display or a platform choice
  // set in the calling shell from reaching the converter, which must then manage by itself.
  const int status = test::Run("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + std::string(COLVARIN_CONVERT) +
                               " -q -d " + dir.File("out") + " " + dir.File("a.emf") + " " + dir.File("b.wmf") +
                               " 2>" + err);
  std::ifstream in(err);
  const std::string messages((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(status, 0) << messages;
  for (const char* name : {"a.gif", "b.gif"}) {
    SCOPED_TRACE(name);
    TGIFImage gif;
    gif.LoadFromFile(dir.File(std::string("out/") + name));
    ASSERT_EQ(gif.Images().Count(), 1);
    EXPECT_EQ(gif.Width(), 189);
    EXPECT_EQ(gif.Height(), 151);
    TGIFSubImage& frame = *gif.Images().SubImage(0);
    // Flat areas keep their colour through the octree palette.
    EXPECT_EQ(frame.LocalMap().ColorAt(frame.PixelAt(50, 40)), RGB(255, 128, 0)) << "the orange rectangle";
    EXPECT_EQ(frame.LocalMap().ColorAt(frame.PixelAt(2, 2)), clWhite) << "the white around it";
  }
}

// The player is a module the converter opens for metafiles only: without it a
// metafile fails with the reason, and the other pictures of the run still convert.
TEST(ConvertCliMetafiles, WithoutThePlayerModuleOnlyMetafilesFail) {
  test::TempDir dir;
  // A copy of the program in a folder of its own finds no module beside it.
  std::filesystem::copy_file(COLVARIN_CONVERT, dir.File("colvarin-convert"));
  std::filesystem::permissions(dir.File("colvarin-convert"), std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
  std::filesystem::copy_file(test::FixturePath("metafile/drawing.emf"), dir.File("a.emf"));
  TBitmap picture(4, 3, pf24bit);
  picture.SaveToFile(dir.File("b.bmp"));
  const std::string err = dir.File("stderr.txt");
  const int status = test::Run(dir.File("colvarin-convert") + " -q -d " + dir.File("out") + " " + dir.File("a.emf") +
                               " " + dir.File("b.bmp") + " 2>" + err);
  std::ifstream in(err);
  const std::string messages((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(status, 1) << messages;
  EXPECT_NE(messages.find("colvarin-metafile-player.so is missing"), std::string::npos) << messages;
  EXPECT_NE(messages.find("a.emf"), std::string::npos) << messages;
  EXPECT_FALSE(std::filesystem::exists(dir.File("out/a.gif")));
  TGIFImage gif;
  gif.LoadFromFile(dir.File("out/b.gif"));
  EXPECT_EQ(gif.Width(), 4);
}
