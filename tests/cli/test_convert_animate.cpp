// colvarin-convert --animate and --optimize: an animation keeps its frames, palettes,
// delays, disposal and looping, and optimised it looks the same to ImageMagick.
#include <gtest/gtest.h>

#include <fstream>

#include "cli/ConvertOptions.h"
#include "gif/GIFExtensions.h"
#include "gif/GIFImage.h"
#include "platform/Canvas.h"
#include "support/ConverterRun.h"
#include "support/TestSupport.h"

using namespace colvarin;

namespace {

// What two frames are compared on besides their pixels. Delay and Disposal stay -1 for a frame
// without a graphic control extension, so a missing block is told apart from one that stores 0.
// The defaulted comparison takes in every member.
struct FrameFacts {
  int Delay = -1, Disposal = -1, LocalColors = 0, Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const FrameFacts&) const = default;
};

// One entry per frame in file order, so comparing two of these lists also compares the frame
// counts.
std::vector<FrameFacts> Facts(const TGIFImage& Gif) {
  std::vector<FrameFacts> result;
  for (int i = 0; i < Gif.Images().Count(); ++i) {
    const TGIFSubImage& f = *Gif.Images().SubImage(i);
    // The local palette is recorded by its size alone. A changed colour in it does not show here
    // and is left to the Coalesced comparison.
    FrameFacts facts{-1, -1, f.LocalMap().Count(), f.Left(), f.Top(), f.Width(), f.Height()};
    if (const TGIFGraphicControlExtension* block = f.ControlBlock()) {
      facts.Delay = block->DelayHundredths();
      facts.Disposal = block->Disposal();
    }
    result.push_back(facts);
  }
  return result;
}

// Looks through the extensions of the first frame and returns the count of the first looping block
// found there. -1 means there is none, which keeps that apart from a stored count of 0. The GIF
// must have at least one frame, as frame 0 is read without a check.
int LoopCount(const TGIFImage& Gif) {
  const TGIFSubImage& first = *Gif.Images().SubImage(0);
  for (int e = 0; e < first.Extensions().Count(); ++e)
    if (auto* loop = dynamic_cast<const TGIFAppExtNSLoop*>(first.Extensions().Extension(e))) return loop->LoopCount;
  return -1;
}

std::unique_ptr<TGIFImage> Load(const std::string& Name) {
  auto gif = std::make_unique<TGIFImage>();
  gif->LoadFromFile(Name);
  return gif;
}

// ImageMagick's composed frames as RGBA bytes, with the delay of each.
std::string Coalesced(const test::TempDir& Dir, const std::string& File) {
  // Every call writes the same file name in Dir. That works because the text is read back into a
  // string before the function returns, and two calls within one EXPECT_EQ never overlap.
  const std::string out = Dir.File("coalesced.txt");
  // The first command starts the file afresh with the delays and the second appends one checksum
  // over all the composed frames. For the animation below the text starts "5 7 30 5 " and ends
  // with the md5sum line. Since -coalesce paints every frame out to the full canvas, files that
  // store different rectangles still give equal text when they look the same. md5sum reads a pipe,
  // so no file name gets into the text.
  EXPECT_EQ(test::Run("convert '" + File + "' -coalesce -format '%T ' info: > '" + out + "' && convert '" + File +
                      "' -coalesce -depth 8 rgba:- | md5sum >> '" + out + "'"),
            0);
  const auto bytes = test::ReadBytes(out);
  return {bytes.begin(), bytes.end()};
}

