/*
 * Loads a list of input names in two steps: the whole text is read from a file or standard input,
 * then cut at newlines or NUL bytes.
 */
#include "cli/InputList.h"

#include <unistd.h>

#include <cerrno>

#include "platform/Exceptions.h"
#include "platform/Stream.h"

namespace colvarin {

std::vector<std::string> SplitInputList(std::string_view Text, bool NullSeparated) {
  const char separator = NullSeparated ? '\0' : '\n';
  std::vector<std::string> names;
  size_t start = 0;
  // A last entry without a separator still counts, since end falls back to the text's size and
  // start then passes it.
  while (start < Text.size()) {
    size_t end = Text.find(separator, start);
    if (end == std::string_view::npos) end = Text.size();
    if (end > start) names.emplace_back(Text.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

std::string ReadInputList(const std::string& FileName) {
  if (FileName != "-") {
    // A FIFO or a process substitution is held whole by the stream.
    TFileStream stream(FileName, fmOpenRead);
    std::string text(static_cast<size_t>(stream.Size()), '\0');
    stream.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
    return text;
  }
  std::string text;
  char chunk[1 << 16];
  for (;;) {
    // The length is not known beforehand, so chunks are read until a read returns 0; one
    // interrupted by a signal is repeated.
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EReadError(SReadError, errno, "standard input");
    if (n == 0) return text;
    text.append(chunk, static_cast<size_t>(n));
  }
}

}  // namespace colvarin
