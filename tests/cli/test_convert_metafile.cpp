// The converter draws metafiles with no display: the player runs on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "gif/GIFImage.h"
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
