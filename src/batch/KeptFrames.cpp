#include "batch/KeptFrames.h"

#include <cstring>

#include "gif/GIFOptimizeScreens.h"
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
  if (Settings.Optimize || Settings.Lossy > 0) OptimizeForWriting(*gif, Settings.Lossy);
  return gif;
}

void OptimizeForWriting(TGIFImage& GIF, int Lossy) { OptimizeScreens(GIF, Lossy); }

}  // namespace colvarin
