// A disc's table of contents and its audio sectors, from a drive or a disc image.
//
// Provided: a drive or image that libcdio opens (its table of contents, audio sectors read
// as raw CD audio), and CUE sheets read by our own parser with their BIN files: one for the
// whole disc, one per track with each gap at the head of its track's file, or with each gap
// at the end of the previous file (every index belongs to the file it stands under);
// PREGAP and POSTGAP are silence of their length; CD+G tracks give their audio part; a
// byte-order mark is passed over. Track numbers and sector positions are the disc's own;
// data tracks are listed and marked. A track's pregap (index 0) belongs to it, as a drive
// reports it: the track before ends where the pregap begins.
// Not provided: CD-Text, subchannels, error correction of scratched discs, WAVE or MP3
// files named by a sheet.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::media {

constexpr int kCdSectorBytes = 2352;  // 588 stereo frames of 16-bit samples
constexpr int kCdSectorsPerSecond = 75;

struct DiscTrack {
  int number = 0;
  int pregap = 0;  // first sector of its pregap (index 0); start when it has none
  int start = 0;   // first sector of index 1 (logical sector number, the disc's own)
  int last = 0;    // last sector, before the next track's pregap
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

// The disc a CUE sheet describes: its tracks, and where each run of its sectors comes from.
struct CueSpan {
  int lsn = 0;             // first sector of the run
  int count = 0;
  std::string file;        // absolute path; empty for silence the image does not hold
  int64_t offset = 0;      // byte offset of the run's first sector in the file
  int sectorBytes = kCdSectorBytes;
  bool bigEndian = false;  // "MOTOROLA" files hold their samples byte-swapped
};
struct CueDisc {
  std::vector<DiscTrack> tracks;
  std::vector<CueSpan> spans;  // in disc order, end to end
};
// Parses a sheet; the folder resolves relative file names; a file's size decides how long
// the last track in it is. Nothing when the sheet describes no readable track.
std::optional<CueDisc> ParseCueSheet(const std::string& text, const std::string& folder);
}  // namespace platform::media
