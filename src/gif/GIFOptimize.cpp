// Frame optimisation: smaller colour maps, pixels that repeat the picture below
// made transparent, transparent borders cropped, and blocks and frames that carry
// nothing removed, without changing how the animation looks.
#include <algorithm>
#include <vector>

#include "gif/GIFExtensions.h"
#include "gif/GIFImage.h"
#include "platform/Bitmap.h"

namespace colvarin {

namespace {

// Right and Bottom are exclusive, so rectangles that only touch do not meet: with A.Right and
// B.Left both 10, the test is 10 < 10.
bool RectsMeet(const TRect& A, const TRect& B) {
  return std::max(A.Left, B.Left) < std::min(A.Right, B.Right) && std::max(A.Top, B.Top) < std::min(A.Bottom, B.Bottom);
}

bool Contains(const TRect& Outer, const TRect& Inner) {
  return Outer.Left <= Inner.Left && Outer.Top <= Inner.Top && Outer.Right >= Inner.Right &&
         Outer.Bottom >= Inner.Bottom;
}

// A frame without a control block counts as dsUnspecified, so callers need no null check.
TDisposalKind DisposalOf(const TGIFSubImage& Frame) {
  const TGIFGraphicControlExtension* block = Frame.ControlBlock();
  return block ? block->Disposal() : dsUnspecified;
}

bool Restores(TDisposalKind Disposal) { return Disposal == dsRestoreBackground || Disposal == dsRestorePrevious; }

// Progress over 6 units a frame: each step adds its share, a step switched off at once.
class TOptimizeProgress {
public:
  // The lower bound of 1 keeps the division in Add from dividing by zero when there are no frames.
  TOptimizeProgress(TGIFImage& Picture, int Frames) : Picture_(Picture), Total_(std::max(1, 6 * Frames)) {}
  void Add(int Units) {
    Done_ += Units;
    // Done_ is capped at Total_, so the percentage stays within 100. With 2 frames Total_ is 12,
    // and 3 units done give 25.
    Picture_.Progress(&Picture_, TProgressStage::psRunning, static_cast<uint8_t>(MulDiv(std::min(Done_, Total_), 100, Total_)),
                      false, TRect{}, sOptimizing);
  }

private:
  TGIFImage& Picture_;
  int Total_;
  int Done_ = 0;
};

}  // namespace

bool TGIFSubImage::UsesIndex(int Index) const {
  // The range is tested before the cast, which would otherwise turn 256 into 0 and report a match
  // for the wrong index.
  return Index >= 0 && Index < 256 &&
         std::find(PixelData_.begin(), PixelData_.end(), static_cast<uint8_t>(Index)) != PixelData_.end();
}

bool TGIFSubImage::HasRoomForTransparency() const {
  // A local map, when present, decides alone, because the frame's pixels index that map and not
  // the global one.
  if (LocalMap_.Count() > 0) return LocalMap_.Count() < 256;
  const int global = Picture_ ? Picture_->GlobalColorMap().Count() : 0;
  return global >= 1 && global <= 255;
}

int TGIFSubImage::ChooseTransparentIndex() {
  // The colour of the new entry does not matter, as pixels with the transparent index are not
  // drawn.
  if (LocalMap_.Count() > 0) return LocalMap_.Add(clBlack);
  if (Picture_) {
    // Another frame's transparent index serves only if this frame shows no pixel with
    // it: borrowing a visible colour would make those pixels transparent too.
    for (int i = 0; i < Picture_->Images().Count(); ++i) {
      const TGIFSubImage* other = Picture_->Images().SubImage(i);
      // A frame with a local map is passed over: its transparent index refers to its own colours
      // and means nothing in the global map.
      if (other == this || !other->Transparent() || other->LocalMap().Count() > 0) continue;
      const int index = other->TransparentIndex();
      if (index < Picture_->GlobalColorMap().Count() && !UsesIndex(index)) return index;
    }
    return Picture_->GlobalColorMap().Add(clBlack);
  }
  return LocalMap_.Add(clBlack);
}

void TGIFSubImage::TrimTransparentBorder() {
  if (Empty() || !Transparent()) return;
  const uint8_t t = static_cast<uint8_t>(TransparentIndex());
  const int width = Width(), height = Height();
  // What lies beyond the logical screen is never shown: it goes with the border.
  const int shownWidth = Picture_ && Picture_->Width() > 0 ? std::clamp(Picture_->Width() - Left(), 0, width) : width;
  const int shownHeight =
      Picture_ && Picture_->Height() > 0 ? std::clamp(Picture_->Height() - Top(), 0, height) : height;
  auto at = [&](int X, int Y) { return PixelData_[static_cast<size_t>(Y) * static_cast<size_t>(width) + static_cast<size_t>(X)]; };
  auto columnUsed = [&](int X) {
    for (int y = 0; y < shownHeight; ++y)
      if (at(X, y) != t) return true;
    return false;
  };
  int left = 0;
  while (left < shownWidth && !columnUsed(left)) ++left;
  if (left == shownWidth) {
    Clear();
    return;
  }
  int right = shownWidth - 1;
  while (right > left && !columnUsed(right)) --right;
  auto rowUsed = [&](int Y) {
    for (int x = left; x <= right; ++x)
      if (at(x, Y) != t) return true;
    return false;
  };
  // This search needs no upper bound: column left is known to hold a visible pixel within the
  // shown rows, so some row stops it.
  int top = 0;
  while (!rowUsed(top)) ++top;
  int bottom = shownHeight - 1;
  while (bottom > top && !rowUsed(bottom)) --bottom;
  const int newWidth = right - left + 1, newHeight = bottom - top + 1;
  if (newWidth == width && newHeight == height) return;
  // The kept pixels are copied out before the descriptor or the pixel data changes, since at()
  // reads the old buffer with the old width.
  std::vector<uint8_t> pixels;
  pixels.reserve(static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight));
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) pixels.push_back(at(x, y));
  // Inside the screen by construction: the screen keeps its size.
  Descriptor_.Left = static_cast<uint16_t>(Left() + left);
  Descriptor_.Top = static_cast<uint16_t>(Top() + top);
  Descriptor_.Width = static_cast<uint16_t>(newWidth);
  Descriptor_.Height = static_cast<uint16_t>(newHeight);
  SetPixelData(pixels);
}

