// The pictures of a folder that the batch run converts and its window shows as
// thumbnails: one rule for both, the run's test on the end of the name.
#pragma once

#include <string>
#include <system_error>
#include <vector>

namespace colvarin {

// The names (no folder) of the files of Folder whose name ends in a picture
// kind the run reads (PictureKindOf: .bmp, .jpg, .gif, .png, .pcx, .tga in any
// case), in name order. Error is set when the folder cannot be read.
std::vector<std::string> ConvertedFileNames(const std::string& Folder, std::error_code& Error);

// Folder + name of each of those files; Folder ends with a separator. A folder
// that cannot be read gives no files.
std::vector<std::string> ListPictureFiles(const std::string& Folder);

}  // namespace colvarin
