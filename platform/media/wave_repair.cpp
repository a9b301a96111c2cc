#include "platform/media/wave_repair.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace platform::media {
namespace {
uint32_t Le32(const char* p) {
  return uint32_t(uint8_t(p[0])) | uint32_t(uint8_t(p[1])) << 8 | uint32_t(uint8_t(p[2])) << 16 |
         uint32_t(uint8_t(p[3])) << 24;
}
void PutLe32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char(v >> (8 * i));
}
constexpr size_t kLargestHeader = 1 << 20;  // chunks before the samples (tags, cue points)
}  // namespace

std::optional<WaveRepair> WaveRepairOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return WaveRepairOf(in);
}

std::optional<WaveRepair> WaveRepairOf(std::istream& in) {
  in.seekg(0, std::ios::end);
  const int64_t fileSize = int64_t(in.tellg());
  in.seekg(0);
  if (fileSize < 0 || !in) return std::nullopt;
  std::string header(12, '\0');
  if (!in.read(header.data(), 12) || header.compare(0, 4, "RIFF") != 0 || header.compare(8, 4, "WAVE") != 0)
    return std::nullopt;
  uint32_t blockAlign = 0;
  // Chunk after chunk, to the samples.
  while (header.size() < kLargestHeader) {
    char chunk[8];
    if (!in.read(chunk, 8)) return std::nullopt;
    const uint32_t size = Le32(chunk + 4);
    const size_t at = header.size();
    header.append(chunk, 8);
    if (std::memcmp(chunk, "data", 4) == 0) {
      const int64_t dataOffset = int64_t(header.size());
      const int64_t present = std::min<int64_t>(size, fileSize - dataOffset);
      // Whole frames, an even number of bytes: the wave parser fails on an odd size even
      // with its padding byte in place. Every sample present is kept: a frame cut short is
      // made whole with silence (less than one unit of it).
      const int64_t unit = blockAlign == 0 ? 2 : blockAlign % 2 ? 2 * int64_t(blockAlign) : blockAlign;
      const int64_t whole = std::max<int64_t>(present, 0) + unit - 1 - (std::max<int64_t>(present, 0) + unit - 1) % unit;
      // Bytes after the samples (and their pad byte) too few to be a chunk: the wave parser
      // fails looking for one there, so the stream ends with the samples.
      const int64_t after = fileSize - dataOffset - int64_t(size) - int64_t(size & 1);
      const bool strayBytesAfter = after > 0 && after < 8;
      if (whole == int64_t(size) && !strayBytesAfter) return std::nullopt;  // nothing to mend
      PutLe32(header, at + 4, uint32_t(whole));
      PutLe32(header, 4, uint32_t(header.size() - 8 + size_t(whole)));
      return WaveRepair{header, dataOffset, whole};
    }
    if (size > kLargestHeader) return std::nullopt;
    std::string body(size + (size & 1), '\0');
    if (!in.read(body.data(), std::streamsize(body.size()))) return std::nullopt;
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 14) blockAlign = uint8_t(body[12]) | uint32_t(uint8_t(body[13])) << 8;
    header += body;
  }
  return std::nullopt;
}
}  // namespace platform::media