// Makes transparent those pixels of this frame that show the same colour as Previous at the same
// screen position. Previous must still hold its own unmerged pixels, and nothing is done if its
// disposal restores the screen, because its pixels are then gone when this frame is drawn.
void TGIFSubImage::MergeWithPrevious(TGIFSubImage* Previous) {
  if (Previous == nullptr || Empty() || Previous->Empty() || Restores(DisposalOf(*Previous))) return;
  const TRect mine = BoundsRect(), theirs = Previous->BoundsRect();
  if (!RectsMeet(mine, theirs)) return;
  const bool wasTransparent = Transparent();
  if (!wasTransparent && !HasRoomForTransparency()) return;
  // While no index is chosen, target is -1, which no pixel byte can equal.
  int target = wasTransparent ? TransparentIndex() : -1;
  const int previousTransparent = Previous->TransparentIndex();
  TGIFColorMap& map = ActiveMap();
  TGIFColorMap& previousMap = Previous->ActiveMap();
  const bool sameMap = &map == &previousMap;
  const int left = std::max(mine.Left, theirs.Left), right = std::min(mine.Right, theirs.Right);
  const int top = std::max(mine.Top, theirs.Top), bottom = std::min(mine.Bottom, theirs.Bottom);
  for (int y = top; y < bottom; ++y) {
    // The loops run in screen coordinates, and each frame subtracts its own origin: at x = 12, a
    // frame with Left 10 reads column 2.
    uint8_t* row = PixelData_.data() + static_cast<size_t>(y - Top()) * static_cast<size_t>(Width());
    const uint8_t* below =
        Previous->PixelData_.data() + static_cast<size_t>(y - Previous->Top()) * static_cast<size_t>(Previous->Width());
    for (int x = left; x < right; ++x) {
      uint8_t& p = row[x - Left()];
      const uint8_t q = below[x - Previous->Left()];
      // Where the previous frame is transparent, what shows comes from an earlier frame, so its
      // index proves nothing about the screen.
      if (p == target || q == previousTransparent) continue;
      // Colours are compared, not just indexes, so index 3 here and index 7 in another map match
      // if both hold the same red. The shared-map test merely saves the lookups.
      if ((sameMap && p == q) || map.ColorAt(p) == previousMap.ColorAt(q)) {
        // Chosen at the first match, so a frame with no repeated pixel adds no map entry. No pixel
        // has been changed yet, so the check for indexes in use sees the frame as it was.
        if (target < 0) target = ChooseTransparentIndex();
        p = static_cast<uint8_t>(target);
      }
    }
  }
  if (!wasTransparent && target >= 0) {
    TGIFGraphicControlExtension& block = EnsureControlBlock();
    block.SetTransparent(true);
    block.SetTransparentIndex(target);
  }
  FreeFrameBitmap();
}

