// Diagnostic lines for failures the program skips silently by design.
// Silent unless TESSARIN_DEBUG=1, then one line per skipped failure on stderr.
#pragma once
#include <string_view>

namespace platform {
bool DebugEnabled();
void DebugSkip(std::string_view where, std::string_view what);
}  // namespace platform
