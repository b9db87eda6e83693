// The optimisation of whole animations from the screens they show: the result
// composes to the same screens (in the model and through giflib), never grows the
// file, and under lossy compression stays within its bound of every pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>

#include "compose_frames.h"
#include "gif/GIFEncoder.h"
#include "gif/GIFOptimizeCodes.h"
#include "gif/GIFOptimizeScreens.h"
#include "test_gif_helpers.h"

namespace colvarin {
namespace {

using test::Bytes;
using test::ComposeModel;

// A photo-like texture: smooth colour with a little noise, as dithered pictures have.
uint8_t Texture(int X, int Y, int Seed, std::mt19937& Random) {
  return static_cast<uint8_t>(((X * 3 + Y * 5 + Seed * 7) / 4 + static_cast<int>(Random() % 3)) % 48);
}

// A global map of 64 colours: a ramp the texture uses, and 16 sprite colours.
void AddGlobalMap(TGIFImage& Gif) {
  for (int i = 0; i < 48; ++i)
    Gif.GlobalColorMap().Add(RGB(static_cast<uint8_t>(i * 5), static_cast<uint8_t>(200 - i * 3), static_cast<uint8_t>(i * 2)));
  for (int i = 0; i < 16; ++i) Gif.GlobalColorMap().Add(RGB(255, static_cast<uint8_t>(i * 16), 0));
}

TGIFGraphicControlExtension& Control(TGIFSubImage& Frame, int Delay, int Disposal) {
  TGIFGraphicControlExtension& block = Frame.EnsureControlBlock();
  block.SetDelayHundredths(static_cast<uint16_t>(Delay));
  block.SetDisposal(Disposal);
  return block;
}

// Full frames of a texture with a sprite that moves, every frame with Disposal.
std::unique_ptr<TGIFImage> MovingSprite(int Disposal, bool Interlaced) {
  auto gif = std::make_unique<TGIFImage>();
  AddGlobalMap(*gif);
  std::mt19937 random(7);
  const int w = 40, h = 24;
  Bytes background(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) background[static_cast<size_t>(y) * w + x] = Texture(x, y, 0, random);
  for (int f = 0; f < 5; ++f) {
    Bytes pixels = background;
    for (int y = 6; y < 14; ++y)
      for (int x = 4 + f * 6; x < 12 + f * 6; ++x) pixels[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(48 + (x + y) % 16);
    TGIFSubImage* frame = test::AddFrame(*gif, w, h, pixels, 0);
    frame->SetInterlaced(Interlaced);
    Control(*frame, 10, Disposal);
  }
  return gif;
}

// Frames with colour tables of their own that share only their first eight colours,
// with which every frame draws the same top half.
std::unique_ptr<TGIFImage> LocalTables() {
  auto gif = std::make_unique<TGIFImage>();
  std::mt19937 random(3);
  Bytes top(30 * 10);
  for (auto& p : top) p = static_cast<uint8_t>(random() % 8);
  for (int f = 0; f < 4; ++f) {
    Bytes pixels = top;
    for (int i = 0; i < 30 * 10; ++i) pixels.push_back(static_cast<uint8_t>(random() % 16));
    TGIFSubImage* frame = test::AddFrame(*gif, 30, 20, pixels, 0);
    for (int c = 0; c < 16; ++c)
      frame->LocalMap().Add(c < 8 ? RGB(static_cast<uint8_t>(c * 30), 0, 0)
                                  : RGB(static_cast<uint8_t>(c * 16), static_cast<uint8_t>(f * 60), static_cast<uint8_t>(255 - c)));
    Control(*frame, 5, dsKeep);
  }
  return gif;
}

// Transparent frames that leave parts of the screen empty, one restored to the
// background (its area must be emptied again), and one that reaches past the right
// edge of the screen: its hidden part is never shown.
std::unique_ptr<TGIFImage> HolesAndOutside() {
  TGIFImage wide;
  AddGlobalMap(wide);
  std::mt19937 random(11);
  auto add = [&](int Left, int Top, int W, int H, int Disposal) {
    Bytes pixels(static_cast<size_t>(W) * H);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) pixels[static_cast<size_t>(y) * W + x] = (x + y) % 5 == 0 ? 63 : Texture(x, y, Left, random);
    TGIFSubImage* frame = test::AddFrame(wide, W, H, pixels, 0, Left, Top);
    TGIFGraphicControlExtension& block = Control(*frame, 8, Disposal);
    block.SetTransparent(true);
    block.SetTransparentIndex(63);
  };
  add(0, 0, 20, 16, dsRestoreBackground);
  add(10, 2, 12, 10, dsKeep);
  add(4, 4, 10, 8, dsRestorePrevious);
  add(16, 0, 24, 16, dsKeep);
  // The screen is 32 pixels wide in the file.
  Bytes file = test::SaveBytes(wide);
  file[6] = 32;
  file[7] = 0;
  auto gif = std::make_unique<TGIFImage>();
  test::LoadBytes(*gif, file);
  return gif;
}

// Full frames over a global table of 256 colours, the screen's background colour
// among them, where a sprite of 4 colours moves along a band of 4 others; outside the
// band the first frame draws every colour of the table, or (Few) 8 colours only. The
// frames after the first draw a handful of colours whose indexes lie far apart.
std::unique_ptr<TGIFImage> SpriteOnABand(bool Few) {
  auto gif = std::make_unique<TGIFImage>();
  for (int i = 0; i < 256; ++i)
    gif->GlobalColorMap().Add(RGB(static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2)));
  gif->Header().LogicalScreen.BackgroundColorIndex = 77;
  const int w = 48, h = 32;
  Bytes background(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      background[static_cast<size_t>(y) * w + x] =
          static_cast<uint8_t>(y >= 10 && y < 20 ? 100 + (x + y) % 4 : Few ? 30 * ((x * 7 + y * 13) % 8) : (x * 7 + y * 13) % 256);
  for (int f = 0; f < 5; ++f) {
    Bytes pixels = background;
    for (int y = 12; y < 18; ++y)
      for (int x = 3 + f * 8; x < 9 + f * 8; ++x) pixels[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(250 + (x * y) % 4);
    Control(*test::AddFrame(*gif, w, h, pixels, 0), 10, dsKeep);
  }
  // Interlaced, the first frame is counted again in the order its rows are written.
  gif->Images().SubImage(0)->SetInterlaced(Few);
  return gif;
}

// A ball, flat with a shaded rim, that moves by less than its size over still waves of
// 48 colours, in full frames: where it covers its last place a row repeats the ball.
// Two columns that every frame leaves transparent cut through it: there nothing shows.
std::unique_ptr<TGIFImage> BallOverWaves() {
  auto gif = std::make_unique<TGIFImage>();
  AddGlobalMap(*gif);
  const int w = 64, h = 48;
  for (int f = 0; f < 6; ++f) {
    Bytes pixels(static_cast<size_t>(w) * h);
    const int cx = 14 + 5 * f, cy = 14 + 3 * f;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int d = static_cast<int>(std::lround(std::hypot(x - cx, y - cy)));
        pixels[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(
            x == 30 || x == 31 ? 63 : d < 11 ? 48 + std::max(0, d - 5) : (x / 2 + y * y / 16) % 48);
      }
    TGIFGraphicControlExtension& block = Control(*test::AddFrame(*gif, w, h, pixels, 0), 6, dsUnspecified);
    block.SetTransparent(true);
    block.SetTransparentIndex(63);
  }
  return gif;
}

struct Sample {
  const char* Name;
  std::unique_ptr<TGIFImage> (*Make)();
};

const Sample kSamples[] = {
    {"unspecified", [] { return MovingSprite(dsUnspecified, false); }},
    {"keep", [] { return MovingSprite(dsKeep, false); }},
    {"background", [] { return MovingSprite(dsRestoreBackground, false); }},
    {"previous", [] { return MovingSprite(dsRestorePrevious, false); }},
    {"interlaced", [] { return MovingSprite(dsKeep, true); }},
    {"local tables", LocalTables},
    {"holes", HolesAndOutside},
    {"ball over waves", BallOverWaves},
};

TEST(OptimizeScreens, TheResultShowsWhatTheInputShowed) {
  for (const Sample& sample : kSamples) {
    SCOPED_TRACE(sample.Name);
    auto gif = sample.Make();
    const int width = gif->Width(), height = gif->Height();
    const auto shown = ComposeModel(*gif);
    const Bytes before = test::SaveBytes(*gif);
    ASSERT_EQ(test::ComposeWithGiflib(before), shown);
    EXPECT_TRUE(OptimizeScreens(*gif));
    EXPECT_EQ(gif->Width(), width);
    EXPECT_EQ(gif->Height(), height);
    EXPECT_EQ(ComposeModel(*gif), shown);
    const Bytes after = test::SaveBytes(*gif);
    EXPECT_EQ(test::ComposeWithGiflib(after), shown);
    EXPECT_LT(after.size(), before.size());
  }
}

TEST(OptimizeScreens, FramesOfFewColoursOfALargeTableTakeSmallCodes) {
  for (const bool few : {false, true}) {
    SCOPED_TRACE(few);
    auto gif = SpriteOnABand(few);
    const auto shown = ComposeModel(*gif);
    const TColor background = gif->ScreenBackgroundColor();
    ASSERT_TRUE(OptimizeScreens(*gif));
    const Bytes file = test::SaveBytes(*gif);
    EXPECT_EQ(test::ComposeWithGiflib(file), shown);
    // The table renumbered, the frames on it drawn with the smallest code sizes their
    // colours allow, the background colour kept.
    for (int i = 1; i < gif->Images().Count(); ++i) EXPECT_LE(gif->Images().SubImage(i)->CodeSize(), 4) << i;
    // 17 colours used: 8, 4 on the band, 4 of the sprite and the background.
    EXPECT_EQ(gif->GlobalColorMap().TableBits(), few ? 5 : 8);
    TGIFImage reloaded;
    test::LoadBytes(reloaded, file);
    EXPECT_EQ(reloaded.ScreenBackgroundColor(), background);
    EXPECT_EQ(ComposeModel(reloaded), shown);
  }
}

// 64 x 64 over a global map of 16 colours, every fourth row one pattern and the
// others another: the four passes of interlacing put the repeats together, and the
// frame compresses a few bytes smaller interlaced than in natural order.
TGIFSubImage* AddInterlacedRows(TGIFImage& Gif) {
  std::mt19937 random(2);
  const int w = 64, h = 64;
  Bytes a(w), b(w), pixels(static_cast<size_t>(w) * h);
  for (auto& v : a) v = static_cast<uint8_t>(random() % 16);
  for (auto& v : b) v = static_cast<uint8_t>(random() % 16);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = y % 4 == 0 ? a[static_cast<size_t>(x)] : b[static_cast<size_t>(x)];
  TGIFSubImage* frame = test::AddFrame(Gif, w, h, pixels, 0);
  frame->SetInterlaced(true);
  return frame;
}

TEST(OptimizeScreens, WhatWouldGrowStaysAsItWas) {
  // Frames with nothing in common: no form of them is smaller, the picture is left alone.
  TGIFImage unrelated;
  test::AddFrame(unrelated, 2, 2, {0, 1, 2, 3}, 4);
  test::AddFrame(unrelated, 2, 2, {3, 2, 1, 0}, 4)->LocalMap().Delete(0);
  unrelated.Images().SubImage(1)->LocalMap().Add(RGB(9, 9, 9));
  Control(*unrelated.Images().SubImage(1), 4, dsKeep);
  const Bytes before = test::SaveBytes(unrelated);
  EXPECT_FALSE(OptimizeScreens(unrelated));
  EXPECT_EQ(test::SaveBytes(unrelated), before);

  // The interlaced frame is smaller as it is than any new form of it: it stays, while
  // the frame after it, which repeats it but for one pixel, shrinks to that pixel.
  TGIFImage gif;
  for (int i = 0; i < 16; ++i) gif.GlobalColorMap().Add(RGB(static_cast<uint8_t>(i * 16), 0, 0));
  TGIFSubImage* first = AddInterlacedRows(gif);
  Control(*first, 10, dsKeep);
  Bytes changed = test::PixelsOf(*first);
  changed[65] = static_cast<uint8_t>((changed[65] + 1) % 16);
  Control(*test::AddFrame(gif, 64, 64, changed, 0), 10, dsKeep);
  const auto shown = ComposeModel(gif);
  const Bytes pixels = test::PixelsOf(*first);
  ASSERT_TRUE(OptimizeScreens(gif));
  ASSERT_EQ(gif.Images().Count(), 2);
  EXPECT_TRUE(gif.Images().SubImage(0)->Interlaced());
  EXPECT_EQ(test::PixelsOf(*gif.Images().SubImage(0)), pixels);
  EXPECT_EQ(gif.Images().SubImage(1)->BoundsRect(), (TRect{1, 1, 2, 2}));
  EXPECT_EQ(ComposeModel(gif), shown);
}

TEST(OptimizeScreens, LossyStaysWithinItsBoundAndShrinks) {
  int64_t previous = 0;
  for (int level : {0, 30, 80, 200}) {
    SCOPED_TRACE(level);
    auto gif = MovingSprite(dsKeep, false);
    const auto shown = ComposeModel(*gif);
    OptimizeScreens(*gif, level);
    const auto lossy = ComposeModel(*gif);
    // Joined screens may differ in number; compare frame by frame from giflib's view.
    const Bytes file = test::SaveBytes(*gif);
    const auto decoded = test::ComposeWithGiflib(file);
    ASSERT_EQ(decoded, lossy);
    ASSERT_EQ(lossy.size(), shown.size());
    for (size_t f = 0; f < shown.size(); ++f) {
      EXPECT_EQ(lossy[f].Delay, shown[f].Delay);
      for (size_t p = 0; p < shown[f].Screen.size(); ++p) {
        const uint32_t a = shown[f].Screen[p], b = lossy[f].Screen[p];
        if (a == test::kNoPixel || b == test::kNoPixel)
          ASSERT_EQ(a, b);
        else
          ASSERT_LE(ColourDistance(a, b), LossyBound(level)) << f << " " << p;
      }
    }
    if (level > 0) {
      EXPECT_LT(static_cast<int64_t>(file.size()), previous);
    }
    previous = static_cast<int64_t>(file.size());
  }
}

TEST(OptimizeScreens, PlannedPixelsCompressToTheCountedSize) {
  // The size counted while choosing is the size the compressor writes, through
  // widening codes and clears, at every code size, exact, searched and lossy (where
  // strings start with other colours than their pixels' own and extend the code just made).
  std::mt19937 random(5);
  TCodePlanner planner;
  for (const auto& [bound, search] : {std::pair{0, false}, std::pair{0, true}, std::pair{LossyBound(80), false}}) {
    for (int codeSize : {2, 4, 8}) {
      for (size_t count : {size_t{1}, size_t{300}, size_t{40000}}) {
        SCOPED_TRACE(testing::Message() << bound << " " << search << " " << codeSize << " " << count);
        const int colours = 1 << codeSize;
        std::vector<uint32_t> palette(static_cast<size_t>(colours));
        for (int c = 0; c < colours; ++c) palette[static_cast<size_t>(c)] = 0x010101u * static_cast<uint32_t>(c * 255 / (colours - 1));
        std::vector<uint16_t> choices(count);
        std::vector<uint32_t> targets(count);
        Bytes chosen(count);
        // Runs, noise and slopes, and pixels that may be transparent (index 0) where they repeat.
        for (size_t i = 0; i < count; ++i) {
          const int own = (i / 11) % 5 == 4 ? static_cast<int>((i / 3) % colours) : static_cast<int>(random() % colours);
          choices[i] = static_cast<uint16_t>((i / 7) % 3 == 0 ? own : 1 + own % (colours - 1));
          targets[i] = palette[choices[i]];
          if ((i / 5) % 4 == 1) choices[i] |= kMayBeTransparent;
        }
        TCodePlan plan;
        plan.CodeSize = codeSize;
        plan.Transparent = 0;
        plan.Palette = palette;
        plan.Targets = targets;
        plan.Bound = bound;
        plan.Search = search;
        const int64_t counted = planner.Plan(plan, choices, chosen);
        for (size_t i = 0; i < count; ++i)
          ASSERT_TRUE(chosen[i] == (choices[i] & kIndexMask) || ((choices[i] & kMayBeTransparent) && chosen[i] == 0) ||
                      (chosen[i] != 0 && ColourDistance(palette[chosen[i]], targets[i]) <= bound))
              << i;
        TMemoryStream stream;
        TLZWEncoder encoder;
        encoder.EncodeFrame(stream, codeSize, 1 << codeSize, chosen.data(), false, 1, static_cast<int>(count));
        EXPECT_EQ(stream.Size(), counted);
      }
    }
  }
}

}  // namespace
}  // namespace colvarin