// Runs the steps in a fixed order, because each prepares the next: colour maps, then needless
// transparency and disposals, then merging, cropping what merging made transparent, and last the
// blocks and frames left without use. The six progress units per frame are split 1, 1, 2, 1 and 1.
// On an exception the progress is still ended before the error is passed on, but changes already
// made to frames stay.
void TGIFImage::OptimizeFrames(TGIFOptimizeOptions Options, TReductionMethod Method, int, TDitherKind) {
  if (Empty()) return;
  StopAllPainters();
  auto locked = Painters_.LockList();
  Progress(this, TProgressStage::psStarting, 0, false, TRect{}, sOptimizing);
  try {
    TOptimizeProgress progress(*this, Images().Count());
    auto frame = [&](int I) { return Images().SubImage(I); };

    // The maps come before merging, which reads their counts: an opaque frame whose map holds 256
    // colours cannot gain a transparent index.
    if (Options & opColorMaps) {
      if (GlobalColorMap().Count() > 0) GlobalColorMap().SortByUsage();
      for (int i = 0; i < Images().Count(); ++i) {
        if (frame(i)->LocalMap().Count() > 0) frame(i)->LocalMap().SortByUsage();
        progress.Add(1);
      }
    } else {
      progress.Add(Images().Count());
    }

    if (Options & opCleanup) {
      // Transparency that no pixel uses is switched off before the loop below, which accepts only
      // an opaque next frame.
      for (int i = 0; i < Images().Count(); ++i)
        if (frame(i)->Transparent() && !frame(i)->UsesIndex(frame(i)->TransparentIndex()))
          frame(i)->ControlBlock()->SetTransparent(false);
      // A restore disposal may go only when the next, opaque frame covers the whole area
      // to be restored: a smaller next frame would leave part of this one on screen.
      for (int i = 0; i + 1 < Images().Count(); ++i) {
        // Dropping the restore also lets the next frame be merged with this one, which
        // MergeWithPrevious refuses while the disposal restores.
        TGIFGraphicControlExtension* block = frame(i)->ControlBlock();
        if (!block || !Restores(block->Disposal()) || frame(i + 1)->Transparent()) continue;
        if (Contains(frame(i + 1)->BoundsRect(), frame(i)->BoundsRect())) block->SetDisposal(dsUnspecified);
      }
    }
    progress.Add(Images().Count());

    if (Options & opMerge) {
      // Runs from the last frame down, so that each frame is compared with one not yet merged.
      // Going upwards, the earlier frame would already have transparent pixels, and those are
      // skipped in the comparison.
      for (int i = Images().Count() - 1; i >= 1; --i) {
        // A frame that restores the previous picture leaves no trace, so the comparison goes back
        // past it. If frames 1 and 2 both do so, frame 3 is compared with frame 0.
        int base = i - 1;
        while (base > 0 && DisposalOf(*frame(base)) == dsRestorePrevious) --base;
        frame(i)->MergeWithPrevious(frame(base));
        progress.Add(2);
      }
      // The loop skips frame 0, so its share is added here: for 3 frames, 2 * 2 + 2 = 6 units.
      progress.Add(2);
    } else {
      progress.Add(2 * Images().Count());
    }

    if (Options & opCrop) {
      // Backwards, so that deleting a frame does not shift those still to be visited.
      for (int i = Images().Count() - 1; i >= 0; --i) {
        TGIFSubImage* f = frame(i);
        // The area a frame restores to the background is its whole rectangle: cropping
        // it would leave the border on screen.
        if (f->Empty() || !f->Transparent() || DisposalOf(*f) == dsRestoreBackground) continue;
        const TGIFGraphicControlExtension* block = f->ControlBlock();
        // Read before the trim, as the frame may be emptied and deleted afterwards.
        const int delay = block ? block->DelayHundredths() : 0;
        // The first frame carries the looping block: it stays even with nothing to show.
        const auto pixels = f->PixelData();
        const uint8_t t = static_cast<uint8_t>(f->TransparentIndex());
        if (i == 0 && std::all_of(pixels.begin(), pixels.end(), [t](uint8_t P) { return P == t; })) continue;
        f->TrimTransparentBorder();
        if (!f->Empty()) continue;
        // The time the emptied frame was shown goes to the frame before it, so the
        // animation keeps its timing.
        if (i > 0 && delay > 0) {
          TGIFGraphicControlExtension& previous = frame(i - 1)->EnsureControlBlock();
          // The sum is capped to fit 16 bits: 65000 + 1000 becomes 65535 instead of wrapping to
          // 464.
          previous.SetDelayHundredths(static_cast<uint16_t>(std::min(65535, previous.DelayHundredths() + delay)));
        }
        Images().Delete(i);
      }
    }
    progress.Add(Images().Count());

    if (Options & opCleanup) {
      // Counted after cropping, which may have deleted frames and left a single one that needs
      // neither looping nor timing.
      const bool several = Images().Count() > 1;
      for (int i = Images().Count() - 1; i >= 0; --i) {
        TGIFSubImage* f = frame(i);
        TGIFExtensionList& extensions = f->Extensions();
        for (int e = extensions.Count() - 1; e >= 0; --e) {
          TGIFExtension* extension = extensions.Extension(e);
          // A looping block is kept only in the first frame, and only if there is more than one
          // frame.
          const bool loop = dynamic_cast<TGIFAppExtNSLoop*>(extension) != nullptr;
          if (dynamic_cast<TGIFCommentExtension*>(extension) || dynamic_cast<TGIFTextExtension*>(extension) ||
              dynamic_cast<TGIFUnknownAppExtension*>(extension) || (loop && !(i == 0 && several)))
            extensions.Delete(e);
        }
        if (const TGIFGraphicControlExtension* block = f->ControlBlock()) {
          const bool plain = !block->IsTransparent() && !block->UserInput();
          // The comparison relies on the order of the disposal values: those from
          // dsRestoreBackground on keep the block when there are several frames.
          const bool idle = block->DelayHundredths() == 0 && block->Disposal() < dsRestoreBackground;
          // The block is destroyed here, so it must not be used after this line.
          if (plain && (idle || !several)) extensions.Delete(extensions.IndexOf(block));
        }
        // Tested after the extensions are thinned out, so a frame without pixels goes once its
        // last block has gone.
        if (f->Empty() && extensions.Count() == 0) Images().Delete(i);
      }
    } else if ((Options & opReduceColors) && Method == rdGivenPalette) {
      throw GIFException(sInvalidReduction);
    }
    // The share uses the present number of frames, so after deletions the units can fall short of
    // the total; the ending call reports 100 itself.
    progress.Add(Images().Count());
  } catch (...) {
    Progress(this, TProgressStage::psEnding, 0, false, TRect{}, sOptimizing);
    throw;
  }
  FreeRenderedBitmap();
  Progress(this, TProgressStage::psEnding, 100, false, TRect{}, sOptimizing);
}

}  // namespace colvarin
