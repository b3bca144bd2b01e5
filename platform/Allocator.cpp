#include "platform/Allocator.h"

#include <malloc.h>

void releaseLargeBlocksWhenFreed() {
  // A fixed threshold also switches off the allocator's own adjustment of it.
  constexpr int kMappedFrom = 256 * 1024;
  mallopt(M_MMAP_THRESHOLD, kMappedFrom);
}
