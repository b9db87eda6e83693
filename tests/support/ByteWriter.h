// Byte-order writers for test fixtures built field by field.
#pragma once

#include <cstdint>
#include <vector>

namespace colvarin::test {

using Bytes = std::vector<uint8_t>;

// Bits above the low 16 are dropped, so 0x12345 is stored as 45 23.
inline void PutLE16(Bytes& Out, uint32_t V) { Out.insert(Out.end(), {uint8_t(V), uint8_t(V >> 8)}); }
inline void PutLE32(Bytes& Out, uint32_t V) {
  Out.insert(Out.end(), {uint8_t(V), uint8_t(V >> 8), uint8_t(V >> 16), uint8_t(V >> 24)});
}
inline void PutBE16(Bytes& Out, uint32_t V) { Out.insert(Out.end(), {uint8_t(V >> 8), uint8_t(V)}); }
inline void PutBE32(Bytes& Out, uint32_t V) {
  Out.insert(Out.end(), {uint8_t(V >> 24), uint8_t(V >> 16), uint8_t(V >> 8), uint8_t(V)});
}
// Out and More must be different vectors, because insert may not take iterators into the container
// it grows; the bytes go after those Out already holds.
inline void Append(Bytes& Out, const Bytes& More) { Out.insert(Out.end(), More.begin(), More.end()); }

}  // namespace colvarin::test
