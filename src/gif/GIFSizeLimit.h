// The largest picture a GIF file can describe: its sizes and positions are 16-bit fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace colvarin {

inline constexpr int64_t kGIFMaxSize = 65535;
inline constexpr const char* sImageTooLarge = "Image too large for GIF: %s x %s pixels (at most 65535 in each direction)";

// Raises GIFException sImageTooLarge when a screen or a frame reaching to Right x Bottom
// does not fit the file's fields, before the size is stored (and would wrap).
void CheckGIFSize(int64_t Right, int64_t Bottom);

struct TGIFSize {
  int64_t Width = 0;
  int64_t Height = 0;
};
// The size named by an sImageTooLarge message; nothing for any other message.
std::optional<TGIFSize> TooLargeSizeOf(const std::string& Message);

}  // namespace colvarin
