// Little- and big-endian loads and stores on byte spans. At + the value's size
// must lie inside the span: callers read a header or row whose size they checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace colvarin {

inline uint16_t LoadLE16(std::span<const uint8_t> Bytes, size_t At = 0) {
  return static_cast<uint16_t>(Bytes[At] | (Bytes[At + 1] << 8));
}
inline uint32_t LoadLE32(std::span<const uint8_t> Bytes, size_t At = 0) {
  return static_cast<uint32_t>(Bytes[At]) | (static_cast<uint32_t>(Bytes[At + 1]) << 8) |
         (static_cast<uint32_t>(Bytes[At + 2]) << 16) | (static_cast<uint32_t>(Bytes[At + 3]) << 24);
}
inline uint16_t LoadBE16(std::span<const uint8_t> Bytes, size_t At = 0) {
  return static_cast<uint16_t>((Bytes[At] << 8) | Bytes[At + 1]);
}
inline uint32_t LoadBE32(std::span<const uint8_t> Bytes, size_t At = 0) {
  return (static_cast<uint32_t>(Bytes[At]) << 24) | (static_cast<uint32_t>(Bytes[At + 1]) << 16) |
         (static_cast<uint32_t>(Bytes[At + 2]) << 8) | static_cast<uint32_t>(Bytes[At + 3]);
}
// A load in the byte order a file announces (TIFF's "II" / "MM").
inline uint16_t Load16(std::span<const uint8_t> Bytes, size_t At, bool BigEndian) {
  return BigEndian ? LoadBE16(Bytes, At) : LoadLE16(Bytes, At);
}
inline uint32_t Load32(std::span<const uint8_t> Bytes, size_t At, bool BigEndian) {
  return BigEndian ? LoadBE32(Bytes, At) : LoadLE32(Bytes, At);
}

inline void StoreLE16(std::span<uint8_t> Bytes, size_t At, uint16_t Value) {
  Bytes[At] = static_cast<uint8_t>(Value);
  Bytes[At + 1] = static_cast<uint8_t>(Value >> 8);
}
inline void StoreLE32(std::span<uint8_t> Bytes, size_t At, uint32_t Value) {
  StoreLE16(Bytes, At, static_cast<uint16_t>(Value));
  StoreLE16(Bytes, At + 2, static_cast<uint16_t>(Value >> 16));
}
inline void StoreBE16(std::span<uint8_t> Bytes, size_t At, uint16_t Value) {
  Bytes[At] = static_cast<uint8_t>(Value >> 8);
  Bytes[At + 1] = static_cast<uint8_t>(Value);
}
inline void StoreBE32(std::span<uint8_t> Bytes, size_t At, uint32_t Value) {
  StoreBE16(Bytes, At, static_cast<uint16_t>(Value >> 16));
  StoreBE16(Bytes, At + 2, static_cast<uint16_t>(Value));
}

}  // namespace colvarin
