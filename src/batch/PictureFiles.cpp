/*
 * Scans a single folder without descending into subfolders, keeps bare names while filtering and
 * sorting, and puts the folder in front only at the end.
 */
#include "batch/PictureFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace colvarin {

namespace fs = std::filesystem;

std::vector<std::string> ListPictureFiles(const std::string& Folder, const std::string& Extensions) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(Folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    // A failed type query has its own error code, so it doesn't end the loop, which stops on ec.
    if (it->is_directory(typeError)) continue;
    const std::string name = it->path().filename().string();
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) continue;
    std::string extension = name.substr(dot);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (Extensions.find(extension) != std::string::npos) names.push_back(name);
  }
  // Plain byte order: "B.jpg" comes before "a.jpg".
  std::sort(names.begin(), names.end());
  for (std::string& name : names) name = Folder + name;
  return names;
}

}  // namespace colvarin
