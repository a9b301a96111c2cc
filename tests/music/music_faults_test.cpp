// The music with material made as rippers and sound tools make it, and stopped at any
// moment: media made at test time by sox and lame, CUE sheets written as rippers write them.
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

#include "core/settings.h"
#include "music/music_player.h"
#include "platform/media/disc_reader.h"
#include "platform/media/gst_media_control.h"
#include "tests/music/media_playback.h"
#include "tests/support/temp_dir.h"

using namespace platform::media;
using namespace mediatest;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {
int Shell(const std::string& command) {
  return std::system((command + " 2>/dev/null").c_str());
}

// Ends the test process when a call it guards does not return in time: a hang is a failure,
// not a stuck test run.
class Watchdog {
 public:
  explicit Watchdog(milliseconds limit) : limit_(limit), thread_([this] { Watch(); }) {}
  ~Watchdog() {
    done_ = true;
    thread_.join();
  }
  void Guard(const std::string& what) {
    what_ = what;
    since_ = Clock::now().time_since_epoch().count();
  }
  void Release() { since_ = 0; }

 private:
  void Watch() {
    while (!done_) {
      const auto since = since_.load();
      if (since && Clock::now().time_since_epoch().count() - since > std::chrono::nanoseconds(limit_).count()) {
        std::fprintf(stderr, "did not return within %lld ms: %s\n", static_cast<long long>(limit_.count()), what_.c_str());
        std::_Exit(1);
      }
      std::this_thread::sleep_for(milliseconds(20));
    }
  }
  milliseconds limit_;
  std::atomic<bool> done_{false};
  std::atomic<Clock::rep> since_{0};
  std::string what_;
  std::thread thread_;
};
}  // namespace

