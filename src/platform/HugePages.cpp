#include "platform/HugePages.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace colvarin {

void AdviseHugePages(std::span<uint8_t> Bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  const auto start = reinterpret_cast<uintptr_t>(Bytes.data());
  const uintptr_t first = (start + kHugePage - 1) / kHugePage * kHugePage;
  const uintptr_t last = (start + Bytes.size()) / kHugePage * kHugePage;
  // A refusal (no huge pages here) leaves the pages as they were, which is no fault.
  if (!Bytes.empty() && last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)Bytes;
#endif
}

}  // namespace colvarin
