// A temporary folder removed at the end of a test.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <sstream>
#include <string>

namespace testsupport {
class TempDir {
 public:
  TempDir() {
    // A new folder of a random name (mkdtemp's way, on every system).
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::filesystem::path candidate = base / ("tessarin-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate)) {  // throws when the base is unusable
        path_ = candidate.string();
        return;
      }
    }
    throw std::runtime_error("no temporary folder can be made");
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Paths are UTF-8 on every system (Windows' narrow calls would take them in its ANSI code page).
inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(std::filesystem::u8path(path), std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
}  // namespace testsupport