TEST(ConvertAnimate, AnAnimationKeepsItsFramesAndOptimisedLooksTheSame) {
  COLVARIN_NEED_ORACLES("convert", "gifsicle");
  test::TempDir dir;
  const std::string input = dir.File("anim.gif");
  // Four frames, the last two with palettes of their own, delays 5, 7, 30 and 5,
  // disposal 2 on the second, a looping block.
  ASSERT_EQ(test::Run("convert -size 40x24 -delay 5 gradient:red-blue "
                      "\\( +clone -fill white -draw 'rectangle 8,8 20,16' -delay 7 -dispose background \\) "
                      "\\( -size 40x24 gradient:yellow-green -delay 30 -dispose none \\) "
                      "\\( +clone -fill black -draw 'circle 30,12 34,12' -delay 5 \\) -loop 2 '" +
                      input + "'"),
            0);
  const auto source = Load(input);
  // The pixel loop further down indexes frames 0 to 3 of this image, so the test stops here if
  // ImageMagick made another number.
  ASSERT_EQ(source->Images().Count(), 4);
  // Without a looping block in the source, the later comparison of loop counts could pass as -1
  // against -1.
  ASSERT_NE(LoopCount(*source), -1);

  const test::ConverterRun kept = test::RunConverter("-q --animate " + input + " -o " + dir.File("kept.gif"));
  ASSERT_EQ(kept.Status, 0) << kept.Err;
  const auto out = Load(dir.File("kept.gif"));
  // Without --optimize the frames have to be stored as they were, with the same rectangles and
  // palette sizes, and not merely look alike.
  EXPECT_EQ(Facts(*out), Facts(*source));
  EXPECT_EQ(LoopCount(*out), LoopCount(*source));
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(std::vector<uint8_t>(out->Images().SubImage(i)->PixelData().begin(), out->Images().SubImage(i)->PixelData().end()),
              std::vector<uint8_t>(source->Images().SubImage(i)->PixelData().begin(),
                                   source->Images().SubImage(i)->PixelData().end()))
        << i;
  EXPECT_EQ(Coalesced(dir, dir.File("kept.gif")), Coalesced(dir, input));

  // Optimised: smaller (the gifsicle -O2 of the same file too), looking the same.
  const test::ConverterRun optimised = test::RunConverter("-q --animate --optimize " + input + " -o " + dir.File("optimised.gif"));
  ASSERT_EQ(optimised.Status, 0) << optimised.Err;
  // Facts is not compared for the optimised file: it may store its frames differently, as long as
  // it is smaller and its composed frames and delays match.
  EXPECT_LT(test::ReadBytes(dir.File("optimised.gif")).size(), test::ReadBytes(input).size());
  EXPECT_EQ(Coalesced(dir, dir.File("optimised.gif")), Coalesced(dir, input));
  ASSERT_EQ(test::Run("gifsicle -O2 '" + input + "' -o '" + dir.File("o2.gif") + "'"), 0);
  const test::ConverterRun again = test::RunConverter("-q --animate --optimize " + dir.File("o2.gif") + " -o " + dir.File("o2-ours.gif"));
  ASSERT_EQ(again.Status, 0) << again.Err;
  // Compared with the first input and not with o2.gif, so the look has to survive both optimisers
  // in a row.
  EXPECT_EQ(Coalesced(dir, dir.File("o2-ours.gif")), Coalesced(dir, input));

  // Without --animate the converter makes its one frame, as it always did.
  const test::ConverterRun still = test::RunConverter("-q " + input + " -o " + dir.File("still.gif"));
  ASSERT_EQ(still.Status, 0) << still.Err;
  EXPECT_EQ(Load(dir.File("still.gif"))->Images().Count(), 1);
}

TEST(ConvertAnimate, AStillPictureIsConvertedAsBefore) {
  test::TempDir dir;
  TBitmap b(20, 10, pf24bit);
  b.Canvas().Brush.Color = RGB(10, 200, 30);
  b.Canvas().FillRect(TRect{0, 0, 20, 10});
  b.SaveToFile(dir.File("still.bmp"));
  ASSERT_EQ(test::RunConverter("-q " + dir.File("still.bmp") + " -o " + dir.File("plain.gif")).Status, 0);
  ASSERT_EQ(test::RunConverter("-q --animate " + dir.File("still.bmp") + " -o " + dir.File("animate.gif")).Status, 0);
  EXPECT_EQ(test::ReadBytes(dir.File("animate.gif")), test::ReadBytes(dir.File("plain.gif")));
  // Optimised, a one-frame GIF is no larger and shows the same pixels.
  ASSERT_EQ(test::RunConverter("-q --optimize " + dir.File("still.bmp") + " -o " + dir.File("optimised.gif")).Status, 0);
  // Equal size is accepted, since a single frame may leave nothing to save.
  EXPECT_LE(test::ReadBytes(dir.File("optimised.gif")).size(), test::ReadBytes(dir.File("plain.gif")).size());
  TBitmap plain, optimised;
  // Both GIFs are turned into bitmaps so that colours are compared. A palette in another order
  // would change the stored indexes but not this result.
  plain.Assign(Load(dir.File("plain.gif")).get());
  optimised.Assign(Load(dir.File("optimised.gif")).get());
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(optimised.Pixel(x, y), plain.Pixel(x, y)) << x << "," << y;
}

