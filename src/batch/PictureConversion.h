// The conversion of one picture into a GIF: read -> 24-bit -> scale -> adjust ->
// GIF (-> optimised). The one place for that rule: the converter, the batch
// window's run and the main window's "Convertir" all come through here.
#pragma once

#include <memory>
#include <string>

#include "batch/CoreShare.h"
#include "batch/GIFConversion.h"
#include "batch/SizeTarget.h"
#include "gif/GIFImage.h"
#include "platform/Bitmap.h"

namespace colvarin {

// How a file is read: through the extension table, as the windows load, or by
// the fixed test on the end of its name that the batch window's run uses.
enum class TReaderChoice { ExtensionTable, NameEnding };

// What is done to a picture on its way to the GIF.
struct TFileConversion {
  TReaderChoice Reader = TReaderChoice::ExtensionTable;
  int ScalePercent = 100;  // box filter, 0 to 100
  int Brightness = 0;
  int Contrast = 0;
  int Saturation = 0;
  TGIFConversion Conversion;
};

// Reads FileName as the 24-bit source bitmap of the conversion. Errors of the reader pass on.
std::unique_ptr<TBitmap> ReadSourcePicture(const std::string& FileName, TReaderChoice Reader);

// The picture scaled and adjusted as the settings say (itself when they change
// nothing), the step before the GIF; the frames of an animation take it one by one.
std::unique_ptr<TBitmap> ScaledAndAdjusted(std::unique_ptr<TBitmap> Picture, const TFileConversion& Settings,
                                           const TCoreShare* Cores = nullptr);

// The GIF of a picture nobody needs afterwards: it is used up on the way, so the
// picture and the GIF's pixels are never held whole together. A picture without
// pixels raises EInvalidGraphic: a GIF of it would be empty. Without a share of
// the cores the conversion takes the threads its settings give (0: every core).
// With a size limit, Chosen receives what the search chose.
std::unique_ptr<TGIFImage> ConvertPicture(std::unique_ptr<TBitmap> Picture, const TFileConversion& Settings,
                                          const TCoreShare* Cores = nullptr, TSizeChoice* Chosen = nullptr);
// The same for a picture that stays with its owner (the main window's pane).
std::unique_ptr<TGIFImage> ConvertPicture(TGraphic& Picture, const TFileConversion& Settings,
                                          const TCoreShare* Cores = nullptr);

// The file read and converted; a GIF kept with its frames when the settings ask.
// The GIF still has to be written (its compression may be left to the writing).
std::unique_ptr<TGIFImage> ConvertPictureFile(const std::string& FileName, const TFileConversion& Settings,
                                              const TCoreShare* Cores = nullptr, TSizeChoice* Chosen = nullptr);

}  // namespace colvarin
