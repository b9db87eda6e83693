// The CRC-32 that guards every PNG chunk (polynomial 0xEDB88320).
#pragma once

#include <cstdint>
#include <span>

namespace colvarin {

// Continues a running CRC; start with kPngCrcStart and complement at the end (PngCrcEnd).
inline constexpr uint32_t kPngCrcStart = 0xFFFFFFFFu;
uint32_t PngCrcUpdate(uint32_t Crc, std::span<const uint8_t> Bytes);
inline uint32_t PngCrcEnd(uint32_t Crc) { return Crc ^ 0xFFFFFFFFu; }
// The CRC of one chunk: its type then its data.
uint32_t PngChunkCrc(std::span<const uint8_t> Type, std::span<const uint8_t> Data);

}  // namespace colvarin
