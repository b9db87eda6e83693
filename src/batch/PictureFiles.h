// The pictures of a folder that the batch window shows as thumbnails.
#pragma once

#include <string>
#include <vector>

namespace colvarin {

// Folder + name of every file (no folder) of Folder, in name order, whose
// extension (from the last dot, dot included, lower-cased) is not empty and
// occurs anywhere inside Extensions: with ".bmp.jpg" both ".jpg" and ".jp" are
// taken, ".jpeg" is not. Folder ends with a separator. A folder that cannot be
// read gives no files.
std::vector<std::string> ListPictureFiles(const std::string& Folder, const std::string& Extensions);

}  // namespace colvarin
