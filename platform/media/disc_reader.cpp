#include "platform/media/disc_reader.h"

#include <cdio/cdio.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "platform/system/debug_log.h"
#include "platform/system/whole_file.h"

namespace platform::media {
namespace {
std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The last address a disc can have, 99:59:74: no time of a sheet and no sector of an image
// lies beyond it.
constexpr int kLastDiscSector = (99 * 60 + 59) * kCdSectorsPerSecond + 74;

// "mm:ss:ff" in sectors; nothing for a time no disc has.
std::optional<int> ParseMsf(const std::string& text) {
  int parts[3] = {0, 0, 0};
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (int i = 0; i < 3; ++i) {
    if (i > 0 && (at == end || *at++ != ':')) return std::nullopt;
    const std::from_chars_result r = std::from_chars(at, end, parts[i]);
    if (r.ec != std::errc() || r.ptr - at > 3) return std::nullopt;
    at = r.ptr;
  }
  const auto [m, s, f] = parts;
  if (at != end || m < 0 || m > 99 || s < 0 || s > 59 || f < 0 || f > 74) return std::nullopt;
  return (m * 60 + s) * kCdSectorsPerSecond + f;
}

std::optional<int> SectorBytesOf(const std::string& trackType) {
  static const std::map<std::string, int> sizes = {
      {"AUDIO", 2352},      {"MODE1/2048", 2048}, {"MODE1/2352", 2352}, {"MODE2/2336", 2336},
      {"MODE2/2352", 2352}, {"CDG", 2448},        {"CDI/2336", 2336},   {"CDI/2352", 2352}};
  auto it = sizes.find(Upper(trackType));
  if (it == sizes.end()) return std::nullopt;
  return it->second;
}

// The words of a sheet line; a double-quoted part is one word.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  in >> std::ws;
  while (in.peek() != EOF) {
    std::string word;
    if (in.peek() == '"') {
      in.get();
      std::getline(in, word, '"');
    } else {
      in >> word;
    }
    words.push_back(word);
    in >> std::ws;
  }
  return words;
}

constexpr size_t kLargestCueSheet = 1 << 20;

class CueImage : public DiscReader {
 public:
  explicit CueImage(std::string sheet) : sheet_(std::move(sheet)) {}

  std::vector<DiscTrack> ReadToc() override {
    // A sheet is a few kB of text: a larger file, or one that is no regular file, is no disc.
    const platform::BoundedFile sheet = platform::ReadRegularFile(sheet_, kLargestCueSheet);
    if (!sheet.bytes) {
      platform::DebugSkip("music", sheet_ + " " + sheet.Why() + "; no disc");
      return {};
    }
    std::optional<CueDisc> disc = ParseCueSheet(*sheet.bytes, std::filesystem::path(sheet_).parent_path().string());
    disc_ = disc.value_or(CueDisc{});
    return disc_.tracks;
  }

  bool ReadAudio(int lsn, int count, uint8_t* out) override {
    for (int i = 0; i < count; ++i)
      if (!ReadSector(lsn + i, out + size_t(i) * kCdSectorBytes)) return false;
    return true;
  }

 private:
  bool ReadSector(int lsn, uint8_t* out) {
    std::memset(out, 0, kCdSectorBytes);
    auto span = std::find_if(disc_.spans.begin(), disc_.spans.end(),
                             [&](const CueSpan& r) { return lsn >= r.lsn && lsn < r.lsn + r.count; });
    if (span == disc_.spans.end() || span->file.empty()) return true;  // silence the image does not hold
    // The first 2352 bytes of a sector are its sound (a CD+G sector's subcode follows them).
    if (!ReadAt(span->file, span->offset + int64_t(lsn - span->lsn) * span->sectorBytes, out)) return false;
    if (span->bigEndian)
      for (int i = 0; i + 1 < kCdSectorBytes; i += 2) std::swap(out[i], out[i + 1]);
    return true;
  }

  bool ReadAt(const std::string& path, int64_t offset, uint8_t* out) {
    if (path != openPath_) {
      open_.close();
      open_.clear();
      open_.open(path, std::ios::binary);
      openPath_ = path;
    }
    // A read that ran into the end of the file (a short last sector) leaves the stream failed:
    // only a file that could not be opened fails the next read.
    if (!open_.is_open()) return false;
    open_.clear();
    open_.seekg(offset);
    open_.read(reinterpret_cast<char*>(out), kCdSectorBytes);
    return open_.gcount() > 0;  // a short last sector ends in silence
  }

  std::string sheet_;
  CueDisc disc_;
  std::ifstream open_;
  std::string openPath_;
};

class CdioDisc : public DiscReader {
 public:
  explicit CdioDisc(std::string device) : device_(std::move(device)) {}
  ~CdioDisc() override { Close(); }

