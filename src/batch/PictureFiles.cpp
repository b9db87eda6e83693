/*
 * Picks a folder's pictures by the end of their names, without opening them; ListPictureFiles adds
 * the folder to what ConvertedFileNames finds and gives up the whole list when the listing fails.
 */
#include "batch/PictureFiles.h"

#include <algorithm>
#include <filesystem>

#include "batch/PictureKind.h"

namespace colvarin {

namespace fs = std::filesystem;

std::vector<std::string> ConvertedFileNames(const std::string& Folder, std::error_code& Error) {
  std::vector<std::string> names;
  Error.clear();
  for (fs::directory_iterator it(Folder, Error), end; !Error && it != end; it.increment(Error)) {
    // Kept apart from Error: an entry whose type cannot be read is judged by its name and does not
    // end the listing.
    std::error_code typeError;
    if (it->is_directory(typeError)) continue;
    std::string name = it->path().filename().string();
    if (PictureKindOf(name)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> ListPictureFiles(const std::string& Folder) {
  std::error_code error;
  std::vector<std::string> names = ConvertedFileNames(Folder, error);
  if (error) return {};
  for (std::string& name : names) name = Folder + name;
  return names;
}

}  // namespace colvarin
