// A whole file read into memory, by a UTF-8 name on every system.
#pragma once
#include <optional>
#include <string>

namespace platform {
// The file's bytes; nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);
}  // namespace platform
