// CUE sheets and the disc images they name. What the reader promises of every disc it gives:
// tracks in rising order from the disc's first sector, each with its pregap before its start before its end, one after the other
// with neither a gap nor an overlap; runs of sectors laid end to end from the disc's first
// sector to its last; no run past the end of its file; every sector readable, a short last
// one as silence.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/fuzz/require.h"
#include "platform/media/disc_reader.h"

namespace {
// The folder the sheets name their files in: a.bin holds 12 sectors, b.bin 5 and a half,
// c.bin one byte.
const std::string& Folder() {
  static const std::string folder = [] {
    char tmpl[] = "/tmp/fuzz-cue-XXXXXX";
    std::string f = mkdtemp(tmpl);
    std::ofstream(f + "/a.bin", std::ios::binary) << std::string(12 * platform::media::kCdSectorBytes, '\x11');
    std::ofstream(f + "/b.bin", std::ios::binary) << std::string(11 * platform::media::kCdSectorBytes / 2, '\x22');
    std::ofstream(f + "/c.bin", std::ios::binary) << "\x33";
    return f;
  }();
  return folder;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform::media;
  const std::string sheet(reinterpret_cast<const char*>(data), size);
  const std::optional<CueDisc> disc = ParseCueSheet(sheet, Folder());
  if (!disc) return 0;
  REQUIRE(!disc->tracks.empty() && !disc->spans.empty());
  for (size_t i = 0; i < disc->tracks.size(); ++i) {
    const DiscTrack& t = disc->tracks[i];
    REQUIRE(t.number >= 1 && t.number <= 99);
    REQUIRE(t.pregap <= t.start && t.start <= t.last);
    REQUIRE(i == 0 ? t.pregap == 0 : t.pregap == disc->tracks[i - 1].last + 1 && t.number > disc->tracks[i - 1].number);
  }
  int lsn = 0;
  for (const CueSpan& span : disc->spans) {
    REQUIRE(span.lsn == lsn && span.count > 0);
    if (!span.file.empty()) {
      const int64_t fileSize = int64_t(std::filesystem::file_size(span.file));
      REQUIRE(span.offset >= 0 && span.offset + int64_t(span.count - 1) * span.sectorBytes < fileSize);
    }
    lsn += span.count;
  }
  REQUIRE(disc->tracks.back().last == lsn - 1);

  // The same sheet read from a file, its sectors read through the reader as the player does.
  const std::string file = Folder() + "/disc.cue";
  std::ofstream(file, std::ios::binary | std::ios::trunc) << sheet;
  std::unique_ptr<DiscReader> reader = OpenDiscReader(file);
  const std::vector<DiscTrack> toc = reader->ReadToc();
  REQUIRE(toc.size() == disc->tracks.size());
  std::vector<uint8_t> sectors(size_t(kCdSectorBytes) * 15);
  for (int at = 0; at < lsn && at < 2000; at += 15)
    REQUIRE(reader->ReadAudio(at, std::min(15, lsn - at), sectors.data()));
  return 0;
}
