#include "batch/PictureConversion.h"

#include <filesystem>

#include "adjust/ColorAdjuster.h"
#include "batch/FrameSequence.h"
#include "batch/KeptFrames.h"
#include "batch/PictureKind.h"
#include "batch/ResampleBitmap.h"
#include "batch/SizeTarget.h"
#include "batch/SourcePicture.h"
#include "gif/GIFSizeLimit.h"
#include "platform/Exceptions.h"
#include "platform/Picture.h"

namespace colvarin {

namespace fs = std::filesystem;

namespace {

// A file's share of the cores, or what the settings ask for when it runs alone.
int ThreadsOf(const TFileConversion& Settings, const TCoreShare* Cores) {
  return Cores ? Cores->Threads() : Settings.Conversion.Threads;
}

// Neither scaled nor adjusted: the picture goes to the GIF as it is.
bool Unchanged(const TFileConversion& Settings) {
  return Settings.ScalePercent == 100 && Settings.Brightness == 0 && Settings.Contrast == 0 &&
         Settings.Saturation == 0;
}

TGIFConversion GIFSettings(const TFileConversion& Settings, const TCoreShare* Cores) {
  // Files converted side by side share the cores out, as their adjustments do.
  TGIFConversion conversion = Settings.Conversion;
  conversion.Threads = ThreadsOf(Settings, Cores);
  return conversion;
}

// A picture too large for a GIF, even scaled, is refused from its header, before
// its pixels are paid for. What the header step cannot tell, or a damaged header,
// is left to the reading, which reports it as it always has.
void CheckSizeBeforePixels(const std::string& FileName, const TFileConversion& Settings) {
  std::error_code ec;
  // Only a file can be read twice; a pipe's header would be used up.
  if (!fs::is_regular_file(FileName, ec)) return;
  std::optional<TPictureDimensions> size;
  try {
    size = TPicture::ReadDimensionsFromFile(FileName);
  } catch (const Exception&) {
    return;
  }
  if (!size) return;
  const double scale = Settings.ScalePercent / 100.0;
  const auto scaled = [&](int Side) { return Settings.ScalePercent == 100 ? Side : ScaledSize(Side, scale); };
  CheckGIFSize(scaled(size->Width), scaled(size->Height));
}

std::unique_ptr<TGIFImage> Finished(std::unique_ptr<TGIFImage> GIF, const TFileConversion& Settings) {
  if (Settings.Conversion.Optimize || Settings.Conversion.Lossy > 0) OptimizeForWriting(*GIF, Settings.Conversion.Lossy);
  return GIF;
}

}  // namespace

std::unique_ptr<TBitmap> ReadSourcePicture(const std::string& FileName, TReaderChoice Reader) {
  if (Reader == TReaderChoice::ExtensionTable) return LoadSourceBitmap(FileName);
  const std::optional<TPictureKind> kind = PictureKindOf(fs::path(FileName).filename().string());
  if (!kind) throw EInvalidGraphic(Format(SUnknownExtension, {fs::path(FileName).extension().string()}));
  return ReadPictureOfKind(FileName, *kind);
}

std::unique_ptr<TBitmap> ScaledAndAdjusted(std::unique_ptr<TBitmap> Picture, const TFileConversion& Settings,
                                           const TCoreShare* Cores) {
  if (Settings.ScalePercent != 100) {
    auto scaled = std::make_unique<TBitmap>();
    ResampleBitmap(*Picture, *scaled, Settings.ScalePercent / 100.0);
    Picture = std::move(scaled);
  }
  TColorAdjuster adjuster;
  if (const int threads = ThreadsOf(Settings, Cores); threads > 0) adjuster.SetMaxThreads(threads);
  adjuster.SetSourceSize(Picture->Width(), Picture->Height());
  adjuster.SetPicBrightness(Settings.Brightness);
  adjuster.SetPicContrast(Settings.Contrast);
  adjuster.SetPicSaturation(Settings.Saturation);
  // Neutral adjustments would copy the picture unchanged: convert it as it is.
  if (!adjuster.Neutral()) {
    auto adjusted = std::make_unique<TBitmap>();
    adjuster.ApplyEffects(*Picture, *adjusted);
    Picture = std::move(adjusted);
  }
  return Picture;
}

std::unique_ptr<TGIFImage> ConvertPicture(std::unique_ptr<TBitmap> Picture, const TFileConversion& Settings,
                                          const TCoreShare* Cores, TSizeChoice* Chosen) {
  if (Picture->Empty()) throw EInvalidGraphic(SInvalidImage);
  Picture = ScaledAndAdjusted(std::move(Picture), Settings, Cores);
  if (Settings.Conversion.MaxSize > 0) {
    // The picture is converted again at each level and scale tried.
    const TGIFConversion conversion = GIFSettings(Settings, Cores);
    TSizeChoice choice;
    std::unique_ptr<TGIFImage> gif = FitPicture(
        *Picture, Settings.Conversion.MaxSize, [&](TBitmap& Bitmap) { return MakeGIF(Bitmap, conversion); }, choice);
    choice.ScalePercent = choice.ScalePercent * Settings.ScalePercent / 100;
    if (Chosen) *Chosen = choice;
    return gif;
  }
  // Used up by the conversion: its rows go as they are reduced.
  return Finished(MakeGIF(std::move(Picture), GIFSettings(Settings, Cores)), Settings);
}

std::unique_ptr<TGIFImage> ConvertPicture(TGraphic& Picture, const TFileConversion& Settings,
                                          const TCoreShare* Cores) {
  if (Picture.Empty()) throw EInvalidGraphic(SInvalidImage);
  // Nothing to scale or adjust: the GIF reads the picture without a copy of it.
  if (Unchanged(Settings) && Settings.Conversion.MaxSize == 0) return Finished(MakeGIF(Picture, GIFSettings(Settings, Cores)), Settings);
  return ConvertPicture(SourceBitmapOf(Picture), Settings, Cores);
}

std::unique_ptr<TGIFImage> ConvertPictureFile(const std::string& FileName, const TFileConversion& Settings,
                                              const TCoreShare* Cores, TSizeChoice* Chosen) {
  if (Settings.Conversion.KeepFrames) {
    TGIFConversion conversion = Settings.Conversion;
    // The size search chooses the level itself, from the frames as they are.
    if (conversion.MaxSize > 0) {
      conversion.Optimize = false;
      conversion.Lossy = 0;
    }
    if (std::unique_ptr<TGIFImage> kept = ReadKeptFrames(FileName, conversion)) {
      if (conversion.MaxSize == 0) return kept;
      TSizeChoice choice;
      std::unique_ptr<TGIFImage> fit = FitScaled(
          *kept, conversion.MaxSize, [&](int Percent) { return ScaledAnimation(*kept, Percent, conversion); }, choice);
      if (Chosen) *Chosen = choice;
      return fit;
    }
  }
  CheckSizeBeforePixels(FileName, Settings);
  return ConvertPicture(ReadSourcePicture(FileName, Settings.Reader), Settings, Cores, Chosen);
}

}  // namespace colvarin
