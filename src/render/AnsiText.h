// Eight-bit strings of metafile text records, in the Western Windows code page
// that files without a Unicode record use.
#pragma once

#include <QString>

#include <cstdint>
#include <span>

namespace colvarin {

// Stops at the first NUL, as the drawing calls that made the record did.
QString DecodeAnsi(std::span<const uint8_t> Bytes);

}  // namespace colvarin
