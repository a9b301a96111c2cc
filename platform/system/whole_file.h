// A whole file read into memory, by a UTF-8 name on every system.
#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace platform {
// The file's bytes; nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// A file the program reads whole, where only a regular file of a sane size is ever wanted:
// a folder, device or pipe in its place, or a file larger than the limit, is not read (a link
// to /dev/zero would otherwise fill the memory, a pipe keep the run waiting).
struct BoundedFile {
  enum class Problem { None, Missing, NotAFile, TooLarge, Unreadable };
  std::optional<std::string> bytes;
  Problem problem = Problem::None;
  // Why it was not read, for a debug line ("is not a regular file" ...); empty when it was.
  std::string Why() const;
};
BoundedFile ReadRegularFile(const std::string& path, size_t limit);
}  // namespace platform
