// A disc's table of contents and its audio sectors, from a drive or a disc image.
//
// Provided: a drive or image that libcdio opens (its table of contents, audio sectors read
// as raw CD audio), and CUE sheets read by our own parser with their BIN files, one for the
// whole disc or one per track (libcdio takes only a single BIN named like the sheet).
// Track numbers and sector positions are the disc's own; data tracks are listed and marked.
// Not provided: CD-Text, subchannels, error correction of scratched discs, WAVE or MP3
// files named by a sheet.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::media {

constexpr int kCdSectorBytes = 2352;  // 588 stereo frames of 16-bit samples
constexpr int kCdSectorsPerSecond = 75;

struct DiscTrack {
  int number = 0;
  int start = 0;  // first sector (logical sector number, the disc's own)
  int last = 0;   // last sector
  bool audio = true;
};

class DiscReader {
 public:
  virtual ~DiscReader() = default;
  // The table of contents, read afresh (a disc may have been changed); empty without a disc.
  virtual std::vector<DiscTrack> ReadToc() = 0;
  // Reads count audio sectors from sector lsn as 16-bit little-endian stereo samples;
  // false when they cannot be read.
  virtual bool ReadAudio(int lsn, int count, uint8_t* out) = 0;
};

// The reader for a drive or image: a ".cue" sheet is read by our parser, anything else
// (a device, another image format) by libcdio.
std::unique_ptr<DiscReader> OpenDiscReader(const std::string& deviceOrImage);

// The tracks a CUE sheet describes, with each track's place in its file; exposed for tests.
struct CueTrack {
  DiscTrack disc;
  std::string file;       // absolute path of the file holding the track
  int64_t fileOffset = 0; // byte offset of the track's first sector in that file
  int sectorBytes = kCdSectorBytes;
  bool bigEndian = false; // "MOTOROLA" files hold their samples byte-swapped
};
// Parses a sheet; the folder resolves relative file names; a file's size decides how long
// the last track in it is. Empty when the sheet describes no readable track.
std::vector<CueTrack> ParseCueSheet(const std::string& text, const std::string& folder);
}  // namespace platform::media
