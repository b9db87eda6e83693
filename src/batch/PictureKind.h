// The batch run's choice of reader: a fixed test on the end of the file name,
// not the extension table the windows load through.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Bitmap.h"

namespace colvarin {

enum TPictureKind : int { pkBitmap, pkJPEG, pkGIF, pkPNG, pkPCX, pkTarga };

// The kind named by the last four characters of Name, upper-cased: ".BMP",
// ".JPG", ".GIF", ".PNG", ".PCX" or ".TGA"; none for any other ending.
std::optional<TPictureKind> PictureKindOf(const std::string& Name);

// Reads FileName with the reader of Kind and returns its 24-bit source bitmap.
// The readers' errors pass on; a Targa file never raises (a damaged one gives
// what its reader could decode).
std::unique_ptr<TBitmap> ReadPictureOfKind(const std::string& FileName, TPictureKind Kind);

}  // namespace colvarin
