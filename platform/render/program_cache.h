// Linked GLSL programs, kept on disk as the driver's own binaries for the next run.
//
// Compiling GLSL makes a driver build its compiler's whole library of built-in functions, and
// keep it for as long as the process lives: about 6 MB with Mesa, more than all the scene's
// pictures together. A program loaded from its binary needs none of it. The binary depends on
// the program's sources and on the driver, so it is stored under a hash of both; a driver that
// refuses a binary (another version, a damaged file) is answered by compiling as before.
//
// A file holds a header (magic, the driver's binary format, length, hash of both) and
// the binary. A file that is short, long or does not match its hash is ignored and written
// anew. Files are replaced atomically, so runs side by side are safe.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::gl {
struct ProgramBinary {
  uint32_t format = 0;  // the driver's name for the kind of binary
  std::vector<uint8_t> bytes;
};

class ProgramBinaryCache {
 public:
  // folder: where the files go (made when first needed); driver: names the driver exactly
  // (vendor, renderer, version).
  ProgramBinaryCache(std::string folder, std::string driver);

  // The file that keeps the program linked from these sources.
  std::string PathFor(const std::string& vertexSource, const std::string& fragmentSource) const;
  // The stored binary, or nothing.
  std::optional<ProgramBinary> Find(const std::string& path) const;
  // Keeps a binary; false when not written.
  bool Store(const std::string& path, const ProgramBinary& binary) const;

 private:
  std::string folder_;
  std::string driver_;
};
}  // namespace platform::gl
