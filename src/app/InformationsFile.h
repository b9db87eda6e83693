// The file facts the information window shows: name, folder, format, size, date.
#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

namespace colvarin {

// The name part of a path: what follows its last separator.
std::string NamePartOf(const std::string& FileName);
// The folder part without its trailing separator; the root keeps it ("/").
std::string FolderPartOf(const std::string& FileName);
// The format name of the file's extension (".bmp" or ".BMP" and so on, no
// other spelling); empty when the extension has none.
QString FormatNameOf(const std::string& FileName);

// Size in bytes; 0 when there is no such file.
int64_t FileSizeOf(const std::string& FileName);
// Last modification in local time, in steps of two seconds; none when there is
// no such file.
std::optional<QDateTime> FileDateOf(const std::string& FileName);

}  // namespace colvarin