TEST(MusicFaults, WaveFilesOfOddSizesLoopAndNeverHoldUpTheStart) {
  testsupport::TempDir dir;
  // 8-bit and 24-bit mono with an odd number of samples, and 16-bit stereo with one stray
  // byte after its samples (the data chunk's size odd).
  ASSERT_EQ(Shell("sox -r 11025 -c 1 -n -b 8 -e unsigned-integer " + dir / "odd8.wav" + " synth 11025s sine 500 vol 0.18"), 0);
  ASSERT_EQ(Shell("sox -r 11025 -c 1 -n -b 24 " + dir / "odd24.wav" + " synth 5513s sine 500 vol 0.5"), 0);
  ASSERT_EQ(Shell("sox -r 22050 -c 2 -n -b 16 " + dir / "stray.wav" + " synth 0.5 sine 500 vol 0.5"), 0);
  {
    std::string bytes = testsupport::ReadFile(dir / "stray.wav");
    const size_t data = bytes.find("data");
    ASSERT_NE(data, std::string::npos);
    uint32_t size = 0;
    std::memcpy(&size, bytes.data() + data + 4, 4);
    size += 1;
    std::memcpy(bytes.data() + data + 4, &size, 4);
    bytes += '\x7f';
    const uint32_t riff = uint32_t(bytes.size() - 8);
    std::memcpy(bytes.data() + 4, &riff, 4);
    testsupport::WriteFile(dir / "stray.wav", bytes);
  }
  // A whole 16-bit stereo file with one stray byte after its data chunk (the chunk's size and
  // the RIFF size left as they were), as some writers leave it.
  ASSERT_EQ(Shell("sox -r 22050 -c 2 -n -b 16 " + dir / "after.wav" + " synth 0.5 sine 500 vol 0.5"), 0);
  testsupport::WriteFile(dir / "after.wav", testsupport::ReadFile(dir / "after.wav") + "x");
  // MP3 frames in a wave file (format tag 0x55, as some recorders write it).
  ASSERT_EQ(Shell("sox -n -r 44100 -c 2 -b 16 " + dir / "tone.wav" + " synth 1.2 sine 440 vol 0.5 && lame --quiet -b 128 -t " +
                  dir / "tone.wav" + " " + dir / "tone.mp3"),
            0);
  {
    const std::string mp3 = testsupport::ReadFile(dir / "tone.mp3");
    auto le = [](uint32_t v, int bytes) {
      std::string s;
      for (int i = 0; i < bytes; ++i) s += char(v >> (8 * i));
      return s;
    };
    // WAVEFORMATEX and MPEGLAYER3WAVEFORMAT's fields: 128 kbit/s, 418-byte blocks.
    const std::string fmt = le(0x55, 2) + le(2, 2) + le(44100, 4) + le(16000, 4) + le(1, 2) + le(0, 2) + le(12, 2) + le(1, 2) +
                            le(2, 4) + le(418, 2) + le(1, 2) + le(1393, 2);
    std::string body = "WAVEfmt " + le(uint32_t(fmt.size()), 4) + fmt + "data" + le(uint32_t(mp3.size()), 4) + mp3;
    if (mp3.size() % 2) body += '\0';
    testsupport::WriteFile(dir / "mp3.wav", "RIFF" + le(uint32_t(body.size()), 4) + body);
  }
  for (const char* name : {"odd8.wav", "odd24.wav", "stray.wav", "after.wav", "mp3.wav"}) {
    ArrivingSound sink;
    GstMediaControl media;
    const auto before = Clock::now();
    ASSERT_TRUE(media.PlaySoundA((dir / name).c_str(), SND_ASYNC | SND_LOOP)) << name;
    EXPECT_LT(Clock::now() - before, milliseconds(500)) << name;  // the start never waits on the file
    // It plays and loops: more than one round's sound arrives.
    EXPECT_TRUE(WaitFor([&] { return sink.Bytes() > size_t(kRate) * 4 * 3 / 2; })) << name << " " << sink.Bytes();
    const auto stopping = Clock::now();
    media.PlaySoundA(nullptr, 0);
    EXPECT_LT(Clock::now() - stopping, milliseconds(1000)) << name;
  }
  // A wave file with nothing to play ends quietly, and stops at once.
  testsupport::WriteFile(dir / "empty.wav", std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\1\0\2\0\x44\xac\0\0\x10\xb1\2\0\4\0\x10\0data\0\0\0\0", 44));
  GstMediaControl media;
  const auto before = Clock::now();
  media.PlaySoundA((dir / "empty.wav").c_str(), SND_ASYNC | SND_LOOP);
  std::this_thread::sleep_for(milliseconds(500));
  media.PlaySoundA(nullptr, 0);
  EXPECT_LT(Clock::now() - before, milliseconds(1500));
}

TEST(MusicFaults, StoppingAnyPlayerAtAnyMomentReturnsPromptly) {
  // One CPU for everything, GStreamer's threads included, and stops at random moments,
  // at once too: every stop returns within a second.
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(0, &one);
  sched_setaffinity(0, sizeof one, &one);
  setenv("TESSARIN_AUDIO_SINK", "fakesink sync=true", 1);
  testsupport::TempDir dir;
  for (double seconds : {0.05, 0.1, 0.5, 1.0})
    ASSERT_EQ(Shell("sox -n -r 44100 -c 2 -b 16 " + dir / ("w" + std::to_string(int(seconds * 100)) + ".wav") +
                  " synth " + std::to_string(seconds) + " sine 440"), 0);
  ASSERT_EQ(Shell("sox -n -r 44100 -c 2 " + dir / "a.wav" + " synth 1 sine 440 && lame --quiet " + dir / "a.wav" + " " +
                dir / "a.mp3"), 0);
  testsupport::WriteFile(dir / "disc.bin", ToneSectors(1, 300) + ToneSectors(1, 500));
  testsupport::WriteFile(dir / "disc.cue", "FILE \"disc.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n"
                                           " TRACK 02 AUDIO\n  INDEX 01 00:01:00\n");
  setenv("TESSARIN_CDROM", (dir / "disc.cue").c_str(), 1);
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> delay(0, 120);
  Watchdog watchdog(milliseconds(10000));
  Clock::duration longest{};
  auto timedStop = [&](const std::string& what, const std::function<void()>& stop) {
    watchdog.Guard(what);
    const auto start = Clock::now();
    stop();
    longest = std::max(longest, Clock::now() - start);
    watchdog.Release();
    EXPECT_LT(Clock::now() - start, milliseconds(1000)) << what;
  };
  GstMediaControl media;
  for (int round = 0; round < 60; ++round) {
    for (const char* wav : {"w5.wav", "w10.wav", "w50.wav", "w100.wav"}) {
      media.PlaySoundA((dir / wav).c_str(), SND_ASYNC | SND_LOOP);
      if (round % 5) std::this_thread::sleep_for(milliseconds(delay(random)));
      timedStop(wav, [&] { media.PlaySoundA(nullptr, 0); });
    }
  }
  for (int round = 0; round < 40; ++round) {
    media.mciSendStringA("open \"" + dir / "a.mp3" + "\" type MPEGVideo Alias MP3Play", nullptr, 0);
    media.mciSendStringA("play MP3Play", nullptr, 0);
    if (round % 5) std::this_thread::sleep_for(milliseconds(delay(random)));
    timedStop("mp3", [&] {
      media.mciSendStringA("stop MP3Play", nullptr, 0);
      media.mciSendStringA("close MP3Play", nullptr, 0);
    });
    media.mciSendStringA("open cdaudio", nullptr, 0);
    media.mciSendStringA("play cdaudio from 01:00:00:00", nullptr, 0);
    if (round % 5) std::this_thread::sleep_for(milliseconds(delay(random)));
    timedStop("cd", [&] {
      media.mciSendStringA("stop cdaudio", nullptr, 0);
      media.mciSendStringA("close cdaudio", nullptr, 0);
    });
  }
  RecordProperty("longest_stop_ms", int(std::chrono::duration_cast<milliseconds>(longest).count()));
}

TEST(MusicFaults, TheThreeRipperLayoutsGiveTheSameDisc) {
  // Track 2 has a one-second pregap held in the image, track 3 none.
  testsupport::TempDir dir;
  const std::string one = ToneSectors(1, 300), gap = SilentSectors(1), two = ToneSectors(1, 500), three = ToneSectors(1, 700);
  testsupport::WriteFile(dir / "disc.bin", one + gap + two + three);
  // One file per track, each gap at the head of its track's file ...
  testsupport::WriteFile(dir / "head1.bin", one);
  testsupport::WriteFile(dir / "head2.bin", gap + two);
  testsupport::WriteFile(dir / "head3.bin", three);
  // ... or appended to the previous track's file (the TRACK and INDEX 00 lines of track 2
  // stand under the first FILE).
  testsupport::WriteFile(dir / "tail1.bin", one + gap);
  testsupport::WriteFile(dir / "tail2.bin", two);
  testsupport::WriteFile(dir / "tail3.bin", three);
  const std::string sheets[] = {
      "FILE \"disc.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 00 00:01:00\n"
      "  INDEX 01 00:02:00\n TRACK 03 AUDIO\n  INDEX 01 00:03:00\n",
      "FILE \"head1.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\nFILE \"head2.bin\" BINARY\n TRACK 02 AUDIO\n"
      "  INDEX 00 00:00:00\n  INDEX 01 00:01:00\nFILE \"head3.bin\" BINARY\n TRACK 03 AUDIO\n  INDEX 01 00:00:00\n",
      "FILE \"tail1.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 00 00:01:00\n"
      "FILE \"tail2.bin\" BINARY\n  INDEX 01 00:00:00\nFILE \"tail3.bin\" BINARY\n TRACK 03 AUDIO\n  INDEX 01 00:00:00\n",
  };
  std::vector<std::string> sounds;
  for (const std::string& sheet : sheets) {
    testsupport::WriteFile(dir / "disc.cue", sheet);
    std::unique_ptr<DiscReader> disc = OpenDiscReader(dir / "disc.cue");
    const std::vector<DiscTrack> toc = disc->ReadToc();
    ASSERT_EQ(toc.size(), 3u) << sheet;
    EXPECT_EQ(toc[0].last, 74) << sheet;
    EXPECT_EQ(toc[1].pregap, 75) << sheet;
    EXPECT_EQ(toc[1].start, 150) << sheet;
    EXPECT_EQ(toc[2].start, 225) << sheet;
    EXPECT_EQ(toc[2].last, 299) << sheet;
    std::string sound(size_t(300) * kCdSectorBytes, '\0');
    ASSERT_TRUE(disc->ReadAudio(0, 300, reinterpret_cast<uint8_t*>(sound.data())));
    sounds.push_back(sound);
  }
  EXPECT_EQ(sounds[0], testsupport::ReadFile(dir / "disc.bin"));
  EXPECT_EQ(sounds[1], sounds[0]);
  EXPECT_EQ(sounds[2], sounds[0]);
}

TEST(MusicFaults, PregapsByteOrderMarksAndGraphicsTracks) {
  testsupport::TempDir dir;
  const std::string one = ToneSectors(1, 300), two = ToneSectors(1, 500);
  testsupport::WriteFile(dir / "disc.bin", one + two);
  // A PREGAP is two seconds of silence the image does not hold; a byte-order mark before
  // FILE is passed over.
  std::optional<CueDisc> disc = ParseCueSheet("\xEF\xBB\xBF" "FILE \"disc.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n"
                                              " TRACK 02 AUDIO\n  PREGAP 00:02:00\n  INDEX 01 00:01:00\n", dir.path());
  ASSERT_TRUE(disc);
  ASSERT_EQ(disc->tracks.size(), 2u);
  EXPECT_EQ(disc->tracks[0].last, 74);
  EXPECT_EQ(disc->tracks[1].pregap, 75);
  EXPECT_EQ(disc->tracks[1].start, 225);
  testsupport::WriteFile(dir / "gap.cue", "FILE \"disc.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n"
                                          " TRACK 02 AUDIO\n  PREGAP 00:02:00\n  INDEX 01 00:01:00\n");
  std::unique_ptr<DiscReader> reader = OpenDiscReader(dir / "gap.cue");
  ASSERT_EQ(reader->ReadToc().size(), 2u);
  std::string sound(size_t(300) * kCdSectorBytes, '\x55');
  ASSERT_TRUE(reader->ReadAudio(0, 300, reinterpret_cast<uint8_t*>(sound.data())));
  EXPECT_EQ(sound, one + std::string(size_t(150) * kCdSectorBytes, '\0') + two);
  // A CD+G track: 2448-byte sectors whose first 2352 bytes are sound, the rest subcode.
  std::string graphics;
  for (size_t at = 0; at < one.size(); at += kCdSectorBytes) graphics += one.substr(at, kCdSectorBytes) + std::string(96, '\x3f');
  testsupport::WriteFile(dir / "karaoke.bin", graphics);
  testsupport::WriteFile(dir / "karaoke.cue", "FILE \"karaoke.bin\" BINARY\n TRACK 01 CDG\n  INDEX 01 00:00:00\n");
  std::unique_ptr<DiscReader> karaoke = OpenDiscReader(dir / "karaoke.cue");
  const std::vector<DiscTrack> toc = karaoke->ReadToc();
  ASSERT_EQ(toc.size(), 1u);
  EXPECT_TRUE(toc[0].audio);
  EXPECT_EQ(toc[0].last, 74);
  std::string heard(one.size(), '\0');
  ASSERT_TRUE(karaoke->ReadAudio(0, 75, reinterpret_cast<uint8_t*>(heard.data())));
  EXPECT_EQ(heard, one);
}

namespace {
// The CD player's rules over the real service, with the commands it sends counted.
struct CountingService : MediaControl {
  GstMediaControl real;
  int plays = 0;  // that started the disc
  int32_t mciSendStringA(const std::string& command, char* reply, uint32_t capacity) override {
    const int32_t code = real.mciSendStringA(command, reply, capacity);
    plays += command.rfind("play cdaudio", 0) == 0 && code == 0;
    return code;
  }
  bool mciGetErrorStringA(int32_t code, char* buffer, uint32_t capacity) override {
    return real.mciGetErrorStringA(code, buffer, capacity);
  }
  bool PlaySoundA(const char* name, uint32_t flags) override { return real.PlaySoundA(name, flags); }
  uint32_t waveOutGetNumDevs() override { return real.waveOutGetNumDevs(); }
};

struct CdRun {
  CountingSink sink;
  testsupport::TempDir dir;
  CountingService service;
  core::Settings settings;
  music::MusicPlayer music{service, settings};
  void Use(const std::string& sheet, int16_t repeat) {
    testsupport::WriteFile(dir / "disc.cue", sheet);
    setenv("TESSARIN_CDROM", (dir / "disc.cue").c_str(), 1);
    settings.MusicKind = core::music_kind::Cd;
    settings.MusicRepeat = repeat;
    music.OpenCd();
  }
  // Polls as the display's 200 ms timer does, for a while.
  void Poll(milliseconds span, const std::function<void()>& each = [] {}) {
    for (auto end = Clock::now() + span; Clock::now() < end;) {
      music.MonitorCd();
      each();
      std::this_thread::sleep_for(milliseconds(200));
    }
  }
};
}  // namespace

TEST(MusicFaults, ADataTrackToRepeatIsAsATrackTheDiscLacks) {
  CdRun run;
  testsupport::WriteFile(run.dir / "disc.bin", DataSectors(1) + ToneSectors(3, 500));
  run.Use("FILE \"disc.bin\" BINARY\n TRACK 01 MODE1/2352\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 01 00:01:00\n", 1);
  run.Poll(milliseconds(2000));
  // No restart at every poll: the position of a data track cannot be had, so no play from it
  // starts anything, as with a track the disc does not have.
  EXPECT_EQ(run.service.plays, 0);
  EXPECT_TRUE(run.music.CdMonitorActive);
}

TEST(MusicFaults, TheJumpBackComesWithinAPollOfTheRepeatTracksEnd) {
  // Track 1 (300 Hz, 1 s) repeats; track 2's 1.5 s pregap (silence) is held in the image.
  // A drive reports track 2 during its pregap, so the jump back comes before the pregap is
  // heard out, let alone track 2.
  CdRun run;
  testsupport::WriteFile(run.dir / "disc.bin", ToneSectors(1, 300) + SilentSectors(1.5) + ToneSectors(2, 500));
  run.Use("FILE \"disc.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 00 00:01:00\n"
          "  INDEX 01 00:02:37\n", 1);
  int longestSilence = 0, silentPolls = 0;
  size_t before = 0;
  run.Poll(milliseconds(4500), [&] {
    // The sound of the last 200 ms: silent when its samples are small.
    const std::string raw = testsupport::ReadFile(run.sink.file);
    int peak = 0;
    for (size_t i = before; i + 1 < raw.size(); i += 2) {
      int16_t v;
      std::memcpy(&v, raw.data() + i, 2);
      peak = std::max(peak, std::abs(int(v)));
    }
    before = raw.size();
    silentPolls = peak < 500 ? silentPolls + 1 : 0;
    longestSilence = std::max(longestSilence, silentPolls);
  });
  EXPECT_GE(run.service.plays, 3);  // started, and jumped back at least twice
  EXPECT_LE(longestSilence, 3);     // never the whole 1.5 s pregap (7 polls)
}

TEST(MusicFaults, CommonWaveEncodingsPlayAndAPictureIsNoMusic) {
  testsupport::TempDir dir;
  for (const char* encoding : {"ima-adpcm", "ms-adpcm", "u-law"}) {
    CountingSink sink;
    const std::string file = dir / (std::string(encoding) + ".wav");
    ASSERT_EQ(Shell("sox -n -r 22050 -c 1 -e " + std::string(encoding) + " " + file + " synth 1 sine 440"), 0) << encoding;
    GstMediaControl media;
    ASSERT_EQ(media.mciSendStringA("open \"" + file + "\" type MPEGVideo Alias MP3Play", nullptr, 0), 0) << encoding;
    ASSERT_EQ(media.mciSendStringA("play MP3Play", nullptr, 0), 0) << encoding;
    EXPECT_TRUE(WaitFor([&] { return sink.Bytes() > size_t(kRate) * 4 / 2; })) << encoding;
  }
  // A picture named .mp3 is not music: it fails to open, as a missing file does.
  ASSERT_EQ(Shell("convert -size 64x64 xc:red " + dir / "cover.png"), 0);
  std::filesystem::rename(dir / "cover.png", dir / "cover.mp3");
  GstMediaControl media;
  EXPECT_EQ(media.mciSendStringA("open \"" + dir / "cover.mp3" + "\" type MPEGVideo Alias MP3Play", nullptr, 0),
            kCannotOpen);
  EXPECT_EQ(media.mciSendStringA("open \"" + dir / "missing.mp3" + "\" type MPEGVideo Alias MP3Play", nullptr, 0),
            kCannotOpen);
}
