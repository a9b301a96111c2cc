#include "platform/media/disc_reader.h"

#include <cdio/cdio.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "platform/system/debug_log.h"

namespace platform::media {
namespace {
std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// "mm:ss:ff" in sectors.
std::optional<int> ParseMsf(const std::string& text) {
  int m = 0, s = 0, f = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%d:%d:%d%c", &m, &s, &f, &tail) != 3) return std::nullopt;
  if (m < 0 || s < 0 || s > 59 || f < 0 || f > 74) return std::nullopt;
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

struct SheetFile {
  std::string path;
  bool bigEndian = false;
  int64_t size = 0;
};

struct SheetTrack {
  int number = 0;
  size_t file = 0;
  int sectorBytes = kCdSectorBytes;
  bool audio = true;
  int index01 = -1;   // sectors from the start of the file
  int pregap = 0;     // silence the file does not hold, before index 1
  int postgap = 0;
};

class CueDisc : public DiscReader {
 public:
  explicit CueDisc(std::string sheet) : sheet_(std::move(sheet)) {}

  std::vector<DiscTrack> ReadToc() override {
    std::ifstream in(sheet_, std::ios::binary);
    if (!in) return {};
    std::stringstream text;
    text << in.rdbuf();
    tracks_ = ParseCueSheet(text.str(), std::filesystem::path(sheet_).parent_path().string());
    std::vector<DiscTrack> toc;
    for (const CueTrack& t : tracks_) toc.push_back(t.disc);
    return toc;
  }

  bool ReadAudio(int lsn, int count, uint8_t* out) override {
    for (int i = 0; i < count; ++i)
      if (!ReadSector(lsn + i, out + size_t(i) * kCdSectorBytes)) return false;
    return true;
  }

 private:
  bool ReadSector(int lsn, uint8_t* out) {
    std::memset(out, 0, kCdSectorBytes);
    auto track = std::find_if(tracks_.begin(), tracks_.end(),
                              [&](const CueTrack& t) { return lsn >= t.disc.start && lsn <= t.disc.last; });
    if (track == tracks_.end()) return true;  // a gap the image does not hold: silence
    // A sector past the end of its track's file lies before the next track's start in the
    // next file (a pregap kept at the head of a per-track file).
    int64_t offset = track->fileOffset + int64_t(lsn - track->disc.start) * track->sectorBytes;
    const CueTrack* from = &*track;
    if (auto next = track + 1; next != tracks_.end() && next->file != track->file &&
                               offset + kCdSectorBytes > FileSize(track->file)) {
      offset = next->fileOffset - int64_t(next->disc.start - lsn) * next->sectorBytes;
      from = &*next;
      if (offset < 0) return true;
    }
    if (!ReadAt(from->file, offset, out)) return false;
    if (from->bigEndian)
      for (int i = 0; i + 1 < kCdSectorBytes; i += 2) std::swap(out[i], out[i + 1]);
    return true;
  }

  int64_t FileSize(const std::string& path) {
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    return error ? 0 : int64_t(size);
  }

  bool ReadAt(const std::string& path, int64_t offset, uint8_t* out) {
    if (path != openPath_) {
      open_.close();
      open_.clear();
      open_.open(path, std::ios::binary);
      openPath_ = path;
    }
    if (!open_) return false;
    open_.clear();
    open_.seekg(offset);
    open_.read(reinterpret_cast<char*>(out), kCdSectorBytes);
    return open_.gcount() > 0;  // a short last sector ends in silence
  }

  std::string sheet_;
  std::vector<CueTrack> tracks_;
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
    for (track_t t = first; t < first + count; ++t)
      toc.push_back({int(t), int(cdio_get_track_lsn(cdio_, t)), int(cdio_get_track_last_lsn(cdio_, t)),
                     cdio_get_track_format(cdio_, t) == TRACK_FORMAT_AUDIO});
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

std::vector<CueTrack> ParseCueSheet(const std::string& text, const std::string& folder) {
  std::vector<SheetFile> files;
  std::vector<SheetTrack> sheet;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> w = Words(line);
    if (w.empty()) continue;
    const std::string key = Upper(w[0]);
    if (key == "FILE" && w.size() >= 3) {
      const std::string type = Upper(w.back());
      if (type != "BINARY" && type != "MOTOROLA") {
        platform::DebugSkip("music", "a disc image file of type " + type + " cannot be read");
        return {};
      }
      std::filesystem::path path(w[1]);
      if (path.is_relative()) path = std::filesystem::path(folder) / path;
      std::error_code error;
      int64_t size = int64_t(std::filesystem::file_size(path, error));
      if (error) return {};  // a missing file: no disc
      files.push_back({path.string(), type == "MOTOROLA", size});
    } else if (key == "TRACK" && w.size() >= 3 && !files.empty()) {
      std::optional<int> bytes = SectorBytesOf(w[2]);
      int number = std::atoi(w[1].c_str());
      if (!bytes || number < 1 || number > 99) return {};
      sheet.push_back({number, files.size() - 1, *bytes, Upper(w[2]) == "AUDIO"});
    } else if (key == "INDEX" && w.size() >= 3 && !sheet.empty() && std::atoi(w[1].c_str()) == 1) {
      std::optional<int> at = ParseMsf(w[2]);
      if (!at) return {};
      sheet.back().index01 = *at;
    } else if ((key == "PREGAP" || key == "POSTGAP") && w.size() >= 2 && !sheet.empty()) {
      std::optional<int> gap = ParseMsf(w[1]);
      if (!gap) return {};
      (key == "PREGAP" ? sheet.back().pregap : sheet.back().postgap) = *gap;
    }
  }

  std::vector<CueTrack> tracks;
  int fileBase = 0, shift = 0;
  for (size_t k = 0; k < sheet.size(); ++k) {
    const SheetTrack& t = sheet[k];
    if (t.index01 < 0) return {};
    const bool firstInFile = k == 0 || sheet[k - 1].file != t.file;
    const bool lastInFile = k + 1 == sheet.size() || sheet[k + 1].file != t.file;
    CueTrack out;
    out.file = files[t.file].path;
    out.bigEndian = files[t.file].bigEndian;
    out.sectorBytes = t.sectorBytes;
    if (firstInFile) {
      // A new file's first sector follows the sectors the previous file holds.
      if (k > 0) fileBase = tracks.back().disc.last + 1 + sheet[k - 1].postgap;
      shift = 0;
      out.fileOffset = int64_t(t.index01) * t.sectorBytes;
    } else {
      const SheetTrack& before = sheet[k - 1];
      out.fileOffset = tracks.back().fileOffset + int64_t(t.index01 - before.index01) * before.sectorBytes;
    }
    shift += t.pregap;
    out.disc.number = t.number;
    out.disc.audio = t.audio;
    out.disc.start = fileBase + shift + t.index01;
    if (lastInFile) {
      const int64_t stored = (files[t.file].size - out.fileOffset + t.sectorBytes - 1) / t.sectorBytes;
      out.disc.last = out.disc.start + int(std::max<int64_t>(stored, 1)) - 1;
    }
    // The previous track runs up to this one, as on a one-file image, also when this
    // track's file keeps the sectors before its index 1.
    if (!tracks.empty()) tracks.back().disc.last = out.disc.start - t.pregap - sheet[k - 1].postgap - 1;
    tracks.push_back(out);
  }
  return tracks;
}

std::unique_ptr<DiscReader> OpenDiscReader(const std::string& deviceOrImage) {
  std::string lower = deviceOrImage;
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".cue") == 0)
    return std::make_unique<CueDisc>(deviceOrImage);
  return std::make_unique<CdioDisc>(deviceOrImage);
}
}  // namespace platform::media
