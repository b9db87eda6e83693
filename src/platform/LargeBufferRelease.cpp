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

}  // namespace colvarin
