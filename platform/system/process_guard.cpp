#include "platform/system/process_guard.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace platform {
void KeepMemoryPrivate() {
  prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);  // no ptrace by the same user, /proc/PID/mem closed, no core
  const rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
}
}  // namespace platform
