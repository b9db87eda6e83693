#include "batch/KeptFrames.h"

#include <cstring>

#include "platform/Stream.h"

namespace colvarin {

std::unique_ptr<TGIFImage> ReadKeptFrames(const std::string& FileName, const TGIFConversion& Settings) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  // The signature decides, whatever the name says: only a GIF has frames to keep.
  char signature[3] = {};
  if (stream.Read(signature, 3) != 3 || std::memcmp(signature, "GIF", 3) != 0) return nullptr;
  stream.SetPosition(0);
  auto gif = std::make_unique<TGIFImage>();
  gif->LoadFromStream(stream);
  gif->CompressionKind = Settings.CompressionKind;
  if (Settings.Optimize) OptimizeForWriting(*gif);
  return gif;
}

void OptimizeForWriting(TGIFImage& GIF) {
  GIF.OptimizeFrames(opCrop | opMerge | opCleanup | opColorMaps | opReduceColors, rdNone, 8, dkNearest);
  // The crop leaves colours that no pixel uses any more: a second pass drops them.
  GIF.OptimizeFrames(opColorMaps, rdNone, 8, dkNearest);
}

}  // namespace colvarin
