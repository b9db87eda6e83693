/*
 * Takes name, folder and format from the text of a path alone, and asks the file system for size
 * and date. The functions share no state and can be called in any order. A failed stat becomes 0
 * or an empty optional instead of an error.
 */
#include "app/InformationsFile.h"

#include <sys/stat.h>

namespace colvarin {

std::string NamePartOf(const std::string& FileName) {
  const size_t slash = FileName.find_last_of('/');
  return slash == std::string::npos ? FileName : FileName.substr(slash + 1);
}

std::string FolderPartOf(const std::string& FileName) {
  const size_t slash = FileName.find_last_of('/');
  if (slash == std::string::npos) return {};
  // "/a/b.bmp" gives "/a", while "/b.bmp" has its slash at 0 and gives "/" instead of an empty
  // text.
  return slash == 0 ? "/" : FileName.substr(0, slash);
}

QString FormatNameOf(const std::string& FileName) {
  static constexpr struct {
    const char* Extension;
    const char* Name;
  } kFormats[] = {
      {"bmp", "Bitmaps"},
      {"emf", "Enhanced Metafiles"},
      {"gif", "Compuserve Graphical"},
      {"jpg", "File Interchange Format"},
      {"pcd", "Kodak Photo CD"},
      {"pcx", "Paintbrush"},
      {"png", "Portable Network Graphics"},
      {"psd", "Adobe Photoshop"},
      {"psp", "Paintshop"},
      {"tga", "Truevision Targa"},
      {"tif", "Tagged Image Files"},
      {"wmf", "Windows Metafiles"},
  };
  const std::string name = NamePartOf(FileName);
  // The dot is sought in the name only, so "a.bmp/photo" has no format.
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return {};
  const QString extension = QString::fromStdString(name.substr(dot + 1));
  for (const auto& format : kFormats) {
    const QString lower = QString::fromLatin1(format.Extension);
    // Only the all-lower and all-upper spellings match: PHOTO.Jpg has no format.
    if (extension == lower || extension == lower.toUpper()) return QString::fromLatin1(format.Name);
  }
  return {};
}

int64_t FileSizeOf(const std::string& FileName) {
  struct stat facts {};
  if (::stat(FileName.c_str(), &facts) != 0 || !S_ISREG(facts.st_mode)) return 0;
  return static_cast<int64_t>(facts.st_size);
}

std::optional<QDateTime> FileDateOf(const std::string& FileName) {
  struct stat facts {};
  if (::stat(FileName.c_str(), &facts) != 0) return std::nullopt;
  const qint64 seconds = static_cast<qint64>(facts.st_mtime);
  // Rounds down to an even second, before 1970 too: for -3 the remainder is -1, (-1 + 2) % 2 is 1,
  // and the result is -4.
  return QDateTime::fromSecsSinceEpoch(seconds - (seconds % 2 + 2) % 2, Qt::LocalTime);
}

}  // namespace colvarin
