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
}  // namespace platform
