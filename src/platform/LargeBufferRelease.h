// How freed picture buffers go back to the system.
#pragma once

namespace colvarin {

// Pictures come and go in buffers of megabytes. By default the C library raises its
// threshold for mapping a buffer of its own whenever one such buffer is freed, so the
// next buffers of a few megabytes stay inside the heap once freed and the process's
// memory keeps them. Called once at start-up, before any picture is loaded, it keeps
// every buffer of 256 KB or more mapped apart and returned when freed.
void ReturnLargeBuffersWhenFreed();

}  // namespace colvarin
