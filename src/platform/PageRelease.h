// Handing memory back to the system while its buffer stays allocated.
#pragma once

#include <cstdint>
#include <span>

namespace colvarin {

// Gives the whole memory pages inside Bytes back to the system, for a buffer that
// is read once from its start and dropped afterwards: a picture's rows then stop
// counting in the process's memory as soon as they are used. The bytes of Bytes
// are undefined afterwards (zero on the released pages); the partial pages at its
// ends, which other data may share, are kept.
void ReleasePages(std::span<uint8_t> Bytes);

}  // namespace colvarin
