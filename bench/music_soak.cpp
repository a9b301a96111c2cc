// Plays music the way a display run does, through the music module and the real media
// service, and prints the resident memory every interval: a leak shows as a steady climb.
//   music_soak wav <file> <seconds> [interval]    a looping wave sound
//   music_soak mp3 <file> <seconds> [interval]    an MP3 restarted by the one-second check
//   music_soak cd  <image.cue> <seconds> [interval]  a disc image, watched every 200 ms,
//                                                 repeating track 1
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "core/settings.h"
#include "music/music_player.h"
#include "platform/media/gst_media_control.h"

namespace {
long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: music_soak wav|mp3|cd <file> <seconds> [interval]\n");
    return 2;
  }
  const std::string kind = argv[1];
  const int seconds = std::atoi(argv[3]), interval = argc > 4 ? std::atoi(argv[4]) : 60;
  core::Settings settings;
  settings.MusicFile = argv[2];
  settings.MusicKind = kind == "cd" ? core::music_kind::Cd : core::music_kind::File;
  settings.MusicRepeat = kind == "cd" ? 1 : 0;
  if (kind == "cd") setenv("TESSARIN_CDROM", argv[2], 1);
  platform::media::GstMediaControl media;
  music::MusicPlayer player(media, settings);
  if (kind == "wav") player.PlayWav();
  if (kind == "mp3") player.PlayMp3();
  if (kind == "cd") player.OpenCd();
  const auto start = std::chrono::steady_clock::now();
  long first = ResidentKiB();
  std::printf("%s: %ld KiB resident at the start\n", kind.c_str(), first);
  for (int tick = 1; std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds); ++tick) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (kind == "cd") player.MonitorCd();
    if (kind == "mp3" && tick % 5 == 0) player.RepeatMp3();
    if (tick % (interval * 5) == 0)
      std::printf("%s: %4d s %ld KiB resident (%+ld)\n", kind.c_str(), tick / 5, ResidentKiB(), ResidentKiB() - first);
    std::fflush(stdout);
  }
  return 0;
}
