#include "platform/PageRelease.h"

#if defined(__unix__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace colvarin {

void ReleasePages(std::span<uint8_t> Bytes) {
#if defined(__unix__) && defined(MADV_DONTNEED)
  const long size = sysconf(_SC_PAGESIZE);
  if (Bytes.empty() || size <= 0) return;
  const auto page = static_cast<uintptr_t>(size);
  const auto start = reinterpret_cast<uintptr_t>(Bytes.data());
  const uintptr_t first = (start + page - 1) / page * page;
  const uintptr_t last = (start + Bytes.size()) / page * page;
  // Advice only: a refusal leaves the pages as they were, which is no fault.
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
#else
  (void)Bytes;
#endif
}

}  // namespace colvarin
