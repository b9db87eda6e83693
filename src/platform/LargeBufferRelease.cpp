#include "platform/LargeBufferRelease.h"

#include <cstdlib>  // defines __GLIBC__ on the C library that has mallopt

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace colvarin {

void ReturnLargeBuffersWhenFreed() {
#if defined(__GLIBC__)
  // Setting the threshold also turns its automatic raising off.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

void KeepLargeBuffersForReuse() {
#if defined(__GLIBC__)
  // 32 MB is the largest threshold the C library takes.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
#endif
}

}  // namespace colvarin
