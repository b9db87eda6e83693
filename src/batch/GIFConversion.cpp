/*
 * Turns one picture into a GIF and writes it to a file or standard output. Both MakeGIF forms put
 * the settings on an empty GIF first, then give it either a picture already reduced to the best
 * palette or a 24-bit one for the GIF to reduce itself. One form leaves the caller's picture in
 * place; the other takes it over and frees each stage early to keep memory low.
 */
#include "batch/GIFConversion.h"

#include <unistd.h>

#include "gif/BestPalette.h"
#include "batch/SourcePicture.h"
#include "platform/AtomicFile.h"

namespace colvarin {

namespace {

std::unique_ptr<TGIFImage> NewGIF(const TGIFConversion& Settings) {
  auto gif = std::make_unique<TGIFImage>();
  gif->ReductionMethod = Settings.ReductionMethod;
  gif->DitherKind = Settings.DitherKind;
  gif->CompressionKind = Settings.CompressionKind;
  gif->ConversionThreads = Settings.Threads;
  return gif;
}

// An opaque 24-bit bitmap: its source bitmap is its copy, and the import and the
// best palette only read a 24-bit bitmap, so they can take the picture itself.
const TBitmap* OpaqueTrueColour(const TGraphic& Picture) {
  const auto* source = dynamic_cast<const TBitmap*>(&Picture);
  return source && source->PixelFormat() == pf24bit && !source->Transparent() ? source : nullptr;
}

}  // namespace

std::unique_ptr<TGIFImage> MakeGIF(TGraphic& Picture, const TGIFConversion& Settings) {
  std::unique_ptr<TGIFImage> gif = NewGIF(Settings);
  if (Settings.BestPalette) {
    // The import takes the 8-bit result as it is.
    const std::unique_ptr<TBitmap> bitmap = SourceBitmapOf(Picture);
    const std::unique_ptr<TBitmap> reduced = ReduceToBestPalette(*bitmap, Settings.DitherKind);
    gif->Assign(reduced.get());
    return gif;
  }
  if (const TBitmap* source = OpaqueTrueColour(Picture)) {
    gif->Assign(source);
    return gif;
  }
  const std::unique_ptr<TBitmap> bitmap = SourceBitmapOf(Picture);
  gif->Assign(bitmap.get());
  return gif;
}

std::unique_ptr<TGIFImage> MakeGIF(std::unique_ptr<TBitmap> Picture, const TGIFConversion& Settings) {
  std::unique_ptr<TGIFImage> gif = NewGIF(Settings);
  // An opaque 24-bit picture is moved along without a copy, which leaves Picture null and the
  // reset below without effect. Otherwise that reset frees the original before the reduction
  // starts.
  std::unique_ptr<TBitmap> bitmap = OpaqueTrueColour(*Picture) ? std::move(Picture) : SourceBitmapOf(*Picture);
  Picture.reset();
  if (Settings.BestPalette) {
    std::unique_ptr<TBitmap> reduced = ReduceToBestPalette(*bitmap, Settings.DitherKind);
    // The reduced bitmap stands on its own, so the 24-bit one goes before the GIF takes the
    // pixels.
    bitmap.reset();
    gif->ConsumeBitmap(std::move(*reduced));
    return gif;
  }
  gif->ConsumeBitmap(std::move(*bitmap));
  return gif;
}

int64_t SaveGIF(TGIFImage& GIF, const std::string& FileName) {
  const auto write = [&](TStream& Stream) { GIF.SaveToStream(Stream); };
  if (FileName == "-") return SaveToDescriptor(STDOUT_FILENO, "standard output", write);
  return SaveFileAtomically(FileName, write);
}

std::string GIFFileNameFor(const std::string& FileName) {
  const size_t slash = FileName.find_last_of('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = FileName.find_last_of('.');
  // A dot in a folder name does not count: in "dir.v2/photo" the dot is at 3 and the name starts
  // at 7, so the result is "dir.v2/photo.gif".
  if (dot == std::string::npos || dot < nameStart) return FileName + ".gif";
  return FileName.substr(0, dot) + ".gif";
}

}  // namespace colvarin