  std::vector<DiscTrack> ReadToc() override {
    Close();
    cdio_ = cdio_open(device_.c_str(), DRIVER_UNKNOWN);
    if (cdio_ == nullptr) return {};
    std::vector<DiscTrack> toc;
    track_t first = cdio_get_first_track_num(cdio_);
    track_t count = cdio_get_num_tracks(cdio_);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK) return {};
    for (track_t t = first; t < first + count; ++t) {
      DiscTrack track;
      track.number = int(t);
      track.start = int(cdio_get_track_lsn(cdio_, t));
      const lsn_t pregap = cdio_get_track_pregap_lsn(cdio_, t);
      track.pregap = pregap != CDIO_INVALID_LSN && int(pregap) <= track.start ? int(pregap) : track.start;
      track.last = int(cdio_get_track_last_lsn(cdio_, t));
      track.audio = cdio_get_track_format(cdio_, t) == TRACK_FORMAT_AUDIO;
      if (!toc.empty()) toc.back().last = std::min(toc.back().last, track.pregap - 1);  // its pregap is its own
      toc.push_back(track);
    }
    return toc;
  }

  bool ReadAudio(int lsn, int count, uint8_t* out) override {
    return cdio_ && cdio_read_audio_sectors(cdio_, out, lsn, uint32_t(count)) == DRIVER_OP_SUCCESS;
  }

 private:
  void Close() {
    if (cdio_) cdio_destroy(cdio_);
    cdio_ = nullptr;
  }
  std::string device_;
  CdIo_t* cdio_ = nullptr;
};
}  // namespace

namespace {
struct SheetFile {
  std::string path;
  bool bigEndian = false;
  int64_t size = 0;
};

struct SheetTrack {
  int number = 0;
  int sectorBytes = kCdSectorBytes;
  bool audio = true;
  int pregapSilence = 0;  // PREGAP: silence the image does not hold, before index 1
  int postgapSilence = 0;
  bool hasIndex1 = false;
};

// An INDEX line: the track it belongs to, and the place in the file it stands under.
struct SheetIndex {
  size_t track = 0;
  int number = 0;
  size_t file = 0;
  int sector = 0;  // sectors from the start of that file
};

bool StartsWithByteOrderMark(const std::string& s) {
  return s.size() >= 3 && s.compare(0, 3, "\xEF\xBB\xBF") == 0;
}
}  // namespace

