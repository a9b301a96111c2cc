// Wave files as sound tools write them, mended for the decoder: a data chunk whose size is
// odd or not a whole number of sample frames (8- or 24-bit mono with an odd sample count,
// a stray byte after the samples), or larger than the file. Players ignore the odd bytes;
// GStreamer's wave parser instead looks for a chunk after the padding byte, finds the end of
// the file and plays nothing. Such a file is read through a corrected header, its samples
// cut to an even number of whole frames.
#pragma once
#include <cstdint>
#include <istream>
#include <optional>
#include <string>

namespace platform::media {

struct WaveRepair {
  std::string header;      // the file's bytes up to its samples, the sizes corrected
  int64_t dataOffset = 0;  // where the samples begin in the file
  int64_t dataBytes = 0;   // how many of them are read: whole frames only, the last made whole
                           // with silence where the file ends inside it
  int64_t Size() const { return int64_t(header.size()) + dataBytes; }
};

// The repair a wave file needs; nothing for a file that needs none or is no wave file.
std::optional<WaveRepair> WaveRepairOf(const std::string& path);
// The same for the file's bytes in a stream that can seek.
std::optional<WaveRepair> WaveRepairOf(std::istream& file);
}  // namespace platform::media
