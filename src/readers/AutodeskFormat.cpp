/*
 * Decodes the first three 16-bit words of the header and ignores the rest.
 */
#include "readers/AutodeskFormat.h"

#include "platform/ByteOrder.h"

namespace colvarin {

void TAutodeskHeader::Read(std::span<const uint8_t, kSize> B) {
  Magic = LoadLE16(B, 0);
  Width = LoadLE16(B, 2);
  Height = LoadLE16(B, 4);
}

}  // namespace colvarin
