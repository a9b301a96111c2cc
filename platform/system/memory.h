// How the C library's allocator holds on to freed memory.
#pragma once

namespace platform {
// Every thread allocates from the one heap. By default each thread that allocates gets an
// arena of its own, which keeps what that thread freed: the start's short-lived picture
// workers and the rasteriser's threads each left megabytes behind for the whole run.
// Call before any other thread starts.
void ShareOneHeap();
}  // namespace platform
