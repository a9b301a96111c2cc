// The millisecond tick counter: monotonic, wrapping as a 32-bit value.
#pragma once
#include <cstdint>

namespace platform {
uint32_t GetTickCount();
}
