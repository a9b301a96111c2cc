// The wave-file repair. What it promises: a repaired file needs no second repair; its header
// says what follows it; the samples it keeps lie inside the file, whole frames of an even
// number of bytes.
#include <cstdint>
#include <sstream>
#include <string>

#include "tests/fuzz/require.h"
#include "platform/media/wave_repair.h"

namespace {
uint32_t Le32(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
         uint32_t(uint8_t(s[at + 3])) << 24;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using platform::media::WaveRepair;
  const std::string file(reinterpret_cast<const char*>(data), size);
  std::istringstream in(file);
  const std::optional<WaveRepair> repair = platform::media::WaveRepairOf(in);
  if (!repair) return 0;
  const WaveRepair& r = *repair;
  REQUIRE(r.dataOffset == int64_t(r.header.size()) && r.dataBytes >= 0 && r.dataBytes % 2 == 0);
  REQUIRE(r.dataOffset + r.dataBytes <= int64_t(file.size()));
  REQUIRE(r.header.compare(0, 4, "RIFF") == 0 && r.header.compare(r.header.size() - 8, 4, "data") == 0);
  REQUIRE(Le32(r.header, r.header.size() - 4) == uint32_t(r.dataBytes));
  REQUIRE(Le32(r.header, 4) == uint32_t(r.Size() - 8));
  const std::string repaired = r.header + file.substr(size_t(r.dataOffset), size_t(r.dataBytes));
  std::istringstream again(repaired);
  REQUIRE(!platform::media::WaveRepairOf(again));
  return 0;
}
