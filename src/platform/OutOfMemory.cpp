/*
 * Builds zero-filled buffers, refusing beforehand counts so large that std::vector would throw
 * length_error, which TranslateOutOfMemory does not catch.
 */
#include "platform/OutOfMemory.h"

#include <limits>

namespace colvarin {

std::vector<uint8_t> AllocateBytes(int64_t Count, const std::string& Message) {
  if (Count < 0) throw EInvalidGraphic(SInvalidImage);
  if (static_cast<uint64_t>(Count) > std::numeric_limits<size_t>::max() / 2) throw EOutOfMemory(Message);
  return TranslateOutOfMemory([&] { return std::vector<uint8_t>(static_cast<size_t>(Count)); }, Message);
}

}  // namespace colvarin
