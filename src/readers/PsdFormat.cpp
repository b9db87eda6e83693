/*
 * Copies the fixed header into typed fields and converts byte order; it judges no value, so
 * checking signature, mode and depth is left to the caller.
 */
#include "readers/PsdFormat.h"

#include <algorithm>

#include "platform/ByteOrder.h"

namespace colvarin {

void TPSDHeader::Read(std::span<const uint8_t, kSize> B) {
  std::copy_n(B.begin(), 4, Signature.begin());
  Version = LoadBE16(B, 4);
  // Six reserved bytes.
  Channels = LoadBE16(B, 12);
  Height = LoadBE32(B, 14);
  Width = LoadBE32(B, 18);
  Depth = LoadBE16(B, 22);
  Mode = LoadBE16(B, 24);
}

}  // namespace colvarin
