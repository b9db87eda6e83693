// The inputs of --files-from: one a line, or separated by NUL bytes (-0).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace colvarin {

// The names in Text; empty entries are passed over.
std::vector<std::string> SplitInputList(std::string_view Text, bool NullSeparated);

// The text of the list FileName ("-": standard input); raises EFOpenError or
// EReadError with the system's reason.
std::string ReadInputList(const std::string& FileName);

}  // namespace colvarin
