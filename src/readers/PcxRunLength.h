// PCX run-length coding: a code byte above 0xC0 repeats the next byte (code & 0x3F) times.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace colvarin {

// Decodes rows one after another from the compressed data. A run that goes past a
// row's end is cut there; once the data is used up, rows are filled with zeros.
class TPCXRowDecoder {
public:
  explicit TPCXRowDecoder(std::span<const uint8_t> Data) : Data_(Data) {}
  void DecodeRow(std::span<uint8_t> Row);
  size_t Position() const { return Pos_; }

private:
  std::span<const uint8_t> Data_;
  size_t Pos_ = 0;
};

// Appends one row, coded by itself: runs never cross rows.
void PCXEncodeRow(std::span<const uint8_t> Row, std::vector<uint8_t>& Out);

}  // namespace colvarin
