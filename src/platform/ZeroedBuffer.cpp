/*
 * Allocates with calloc, whose memory TFree later releases with free.
 */
#include "platform/ZeroedBuffer.h"

#include <limits>

namespace colvarin {

TZeroedBuffer::TZeroedBuffer(int64_t Count, const std::string& Message) {
  if (Count < 0) throw EInvalidGraphic(SInvalidImage);
  if (Count == 0) return;
  // Rejects counts beyond half of size_t before the cast; zero has already returned, leaving
  // data() null.
  if (static_cast<uint64_t>(Count) > std::numeric_limits<size_t>::max() / 2) throw EOutOfMemory(Message);
  Bytes_.reset(static_cast<uint8_t*>(std::calloc(static_cast<size_t>(Count), 1)));
  if (!Bytes_) throw EOutOfMemory(Message);
  Size_ = static_cast<size_t>(Count);
}

}  // namespace colvarin
