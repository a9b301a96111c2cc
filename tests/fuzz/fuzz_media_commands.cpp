// The media service's reading of command texts, one line a command, against a small disc image
// (a data track, then two audio tracks), no drive at all, or a drive that is not there, as the
// first byte chooses. Every command the CD player and the file players send can be reached,
// "open cdaudio" in any letters included, and files opened by name: a short wave file, a short
// MP3, a text that is no sound, in the run's folder (the current one), or whatever else a
// command names. The sound goes to a sink with no clock: nothing waits for real time.
// What the service promises: a reply ends inside its buffer; a CD that is not open answers
// every command as a device not open; a current track is one the disc has, a track's position
// is that track's start, and a failed command leaves no reply.
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/fuzz/require.h"
#include "platform/media/disc_reader.h"
#include "platform/media/gst_media_control.h"

namespace {
using namespace platform::media;

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

const std::string& DiscImage() {
  static const std::string sheet = [] {
    char tmpl[] = "/tmp/fuzz-media-XXXXXX";
    const std::string folder = mkdtemp(tmpl);
    std::ofstream(folder + "/t1.bin", std::ios::binary) << std::string(8 * kCdSectorBytes, '\x7f');
    std::ofstream(folder + "/t2.bin", std::ios::binary) << std::string(20 * kCdSectorBytes, '\0');
    std::ofstream(folder + "/disc.cue", std::ios::binary)
        << "FILE \"t1.bin\" BINARY\n TRACK 01 MODE1/2352\n  INDEX 01 00:00:00\nFILE \"t2.bin\" BINARY\n"
           " TRACK 02 AUDIO\n  INDEX 01 00:00:00\n TRACK 03 AUDIO\n  INDEX 01 00:00:12\n";
    // No clock to wait for: the sound goes as fast as it is made.
    setenv("TESSARIN_AUDIO_SINK", "fakesink sync=false", 1);
    // The files a command may open by a short name.
    const std::string sound = "RIFF\x2c\0\0\0WAVEfmt \x10\0\0\0\1\0\1\0\x40\x1f\0\0\x80\x3e\0\0\2\0\x10\0data\x08\0\0\0";
    std::ofstream(folder + "/a.wav", std::ios::binary) << sound << std::string(8, '\x10');
    std::ofstream(folder + "/c.txt", std::ios::binary) << "no sound here";
    std::system(("sox -n -r 8000 -c 1 " + folder + "/t.wav synth 0.1 sine 440 2>/dev/null && lame --quiet " + folder +
                 "/t.wav " + folder + "/b.mp3 2>/dev/null").c_str());
    if (chdir(folder.c_str()) != 0) std::abort();
    return folder + "/disc.cue";
  }();
  return sheet;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size() && lines.size() < 12) {
    const size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}
}  // namespace

// GLib is built without frame pointers: a leak's stack is seen whole (down to the library
// constructor that leaks.supp names) only with the slower unwinder.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char* drives[] = {DiscImage().c_str(), "", "/dev/no-such-drive"};
  setenv("TESSARIN_CDROM", drives[data[0] % 3], 1);
  GstMediaControl media;
  bool cdOpen = false;
  for (const std::string& command : Lines(std::string(reinterpret_cast<const char*>(data + 1), size - 1))) {
    const std::vector<std::string> words = SplitCommand(command);
    const std::string verb = words.empty() ? "" : Lower(words[0]);
    const bool cd = words.size() >= 2 && Lower(words[1]) == "cdaudio";
    char reply[64];
    std::memset(reply, 'x', sizeof reply);
    const int32_t code = media.mciSendStringA(command, reply, sizeof reply);
    REQUIRE(std::memchr(reply, '\0', sizeof reply) != nullptr || code != 0);
    // A text that is no sound never opens; a file's mode is one MCI knows.
    if (verb == "open" && words.size() >= 2 && words[1] == "c.txt") REQUIRE(code != 0);
    if (!cd && verb == "status" && words.size() >= 3 && Lower(words[2]) == "mode" && code == 0)
      REQUIRE(reply == std::string("playing") || reply == std::string("stopped") || reply == std::string("not ready"));
    if (!cd) continue;
    if (verb == "open" && words.size() == 2) {
      cdOpen = code == 0;
      continue;
    }
    if (!cdOpen) REQUIRE(code == kUnknownDevice);
    if (verb == "close" && words.size() == 2 && code == 0) cdOpen = false;
    if (code != 0 || verb != "status") continue;
    const std::string what = words.size() >= 3 ? Lower(words[2]) : "";
    if (what == "current") REQUIRE(reply == std::string("1") || reply == std::string("2") || reply == std::string("3"));
    if (what == "position") {
      int track = 0, frames = -1;
      REQUIRE(ParseTmsf(reply, &track, &frames) && frames == 0 && (track == 2 || track == 3));
    }
  }
  return 0;
}
