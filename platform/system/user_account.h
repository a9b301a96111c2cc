// The account of the user who runs the program.
#pragma once
#include <optional>
#include <string>

namespace platform {
// The name of the user who runs the program; nothing when the account has no entry.
std::optional<std::string> LockingUserName();
}  // namespace platform
