// Frame optimisation on small built animations: merge, crop, cleanup and colour
// maps, each checked against what the animation shows before and after.
#include <gtest/gtest.h>

#include "compose_frames.h"
#include "gif/GIFException.h"
#include "gif/GIFExtensions.h"
#include "test_gif_helpers.h"

namespace colvarin {
namespace {

using test::Bytes;
using test::ComposeModel;

constexpr TColor Red = RGB(255, 0, 0), Green = RGB(0, 255, 0), Blue = RGB(0, 0, 255);
constexpr TGIFOptimizeOptions kAll = opCrop | opMerge | opCleanup | opColorMaps | opReduceColors;

struct FrameShape {
  TRect Bounds;
  Bytes Pixels;
  int Delay = -1;  // -1: no control block
  int Disposal = dsUnspecified;
  int Transparent = -1;
};

// Frames over a global map of red, green and blue.
std::unique_ptr<TGIFImage> Build(int Width, int Height, const std::vector<FrameShape>& Frames) {
  auto gif = std::make_unique<TGIFImage>();
  for (TColor c : {Red, Green, Blue}) gif->GlobalColorMap().Add(c);
  gif->SetWidth(Width);
  gif->SetHeight(Height);
  for (const FrameShape& s : Frames) {
    TGIFSubImage* frame = test::AddFrame(*gif, s.Bounds.Width(), s.Bounds.Height(), s.Pixels, 0, s.Bounds.Left,
                                         s.Bounds.Top);
    if (s.Delay >= 0 || s.Transparent >= 0 || s.Disposal != dsUnspecified) {
      TGIFGraphicControlExtension& block = frame->EnsureControlBlock();
      block.SetDelayHundredths(static_cast<uint16_t>(std::max(s.Delay, 0)));
      block.SetDisposal(s.Disposal);
      if (s.Transparent >= 0) {
        block.SetTransparent(true);
        block.SetTransparentIndex(s.Transparent);
      }
    }
  }
  return gif;
}

int DelayOf(const TGIFSubImage& Frame) { return Frame.ControlBlock() ? Frame.ControlBlock()->DelayHundredths() : -1; }

TEST(Optimize, AFrameRepeatingTheOneBeforeBecomesTransparentThenGoes) {
  // Both opaque, on the global map: the repeat turns into one new (black) index.
  auto gif = Build(2, 2, {{{0, 0, 2, 2}, {0, 1, 2, 0}, 10}, {{0, 0, 2, 2}, {0, 1, 2, 0}, 20}});
  const auto before = ComposeModel(*gif);
  gif->OptimizeFrames(opMerge, rdNone, 8, dkNearest);
  ASSERT_EQ(gif->Images().Count(), 2);
  EXPECT_EQ(gif->GlobalColorMap().Count(), 4);
  EXPECT_EQ(gif->GlobalColorMap().ColorAt(3), clBlack);
  EXPECT_EQ(gif->Images().SubImage(1)->TransparentIndex(), 3);
  EXPECT_EQ(test::PixelsOf(*gif->Images().SubImage(1)), Bytes(4, 3));
  EXPECT_EQ(ComposeModel(*gif), before);

  // Cropped to nothing, it goes, and its time goes to the frame before it, even an
  // opaque one (whose wait would otherwise be cut short).
  for (int firstDelay : {10, -1}) {
    auto again = Build(2, 2, {{{0, 0, 2, 2}, {0, 1, 2, 0}, firstDelay}, {{0, 0, 2, 2}, {0, 1, 2, 0}, 20}});
    const auto shown = ComposeModel(*again);
    again->OptimizeFrames(opMerge | opCrop, rdNone, 8, dkNearest);
    ASSERT_EQ(again->Images().Count(), 1) << firstDelay;
    EXPECT_EQ(DelayOf(*again->Images().SubImage(0)), std::max(firstDelay, 0) + 20);
    EXPECT_EQ(ComposeModel(*again), shown);
  }
}

TEST(Optimize, ABorrowedTransparentIndexNeverHidesAVisiblePixel) {
  // Frame 2 makes green (1) transparent. Frame 1 repeats red at x = 0 and shows green at
  // x = 1: borrowing index 1 would make its green pixel show the red below.
  auto gif = Build(2, 1,
                   {{{0, 0, 2, 1}, {0, 0}, 5},
                    {{0, 0, 2, 1}, {0, 1}, 5},
                    {{0, 0, 2, 1}, {1, 2}, 5, dsUnspecified, 1}});
  const auto before = ComposeModel(*gif);
  gif->OptimizeFrames(opMerge, rdNone, 8, dkNearest);
  TGIFSubImage& second = *gif->Images().SubImage(1);
  EXPECT_NE(second.TransparentIndex(), 1);
  EXPECT_EQ(second.PixelAt(1, 0), 1);
  EXPECT_EQ(ComposeModel(*gif), before);

  // An index the frame does not show may be borrowed: no entry is added for it.
  auto borrow = Build(2, 1,
                      {{{0, 0, 2, 1}, {0, 0}, 5},
                       {{0, 0, 2, 1}, {0, 2}, 5},
                       {{0, 0, 2, 1}, {1, 2}, 5, dsUnspecified, 1}});
  const auto shown = ComposeModel(*borrow);
  borrow->OptimizeFrames(opMerge, rdNone, 8, dkNearest);
  EXPECT_EQ(borrow->Images().SubImage(1)->TransparentIndex(), 1);
  EXPECT_EQ(borrow->GlobalColorMap().Count(), 3);
  EXPECT_EQ(ComposeModel(*borrow), shown);
}

TEST(Optimize, FramesWithLocalMapsMergeByColour) {
  TGIFImage gif;
  TGIFSubImage* a = test::AddFrame(gif, 2, 1, {0, 1}, 0);
  a->LocalMap().Add(Red);
  a->LocalMap().Add(Green);
  TGIFSubImage* b = test::AddFrame(gif, 2, 1, {1, 0}, 0);
  b->LocalMap().Add(Blue);
  b->LocalMap().Add(Green);  // index 1 is green, as index 1 of the first frame is
  b->MergeWithPrevious(a);
  // Green over red and blue over green: both stay, and no entry is added.
  EXPECT_EQ(test::PixelsOf(*b), (Bytes{1, 0}));
  EXPECT_EQ(b->LocalMap().Count(), 2);
  EXPECT_FALSE(b->Transparent());
  // Green over green (index 1 in both maps) turns into a new black entry.
  b->SetPixelData(Bytes{0, 1});
  b->MergeWithPrevious(a);
  EXPECT_EQ(test::PixelsOf(*b), (Bytes{0, 2}));
  EXPECT_EQ(b->LocalMap().Count(), 3);
  EXPECT_EQ(b->TransparentIndex(), 2);
  // A full local map has no room for a transparent index: nothing happens.
  TGIFSubImage* c = test::AddFrame(gif, 2, 1, {0, 1}, 256);
  EXPECT_FALSE(c->HasRoomForTransparency());
  c->MergeWithPrevious(a);
  EXPECT_FALSE(c->Transparent());
}

TEST(Optimize, TheMergeLeavesFramesOverARestoredOne) {
  for (int disposal : {dsRestoreBackground, dsRestorePrevious}) {
    auto gif = Build(2, 1, {{{0, 0, 2, 1}, {0, 0}, 5, disposal}, {{0, 0, 2, 1}, {0, 0}, 5}});
    gif->Images().SubImage(1)->MergeWithPrevious(gif->Images().SubImage(0));
    EXPECT_FALSE(gif->Images().SubImage(1)->Transparent()) << disposal;
  }
  // The base is the nearest frame that is not undone: a restore-previous frame between
  // is passed over.
  auto gif = Build(2, 1,
                   {{{0, 0, 2, 1}, {0, 0}, 5}, {{0, 0, 2, 1}, {2, 2}, 5, dsRestorePrevious}, {{0, 0, 2, 1}, {0, 1}, 5}});
  const auto before = ComposeModel(*gif);
  gif->OptimizeFrames(opMerge, rdNone, 8, dkNearest);
  EXPECT_TRUE(gif->Images().SubImage(2)->Transparent());
  EXPECT_EQ(ComposeModel(*gif), before);
}

TEST(Optimize, TrimShrinksATransparentFrameToWhatItShows) {
  TGIFImage gif;
  for (TColor c : {Red, Green, Blue}) gif.GlobalColorMap().Add(c);
  // 5 x 4 at (2, 3), transparent index 2, visible pixels in columns 1..3 and rows 1..2.
  TGIFSubImage* f = test::AddFrame(gif, 5, 4,
                                   {2, 2, 2, 2, 2,  //
                                    2, 0, 2, 2, 2,  //
                                    2, 2, 2, 1, 2,  //
                                    2, 2, 2, 2, 2},
                                   0, 2, 3);
  TGIFGraphicControlExtension& block = f->EnsureControlBlock();
  block.SetTransparent(true);
  block.SetTransparentIndex(2);
  f->TrimTransparentBorder();
  EXPECT_EQ(f->BoundsRect(), (TRect{3, 4, 6, 6}));
  EXPECT_EQ(test::PixelsOf(*f), (Bytes{0, 2, 2, 2, 2, 1}));
  EXPECT_EQ(f->FrameBitmap(), nullptr);
  // A frame with nothing visible becomes empty; an opaque one is left alone.
  f->SetPixelData(Bytes(6, 2));
  f->TrimTransparentBorder();
  EXPECT_TRUE(f->Empty());
  TGIFSubImage* opaque = test::AddFrame(gif, 2, 2, {0, 0, 0, 0}, 0);
  opaque->TrimTransparentBorder();
  EXPECT_EQ(opaque->Width(), 2);
}

TEST(Optimize, TheCropKeepsTheScreenAndWhatItShows) {
  // A transparent frame at x = 2, 4 wide, on a screen of 4 (the file says so): its
  // right half is never shown, and its pixels there must not come into view.
  TGIFImage wide;
  for (TColor c : {Red, Green, Blue}) wide.GlobalColorMap().Add(c);
  TGIFSubImage* f = test::AddFrame(wide, 4, 2, {2, 0, 1, 1,  //
                                                2, 2, 0, 0},
                                   0, 2, 0);
  TGIFGraphicControlExtension& block = f->EnsureControlBlock();
  block.SetTransparent(true);
  block.SetTransparentIndex(2);
  Bytes file = test::SaveBytes(wide);
  file[6] = 4;  // screen width
  TGIFImage gif;
  test::LoadBytes(gif, file);
  const auto before = ComposeModel(gif);
  gif.OptimizeFrames(kAll, rdNone, 8, dkNearest);
  EXPECT_EQ(gif.Width(), 4);
  EXPECT_EQ(gif.Images().SubImage(0)->BoundsRect(), (TRect{3, 0, 4, 1}));
  EXPECT_EQ(ComposeModel(gif), before);
}

TEST(Optimize, ARestoreDisposalGoesOnlyWhenTheNextFrameCoversItsArea) {
  struct Case {
    TRect Next;
    TDisposalKind Expected;
  };
  // The next frame covering only part of frame 0 (the condition of intersection equal to
  // the next rectangle) would leave the rest of frame 0 on screen.
  for (const Case& c : {Case{{0, 0, 4, 4}, dsUnspecified}, Case{{0, 0, 2, 2}, dsRestoreBackground}}) {
    auto gif = Build(4, 4,
                     {{{0, 0, 4, 4}, Bytes(16, 0), 5, dsRestoreBackground},
                      {c.Next, Bytes(static_cast<size_t>(c.Next.Width() * c.Next.Height()), 1), 5}});
    const auto before = ComposeModel(*gif);
    gif->OptimizeFrames(opCleanup, rdNone, 8, dkNearest);
    EXPECT_EQ(gif->Images().SubImage(0)->ControlBlock()->Disposal(), c.Expected) << c.Next.Width();
    EXPECT_EQ(ComposeModel(*gif), before);
  }
}

TEST(Optimize, AFrameRestoredToTheBackgroundKeepsItsWholeArea) {
  // Its transparent border is cleared to the background afterwards: cropping it would
  // leave frame 0 showing there.
  auto gif = Build(3, 1,
                   {{{0, 0, 3, 1}, {0, 0, 0}, 5},
                    {{0, 0, 3, 1}, {2, 1, 2}, 5, dsRestoreBackground, 2},
                    {{1, 0, 3, 1}, {1, 1}, 5}});
  const auto before = ComposeModel(*gif);
  gif->OptimizeFrames(opCrop, rdNone, 8, dkNearest);
  EXPECT_EQ(gif->Images().SubImage(1)->Width(), 3);
  EXPECT_EQ(ComposeModel(*gif), before);
}

TEST(Optimize, CleanupDropsWhatCarriesNothing) {
  auto gif = Build(2, 1, {{{0, 0, 2, 1}, {0, 1}, 0}});
  TGIFSubImage& frame = *gif->Images().SubImage(0);
  auto loop = std::make_unique<TGIFAppExtNSLoop>(&frame);
  frame.Extensions().Add(std::move(loop));
  auto comment = std::make_unique<TGIFCommentExtension>(&frame);
  comment->Lines = {"made by hand"};
  frame.Extensions().Add(std::move(comment));
  // One frame: the looping block, the comment and the plain control block all go.
  gif->OptimizeFrames(opCleanup, rdNone, 8, dkNearest);
  EXPECT_EQ(frame.Extensions().Count(), 0);

  // Several frames: the first keeps its looping block; a control block stays while it
  // carries a delay, and transparency that no pixel uses is dropped with it.
  auto anim = Build(2, 1, {{{0, 0, 2, 1}, {0, 1}, 0}, {{0, 0, 2, 1}, {1, 1}, 7}, {{0, 0, 2, 1}, {1, 0}, 0, 0, 2}});
  anim->Images().SubImage(0)->Extensions().Add(std::make_unique<TGIFAppExtNSLoop>(anim->Images().SubImage(0)));
  anim->Images().SubImage(1)->Extensions().Add(std::make_unique<TGIFAppExtNSLoop>(anim->Images().SubImage(1)));
  anim->OptimizeFrames(opCleanup, rdNone, 8, dkNearest);
  EXPECT_EQ(anim->Images().SubImage(0)->Extensions().Count(), 1);  // the loop; the empty control block went
  EXPECT_NE(dynamic_cast<TGIFAppExtNSLoop*>(anim->Images().SubImage(0)->Extensions().Extension(0)), nullptr);
  EXPECT_EQ(anim->Images().SubImage(1)->Extensions().Count(), 1);
  EXPECT_EQ(DelayOf(*anim->Images().SubImage(1)), 7);
  EXPECT_EQ(anim->Images().SubImage(2)->ControlBlock(), nullptr);
}

TEST(Optimize, ColourMapsShrinkToWhatThePixelsUse) {
  auto gif = Build(2, 1, {{{0, 0, 2, 1}, {2, 2}, 5}, {{0, 0, 2, 1}, {0, 2}, 5}});
  const auto before = ComposeModel(*gif);
  gif->OptimizeFrames(opColorMaps, rdNone, 8, dkNearest);
  EXPECT_EQ(gif->GlobalColorMap().Count(), 2);
  EXPECT_EQ(gif->GlobalColorMap().ColorAt(0), Blue);
  EXPECT_EQ(ComposeModel(*gif), before);
}

TEST(Optimize, ReductionToAGivenPaletteIsRefusedWithoutCleanup) {
  auto gif = Build(2, 1, {{{0, 0, 2, 1}, {0, 1}, 5}, {{0, 0, 2, 1}, {1, 1}, 5}});
  std::vector<std::pair<TProgressStage, int>> reports;
  gif->OnProgress = [&](TObject*, TProgressStage Stage, uint8_t Percent, bool, const TRect&, const std::string& M) {
    if (M == sOptimizing) reports.emplace_back(Stage, Percent);
  };
  try {
    gif->OptimizeFrames(opReduceColors, rdGivenPalette, 8, dkNearest);
    ADD_FAILURE() << "no error";
  } catch (const GIFException& e) {
    EXPECT_STREQ(e.what(), "Invalid reduction method");
  }
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back(), std::make_pair(TProgressStage::psEnding, 0));
  reports.clear();
  gif->OptimizeFrames(opReduceColors | opCleanup, rdGivenPalette, 8, dkNearest);
  EXPECT_EQ(reports.back(), std::make_pair(TProgressStage::psEnding, 100));
  TGIFImage empty;
  empty.OptimizeFrames(kAll, rdGivenPalette, 8, dkNearest);  // nothing to do, no error
}

}  // namespace
}  // namespace colvarin
