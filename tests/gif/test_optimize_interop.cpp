// Frame optimisation against the independent tools: animations made by ImageMagick
// and gifsicle, optimised and written by us, show the same screens for the same
// times as before, composed by ImageMagick (-coalesce) and from giflib's decoding.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "compose_frames.h"
#include "gif/GIFOptimizeScreens.h"
#include "support/TestSupport.h"
#include "test_gif_helpers.h"

namespace colvarin {
namespace {

using test::Bytes;

// ImageMagick's composed screens (RGBA, fully transparent pixels made 0) with their
// delays, consecutive equal screens joined.
std::vector<test::Shown> CoalescedByImageMagick(const std::string& File, const test::TempDir& Dir) {
  // Each call writes these same three files again, so a result has to be held in memory before the
  // next call; the returned vector does that.
  const std::string raw = Dir.File("coalesced.rgba"), delays = Dir.File("delays.txt"), size = Dir.File("size.txt");
  // Raw RGBA has no header: the screens follow one another as bare bytes, and their size has to
  // come from the separate query below.
  EXPECT_EQ(test::Run("convert '" + File + "' -coalesce -depth 8 'rgba:" + raw + "'"), 0);
  // One delay a line, in the order of the screens in the raw file; the loop below pairs the two by
  // position.
  EXPECT_EQ(test::Run("convert '" + File + "' -coalesce -format '%T\\n' info: > '" + delays + "'"), 0);
  // %W and %H give the whole canvas, where %w and %h would give the first frame's own size, which
  // may be smaller.
  EXPECT_EQ(test::Run("convert '" + File + "[0]' -format '%W %H' info: > '" + size + "'"), 0);
  int width = 0, height = 0;
  const Bytes sizeText = test::ReadBytes(size);
  std::istringstream(std::string(sizeText.begin(), sizeText.end())) >> width >> height;
  const Bytes pixels = test::ReadBytes(raw);
  const Bytes delayText = test::ReadBytes(delays);
  std::istringstream delayStream(std::string(delayText.begin(), delayText.end()));
  const size_t frameBytes = static_cast<size_t>(width) * height * 4;
  std::vector<test::Shown> result;
  // If the size could not be read, frameBytes is 0 and the loop is skipped; without that test the
  // offset would never advance. An incomplete screen at the end is ignored.
  for (size_t offset = 0; frameBytes > 0 && offset + frameBytes <= pixels.size(); offset += frameBytes) {
    int delay = 0;
    delayStream >> delay;
    test::Shown shown;
    // Red goes in the lowest byte: 255, 128, 0 becomes 0x0080FF. The colour beneath a fully
    // transparent pixel is not visible, so it must not count as a difference.
    for (size_t i = offset; i < offset + frameBytes; i += 4)
      shown.Screen.push_back(pixels[i + 3] == 0 ? test::kNoPixel
                                                : static_cast<uint32_t>(pixels[i] | (pixels[i + 1] << 8) |
                                                                        (pixels[i + 2] << 16)));
    // Optimising may drop a repeated frame and give its time to the one before, so A for 7, A for
    // 7, B for 30 must equal A for 14, B for 30.
    if (!result.empty() && result.back().Screen == shown.Screen)
      result.back().Delay += delay;
    else
      result.push_back({std::move(shown.Screen), delay});
  }
  return result;
}

TEST(OptimizeInterop, AnimationsOfTheToolsLookTheSameOnceOptimised) {
  COLVARIN_NEED_ORACLES("convert", "gifsicle");
  test::TempDir dir;
  auto file = [&](const std::string& Name) { return dir.File(Name); };
  // Full frames with a repeat, a moving square and a circle on a gradient.
  ASSERT_EQ(test::Run("convert -size 48x32 -delay 7 gradient:red-yellow "
                      "\\( +clone -fill blue -draw 'rectangle 4,4 14,14' \\) "
                      "\\( +clone \\) "
                      "\\( +clone -fill green -draw 'circle 30,16 36,16' \\) "
                      "\\( -clone 0 -fill blue -draw 'rectangle 20,4 30,14' -delay 30 \\) "
                      "-colors 64 -loop 3 '" + file("im-full.gif") + "'"),
            0);
  ASSERT_EQ(test::Run("convert '" + file("im-full.gif") + "' -layers Optimize '" + file("im-optimized.gif") + "'"), 0);
  ASSERT_EQ(test::Run("gifsicle -O2 '" + file("im-full.gif") + "' -o '" + file("gifsicle-O2.gif") + "'"), 0);
  // Every frame now clears its area before the next is drawn.
  ASSERT_EQ(test::Run("gifsicle --disposal background '" + file("im-full.gif") + "' -o '" + file("background.gif") + "'"), 0);
  ASSERT_EQ(test::Run("gifsicle -O2 --disposal previous '" + file("im-full.gif") + "' -o '" + file("previous.gif") + "'"), 0);
  // Frames with palettes of their own.
  ASSERT_EQ(test::Run("convert -size 40x24 -delay 5 gradient:red-blue gradient:yellow-green "
                      "\\( -size 40x24 xc:white -fill black -draw 'rectangle 8,8 20,16' \\) "
                      "-loop 0 '" + file("local-maps.gif") + "'"),
            0);
  ASSERT_EQ(test::Run("gifsicle -O2 --colors 32 '" + file("local-maps.gif") + "' -o '" + file("local-O2.gif") + "'"), 0);

  for (const char* name : {"im-full.gif", "im-optimized.gif", "gifsicle-O2.gif", "background.gif", "previous.gif",
                           "local-maps.gif", "local-O2.gif"}) {
    // Both ways of optimising change the picture in place, so each loads its own from these bytes.
    const Bytes source = test::ReadBytes(file(name));
    // The frame steps of the picture's model, and the whole animation made again.
    for (const bool screens : {false, true}) {
      TGIFImage picture;
      test::LoadBytes(picture, source);
      if (screens)
        OptimizeScreens(picture);
      else
        picture.OptimizeFrames(opCrop | opMerge | opCleanup | opColorMaps | opReduceColors, rdNone, 8, dkNearest);
      const Bytes optimised = test::SaveBytes(picture);
      // The prefix keeps the source file intact for the comparison and for the second pass, which
      // overwrites this output.
      test::WriteBytes(file(std::string("ours-") + name), optimised);
      EXPECT_EQ(test::ComposeWithGiflib(optimised), test::ComposeWithGiflib(source)) << name << screens;
      EXPECT_EQ(CoalescedByImageMagick(file(std::string("ours-") + name), dir), CoalescedByImageMagick(file(name), dir))
          << name << screens;
      // The composed screens say nothing about looping, so a lost or altered loop count would pass
      // the comparisons above.
      const test::GiflibFile before = test::GiflibDecode(source), after = test::GiflibDecode(optimised);
      EXPECT_EQ(after.LoopCount, before.LoopCount) << name << screens;
      if (screens) {
        // Checked for this way only: the merge among the frame steps may add a colour table entry
        // for transparency, so those steps carry no promise about size.
        EXPECT_LE(optimised.size(), source.size()) << name;
      }
      std::printf("%-18s %6zu bytes, optimised %6zu%s\n", name, source.size(), optimised.size(),
                  screens ? " (screens)" : "");
    }
  }
}

}  // namespace
}  // namespace colvarin
