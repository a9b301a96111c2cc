/*
 * Reads TESSARIN_DEBUG once and writes skip diagnostics to stderr only when the variable is
 * exactly "1".
 */
#include "platform/system/debug_log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
bool DebugEnabled() {
  // Computed on the first call and cached for the process, so later changes to the environment are
  // not seen.
  static const bool enabled = [] {
    const char* v = std::getenv("TESSARIN_DEBUG");
    return v != nullptr && std::strcmp(v, "1") == 0;
  }();
  return enabled;
}

void DebugSkip(std::string_view where, std::string_view what) {
  if (!DebugEnabled()) return;
  std::fprintf(stderr, "tessarin: %.*s: %.*s\n", int(where.size()), where.data(), int(what.size()),
               what.data());
}
}  // namespace platform
