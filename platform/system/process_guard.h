// For the processes that see a password (the lock and its authentication process): no core
// file, no other process of the user reading their memory through ptrace or /proc.
#pragma once

namespace platform {
void KeepMemoryPrivate();
}  // namespace platform
