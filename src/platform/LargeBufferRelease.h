// How freed picture buffers go back to the system.
#pragma once

namespace colvarin {

// Pictures come and go in buffers of megabytes. By default the C library raises its
// threshold for mapping a buffer of its own whenever one such buffer is freed, so the
// next buffers of a few megabytes stay inside the heap once freed and the process's
// memory keeps them. Called once at start-up, before any picture is loaded, it keeps
// every buffer of 256 KB or more mapped apart and returned when freed.
void ReturnLargeBuffersWhenFreed();

// For a run of many pictures of similar sizes: freed buffers of up to 32 MB stay
// with the process and serve the next picture, which then costs no page faults.
// Threads converting side by side would otherwise queue on the system's lock of
// the address space at every buffer mapped, touched and unmapped. The process
// keeps its largest working set until it ends.
void KeepLargeBuffersForReuse();

}  // namespace colvarin
