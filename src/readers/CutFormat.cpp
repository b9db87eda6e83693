/*
 * Decodes the six header bytes into three 16-bit words, in stored order.
 */
#include "readers/CutFormat.h"

#include "platform/ByteOrder.h"

namespace colvarin {

void TCUTHeader::Read(std::span<const uint8_t, kSize> B) {
  Width = LoadLE16(B, 0);
  Height = LoadLE16(B, 2);
  Reserved = LoadLE16(B, 4);
}

}  // namespace colvarin