std::optional<CueDisc> ParseCueSheet(const std::string& text, const std::string& folder) {
  std::vector<SheetFile> files;
  std::vector<SheetTrack> tracks;
  std::vector<SheetIndex> indexes;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (StartsWithByteOrderMark(line)) line.erase(0, 3);  // sheets saved by Windows editors
    std::vector<std::string> w = Words(line);
    if (w.empty()) continue;
    const std::string key = Upper(w[0]);
    if (key == "FILE" && w.size() >= 3) {
      const std::string type = Upper(w.back());
      if (type != "BINARY" && type != "MOTOROLA") {
        platform::DebugSkip("music", "a disc image file of type " + type + " cannot be read");
        return std::nullopt;
      }
      std::filesystem::path path(w[1]);
      if (path.is_relative()) path = std::filesystem::path(folder) / path;
      std::error_code error;
      int64_t size = int64_t(std::filesystem::file_size(path, error));
      if (error) return std::nullopt;  // a missing file: no disc
      files.push_back({path.string(), type == "MOTOROLA", size});
    } else if (key == "TRACK" && w.size() >= 3 && !files.empty()) {
      std::optional<int> bytes = SectorBytesOf(w[2]);
      int number = std::atoi(w[1].c_str());
      // Tracks are numbered in rising order, as on a disc: a number is never used twice.
      if (!bytes || number < 1 || number > 99 || (!tracks.empty() && number <= tracks.back().number)) return std::nullopt;
      const std::string type = Upper(w[2]);
      tracks.push_back({number, *bytes, type == "AUDIO" || type == "CDG"});  // CD+G: sound plus subcode
    } else if (key == "INDEX" && w.size() >= 3 && !tracks.empty()) {
      std::optional<int> at = ParseMsf(w[2]);
      const int number = std::atoi(w[1].c_str());
      if (!at || number < 0 || number > 99) return std::nullopt;
      // Each index stands in the file it is written under, which need not be its track's
      // first file (gaps appended to the previous file).
      if (!indexes.empty() && indexes.back().file == files.size() - 1 && *at < indexes.back().sector) return std::nullopt;
      // A track's indexes rise from 00 (its pregap, if any) or 01 (its start).
      const bool trackHasIndexes = !indexes.empty() && indexes.back().track == tracks.size() - 1;
      if (trackHasIndexes ? number <= indexes.back().number : number > 1) return std::nullopt;
      indexes.push_back({tracks.size() - 1, number, files.size() - 1, *at});
      if (number == 1) tracks.back().hasIndex1 = true;
    } else if ((key == "PREGAP" || key == "POSTGAP") && w.size() >= 2 && !tracks.empty()) {
      std::optional<int> gap = ParseMsf(w[1]);
      if (!gap) return std::nullopt;
      (key == "PREGAP" ? tracks.back().pregapSilence : tracks.back().postgapSilence) = *gap;
    }
  }
  if (tracks.empty() || indexes.empty()) return std::nullopt;
  for (const SheetTrack& t : tracks)
    if (!t.hasIndex1) return std::nullopt;

  // The disc: every file's sectors in order, each run taking the sector size of the track
  // it belongs to, with the sheet's silences between them.
  CueDisc disc;
  std::vector<std::optional<int>> pregapAt(tracks.size()), startAt(tracks.size());
  int lsn = 0;
  size_t owner = 0;  // the track the sectors being laid out belong to
  auto addSilence = [&](int count) {
    if (count > 0) disc.spans.push_back({lsn, count, "", 0, kCdSectorBytes, false});
    lsn += count;
  };
  auto enterTrack = [&](size_t track) {
    // A track's first index: the one before it has ended, its postgap with it.
    if (track != owner) addSilence(tracks[owner].postgapSilence);
    owner = track;
  };
  size_t next = 0;  // the next index to place
  for (size_t f = 0; f < files.size(); ++f) {
    int64_t offset = 0;
    int sector = 0;
    // The file's sectors up to the next index, or its end; false when the index lies past
    // the file's end (a sheet for another image, or a time that is no time of this one).
    auto layOut = [&](int count) {
      if (count <= 0) return true;
      const SheetTrack& t = tracks[owner];
      if (offset + int64_t(count - 1) * t.sectorBytes >= files[f].size || lsn + count > kLastDiscSector + 1) return false;
      disc.spans.push_back({lsn, count, files[f].path, offset, t.sectorBytes, files[f].bigEndian});
      offset += int64_t(count) * t.sectorBytes;
      sector += count;
      lsn += count;
      return true;
    };
    // Sectors before the file's first index belong to the track that runs on into it, or, at
    // the start of the disc, to the first track's pregap: the first file starts a track.
    if (f == 0 && (next >= indexes.size() || indexes[next].file != 0)) return std::nullopt;
    if (next < indexes.size() && indexes[next].file == f && f == 0 && indexes[next].sector > 0) {
      owner = indexes[next].track;
      pregapAt[owner] = lsn;
    }
    for (; next < indexes.size() && indexes[next].file == f; ++next) {
      const SheetIndex& at = indexes[next];
      if (!layOut(at.sector - sector)) return std::nullopt;
      enterTrack(at.track);
      if (at.number == 0 && !pregapAt[at.track]) pregapAt[at.track] = lsn;
      if (at.number == 1) {
        if (!pregapAt[at.track]) pregapAt[at.track] = lsn;
        addSilence(tracks[at.track].pregapSilence);
        startAt[at.track] = lsn;
      }
    }
    const int64_t left = files[f].size - offset;
    const int bytes = tracks[owner].sectorBytes;
    // A short last sector ends in silence.
    if (left > 0 && !layOut(int(std::min<int64_t>((left + bytes - 1) / bytes, kLastDiscSector + 1)))) return std::nullopt;
  }
  addSilence(tracks[owner].postgapSilence);
  if (lsn > kLastDiscSector + 1) return std::nullopt;  // longer than any disc

  for (size_t k = 0; k < tracks.size(); ++k) {
    DiscTrack t;
    t.number = tracks[k].number;
    t.audio = tracks[k].audio;
    t.start = *startAt[k];
    t.pregap = std::min(pregapAt[k].value_or(t.start), t.start);
    t.last = lsn - 1;
    if (!disc.tracks.empty()) disc.tracks.back().last = t.pregap - 1;
    if (!disc.tracks.empty() && disc.tracks.back().last < disc.tracks.back().start) return std::nullopt;
    disc.tracks.push_back(t);
  }
  if (disc.tracks.back().last < disc.tracks.back().start) return std::nullopt;
  return disc;
}

std::unique_ptr<DiscReader> OpenDiscReader(const std::string& deviceOrImage) {
  std::string lower = deviceOrImage;
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".cue") == 0)
    return std::make_unique<CueImage>(deviceOrImage);
  return std::make_unique<CdioDisc>(deviceOrImage);
}
}  // namespace platform::media
