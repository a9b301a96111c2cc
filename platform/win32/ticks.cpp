/*
 * Passes the system's millisecond tick count through to platform code unchanged.
 */
#include "platform/system/ticks.h"
#include "platform/win32/windows_api.h"

namespace platform {
uint32_t GetTickCount() {
  return ::GetTickCount();
}
}  // namespace platform
