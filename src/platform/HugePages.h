// Backing large buffers with the system's huge pages.
#pragma once

#include <cstdint>
#include <span>

namespace colvarin {

// Asks the system to back the whole huge pages (2 MB) inside Bytes with huge pages,
// for a buffer not written yet: a picture of tens of megabytes is then filled at the
// cost of a few dozen page faults instead of thousands. Advice only: a smaller
// buffer, or a system without huge pages, is left as it is.
void AdviseHugePages(std::span<uint8_t> Bytes);

}  // namespace colvarin
