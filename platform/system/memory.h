// How the C library's allocator holds on to freed memory.
#pragma once

namespace platform {
// Every thread allocates from the one heap. By default each thread that allocates gets an
// arena of its own, which keeps what that thread freed: the start's short-lived picture
// workers and the rasteriser's threads each left megabytes behind for the whole run.
// Call before any other thread starts.
void ShareOneHeap();
// Gives the pages that freed memory left in the heap back to the system: after a large one-off
// release, which the allocator would otherwise keep for allocations that never come.
void ReturnFreedMemory();
}  // namespace platform
