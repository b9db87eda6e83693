// The five PNG row filters, undone in place.
#pragma once

#include <cstdint>
#include <span>

namespace colvarin {

// Row and Prior are one row's bytes without the filter byte; Prior is all zero for
// a pass's first row. Bpp is the filter's byte distance, the bytes of one whole pixel: 1, 2, 3, 4, 6 or 8.
// Filter 0 and unknown filter types leave the row as it is.
void PngUnfilterRow(uint8_t Filter, std::span<uint8_t> Row, std::span<const uint8_t> Prior, int Bpp);

// Undoes the filter of one row of 8-bit RGB pixels into Bgr with red and blue swapped.
// Every filter works on each channel apart, so the order can change on the way, and
// PriorBgr is the row above as already written (all zero for the first row). Filtered
// is the row as inflated: its filter type, then three bytes per pixel. PriorBgr and
// Bgr hold at least the row's pixel bytes.
void PngUnfilterRgbToBgr(std::span<const uint8_t> Filtered, std::span<const uint8_t> PriorBgr, std::span<uint8_t> Bgr);

}  // namespace colvarin
