// The files the rendering device keeps between runs: a texture's mip levels and a shader
// program's binary, read back at the next start. What the readers promise: a file their
// writer wrote is read back as it was written; and for any other bytes in its place (a file
// cut, grown, with a byte changed, or anything at all) they take it only when it is exactly
// what their writer would write for what they give back: anything else is made anew.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/render/mip_cache.h"
#include "platform/render/program_cache.h"
#include "tests/fuzz/require.h"

namespace {
const std::string& Folder() {
  static const std::string folder = [] {
    char name[] = "/tmp/fuzz-caches-XXXXXX";
    const std::string f = mkdtemp(name);
    std::filesystem::create_directories(f + "/mip-levels");
    std::filesystem::create_directories(f + "/programs");
    return f;
  }();
  return folder;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}
void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The file as the writer left it, then changed as the input says: cut, a byte changed, grown,
// or replaced by the input itself.
std::string Changed(const std::string& written, const uint8_t* data, size_t size) {
  if (size < 3) return written;
  const size_t at = (size_t(data[1]) << 8 | data[2]) % (written.size() + 1);
  switch (data[0] % 4) {
    case 0: return written.substr(0, at);
    case 1: {
      std::string s = written;
      if (at < s.size()) s[at] = char(s[at] ^ (data[2] | 1));
      return s;
    }
    case 2: return written + std::string(reinterpret_cast<const char*>(data + 3), size - 3);
    default: return std::string(reinterpret_cast<const char*>(data + 3), size - 3);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  using namespace platform::gl;
  const int width = 1 + data[0] % 16, height = 1 + data[1] % 16;
  data += 2, size -= 2;

  // Mip levels of a small picture whose sides the first bytes choose.
  const MipLevelCache mips(Folder() + "/mip-levels", "fuzz driver");
  const std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0x5a);
  const MipLevelCache::Entry entry = mips.EntryFor(pixels.data(), width, height, 0);
  std::vector<uint8_t> levels(MipLevelBytes(width, height));
  for (size_t i = 0; i < levels.size(); ++i) levels[i] = uint8_t(i * 7 + (size ? data[i % size] : 0));
  if (!levels.empty()) {
    std::filesystem::remove(entry.path);
    REQUIRE(mips.Store(entry, levels));
    REQUIRE(mips.Find(entry) == levels);
    const std::string file = Changed(Read(entry.path), data, size);
    Write(entry.path, file);
    if (std::optional<std::vector<uint8_t>> found = mips.Find(entry)) {
      REQUIRE(found->size() == MipLevelBytes(width, height));
      REQUIRE(mips.Store(entry, *found));
      REQUIRE(Read(entry.path) == file);
    }
  }

  // A program binary.
  const ProgramBinaryCache programs(Folder() + "/programs", "fuzz driver");
  const std::string path = programs.PathFor("vertex", "fragment");
  ProgramBinary binary;
  binary.format = width * 1000u + height;
  binary.bytes.assign(data, data + std::min<size_t>(size, 512));
  if (binary.bytes.empty()) binary.bytes.push_back(1);
  std::filesystem::remove(path);
  REQUIRE(programs.Store(path, binary));
  const std::optional<ProgramBinary> stored = programs.Find(path);
  REQUIRE(stored && stored->format == binary.format && stored->bytes == binary.bytes);
  const std::string file = Changed(Read(path), data, size);
  Write(path, file);
  if (std::optional<ProgramBinary> found = programs.Find(path)) {
    REQUIRE(!found->bytes.empty());
    REQUIRE(programs.Store(path, *found));
    REQUIRE(Read(path) == file);
  }
  return 0;
}
