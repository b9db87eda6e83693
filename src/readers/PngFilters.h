// The five PNG row filters, undone in place.
#pragma once

#include <cstdint>
#include <span>

namespace colvarin {

// Row and Prior are one row's bytes without the filter byte; Prior is all zero for
// a pass's first row. Bpp is the filter's byte distance (bytes of one whole pixel, at least 1).
// Filter 0 and unknown filter types leave the row as it is.
void PngUnfilterRow(uint8_t Filter, std::span<uint8_t> Row, std::span<const uint8_t> Prior, int Bpp);

}  // namespace colvarin
