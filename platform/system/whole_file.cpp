/*
 * Reads files whole into strings, opening them by UTF-8 paths through u8path. ReadWholeFile takes
 * whatever the stream yields. ReadRegularFile first checks the file's kind and size, then reads at
 * most one byte past the limit. A folder, an oversized file or a failed read comes back as a
 * BoundedFile problem with no bytes.
 */
#include "platform/system/whole_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace platform {
std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return bytes.str();
}

std::string BoundedFile::Why() const {
  switch (problem) {
    case Problem::None: return "";
    case Problem::Missing: return "does not exist";
    case Problem::NotAFile: return "is not a regular file";
    case Problem::TooLarge: return "is larger than such a file can be";
    case Problem::Unreadable: return "cannot be read";
  }
  return "";
}

BoundedFile ReadRegularFile(const std::string& path, size_t limit) {
  namespace fs = std::filesystem;
  BoundedFile file;
  std::error_code error;
  const fs::path name = fs::u8path(path);
  const fs::file_status status = fs::status(name, error);
  // Either way status reports a missing path gives Missing; any other error from status is
  // Unreadable.
  if (error || !fs::exists(status)) {
    file.problem = error && error != std::errc::no_such_file_or_directory ? BoundedFile::Problem::Unreadable
                                                                           : BoundedFile::Problem::Missing;
    return file;
  }
  if (!fs::is_regular_file(status)) {
    file.problem = BoundedFile::Problem::NotAFile;
    return file;
  }
  // When the size cannot be learned, error stays set, and the read below allocates limit + 1 bytes
  // instead.
  const uintmax_t size = fs::file_size(name, error);
  if (!error && size > limit) {
    file.problem = BoundedFile::Problem::TooLarge;
    return file;
  }
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    file.problem = BoundedFile::Problem::Unreadable;
    return file;
  }
  // Read up to one byte past what it holds: a file that grew since it was looked at (beyond
  // the limit) is caught too.
  std::string bytes(size_t(error ? limit : size) + 1, '\0');
  in.read(bytes.data(), std::streamsize(bytes.size()));
  if (in.bad()) {
    file.problem = BoundedFile::Problem::Unreadable;
    return file;
  }
  // gcount is what the read really got: fewer bytes for a file that shrank, size + 1 for one that
  // grew.
  bytes.resize(size_t(in.gcount()));
  while (bytes.size() <= limit && in) {  // it grew: read on, to the limit
    char chunk[4096];
    in.read(chunk, sizeof chunk);
    bytes.append(chunk, size_t(in.gcount()));
  }
  // With a limit of 100, a file of exactly 100 bytes passes, and one that yields 101 is TooLarge.
  if (bytes.size() > limit) {
    file.problem = BoundedFile::Problem::TooLarge;
    return file;
  }
  file.bytes = std::move(bytes);
  return file;
}
}  // namespace platform