TEST(ConvertAnimate, OptionsAndTheirConflicts) {
  // One command line without the program name, the two flags it must set and the exact error text,
  // empty when it is accepted. The flags are checked for refused lines too.
  struct Case {
    std::vector<std::string> Args;
    bool Keep, Optimize;
    std::string Error;
  };
  const std::string output = "--animate makes one GIF of the pictures given: name it with -o";
  const std::string input = "standard input (-) is the one input of its animation";
  // One GIF under --animate needs no -o, but several pictures or standard input do. Conflicts
  // between options are found after all of them are read, so Keep is still true in those rows. A
  // bad value ends the reading at once: in the --fps 0 and --delay 65536 rows --animate comes
  // later and Keep stays false.
  for (const Case& c : {Case{{"a.gif"}, false, false, ""}, Case{{"--animate", "a.gif"}, true, false, ""},
                        Case{{"--optimize", "a.gif"}, false, true, ""},
                        Case{{"--animate", "--optimize", "a.gif"}, true, true, ""},
                        // An animation is scaled and adjusted frame by frame.
                        Case{{"--animate", "--scale", "50", "a.gif"}, true, false, ""},
                        Case{{"--brightness=3", "--animate", "a.gif"}, true, false, ""},
                        Case{{"--optimize", "--scale", "50", "a.gif"}, false, true, ""},
                        Case{{"--animate", "-o", "x.gif", "a.png", "b.png"}, true, false, ""},
                        Case{{"--animate", "a.png", "b.png"}, true, false, output},
                        Case{{"--animate", "-"}, true, false, output},
                        Case{{"--animate", "-o", "x.gif", "-"}, true, false, ""},
                        Case{{"-o", "x.gif", "-"}, false, false, ""},
                        Case{{"--animate", "-o", "x.gif", "a.png", "-"}, true, false, input},
                        Case{{"-o", "x.gif", "a.png", "b.png"}, false, false,
                             "-o names one output file, but 2 files were given"},
                        Case{{"--fps", "0", "--animate", "a.gif"}, false, false,
                             "option --fps: '0' is not a whole number from 1 to 100"},
                        Case{{"--delay", "65536", "--animate", "a.gif"}, false, false,
                             "option --delay: '65536' is not a whole number from 0 to 65535"},
                        Case{{"--loop", "3", "a.gif"}, false, false,
                             "--delay, --fps and --loop are for animations: add --animate"}}) {
    const TParsedOptions parsed = ParseConvertOptions(c.Args);
    EXPECT_EQ(parsed.Error, c.Error) << c.Args.front() << " " << c.Args.back();
    EXPECT_EQ(parsed.Options.Conversion.KeepFrames, c.Keep);
    EXPECT_EQ(parsed.Options.Conversion.Optimize, c.Optimize);
  }
  // Frame rates and delays end up as the delay the GIF stores; the last given wins.
  for (const auto& [args, delay] :
       std::vector<std::pair<std::vector<std::string>, int>>{{{"--fps", "25"}, 4}, {{"--delay=7"}, 7},
                                                             {{"--fps", "10", "--delay", "3"}, 3}}) {
    // The shared ending makes each line a valid one: the delay options are refused without
    // --animate, and an animation from standard input is refused without -o.
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--animate", "-o", "x.gif", "-"});
    const TParsedOptions parsed = ParseConvertOptions(all);
    ASSERT_EQ(parsed.Error, "");
    // 25 frames a second is 100 / 25 = 4 hundredths. In the last row --fps 10 alone would give 10,
    // but the --delay 3 after it replaces that.
    EXPECT_EQ(parsed.Options.DelayHundredths, delay);
  }
}

}  // namespace
