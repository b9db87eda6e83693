/*
 * Builds a GIF image holding a single frame in memory and returns its serialized blocks. The
 * header precedes them only for the first frame; later calls give the frame's blocks alone, to be
 * appended in frame order. The sub-image is attached to its picture before its extensions, colours
 * and pixels are filled in.
 */
#include "batch/FrameBlocks.h"

#include "gif/GIFExtensions.h"
#include "gif/GIFImage.h"
#include "platform/Stream.h"

namespace colvarin {

std::vector<uint8_t> FrameBytes(const TFrameCodes& Codes, const TSharedColours* Shared, int ScreenWidth, int ScreenHeight, int Delay,
                                std::optional<int> Loop, bool First, TCompressionKind Compression) {
  TGIFImage picture;
  picture.CompressionKind = Compression;
  if (Shared) {
    picture.GlobalColorMap().Reserve(256);
    for (const TGIFColor& c : Shared->Colours()) picture.GlobalColorMap().Add(RGB(c.Red, c.Green, c.Blue));
  }
  picture.Header().LogicalScreen.ScreenWidth = static_cast<uint16_t>(ScreenWidth);
  picture.Header().LogicalScreen.ScreenHeight = static_cast<uint16_t>(ScreenHeight);
  auto owned = std::make_unique<TGIFSubImage>(&picture);
  // Taken before ownership moves to picture on the next line, because owned is null afterwards.
  TGIFSubImage& frame = *owned;
  picture.Add(std::move(owned));
  if (First && Loop) {
    auto loop = std::make_unique<TGIFAppExtNSLoop>(&frame);
    loop->LoopCount = static_cast<uint16_t>(*Loop);
    frame.Extensions().Add(std::move(loop));
  }
  const TRect& r = Codes.Bounds;
  // Right and Bottom lie just outside the frame: bounds 10, 5, 30, 15 give a frame of 20 x 10 at
  // 10, 5.
  frame.SetFrameBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
  frame.LocalMap().Reserve(static_cast<int>(Codes.Colours.size()));
  for (const TGIFColor& c : Codes.Colours) frame.LocalMap().Add(RGB(c.Red, c.Green, c.Blue));
  frame.SetPixelData(Codes.Indices);
  TGIFGraphicControlExtension& control = frame.EnsureControlBlock();
  control.SetDelayHundredths(static_cast<uint16_t>(Delay));
  // Each frame is drawn over the ones before: its transparent pixels show them.
  control.SetDisposal(dsKeep);
  // Zero is a valid transparent index, so only a negative value means that there is none.
  if (Codes.Transparent >= 0) {
    control.SetTransparent(true);
    control.SetTransparentIndex(Codes.Transparent);
  }
  TMemoryStream bytes;
  if (First) picture.Header().SaveToStream(bytes);
  frame.SaveToStream(bytes);
  return bytes.TakeData();
}

}  // namespace colvarin
