/*
 * Plain text work on file names; the disk is never consulted.
 */
#include "batch/BatchNames.h"

#include <filesystem>

namespace colvarin {

std::string StripExtension(const std::string& Name) {
  const size_t dot = Name.find_last_of('.');
  if (dot == std::string::npos) return {};
  std::string result;
  for (size_t i = 0; i < dot; ++i)
    if (Name[i] != '.') result += Name[i];
  return result;
}

std::string FixPath(const std::string& Path) {
  constexpr char kSeparator = std::filesystem::path::preferred_separator;
  // Noted before collapsing, which leaves one leading separator; the second is put back at the
  // end: //srv//a collapses to /srv/a and returns as //srv/a.
  const bool network = Path.size() >= 2 && Path[0] == kSeparator && Path[1] == kSeparator;
  std::string collapsed;
  for (const char c : Path)
    if (c != kSeparator || collapsed.empty() || collapsed.back() != kSeparator) collapsed += c;
  return network ? kSeparator + collapsed : collapsed;
}

}  // namespace colvarin
