/*
 * Sets glibc's allocator to one arena and trims freed heap pages.
 */
#include "platform/system/memory.h"

#include <malloc.h>

namespace platform {
void ShareOneHeap() {
  mallopt(M_ARENA_MAX, 1);
}

void ReturnFreedMemory() {
  malloc_trim(0);
}
}  // namespace platform
