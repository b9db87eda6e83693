/*
 * Enforces the 16-bit limit on GIF sizes and recovers the refused size from the error text, for
 * callers that hold only the message.
 */
#include "gif/GIFSizeLimit.h"

#include <cstdio>

#include "gif/GIFException.h"

namespace colvarin {

void CheckGIFSize(int64_t Right, int64_t Bottom) {
  if (Right > kGIFMaxSize || Bottom > kGIFMaxSize)
    throw GIFException(Format(sImageTooLarge, {std::to_string(Right), std::to_string(Bottom)}));
}

std::optional<TGIFSize> TooLargeSizeOf(const std::string& Message) {
  long long width = 0, height = 0;
  int end = 0;
  // Rebuilding the message and comparing it rejects trailing text and number forms such as 007.
  if (std::sscanf(Message.c_str(), "Image too large for GIF: %lld x %lld pixels%n", &width, &height, &end) != 2 ||
      end == 0 || Message != Format(sImageTooLarge, {std::to_string(width), std::to_string(height)}))
    return std::nullopt;
  return TGIFSize{width, height};
}

}  // namespace colvarin
