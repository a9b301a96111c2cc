// The media service with real GStreamer playback of generated media. Samples are counted
// where they arrive: a raw file sink at real-time pace (TESSARIN_AUDIO_SINK).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/media/gst_media_control.h"
#include "tests/support/temp_dir.h"

using namespace platform::media;

namespace {
constexpr int kRate = 44100;

std::string Wav(double seconds) {
  int frames = int(kRate * seconds);
  std::string data;
  for (int i = 0; i < frames; ++i) {
    int16_t v = int16_t(8000 * std::sin(2 * M_PI * 440 * i / kRate));
    data.append(reinterpret_cast<char*>(&v), 2);
    data.append(reinterpret_cast<char*>(&v), 2);
  }
  auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<char*>(&v), 4); };
  auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<char*>(&v), 2); };
  return "RIFF" + u32(uint32_t(36 + data.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(2) + u32(kRate) +
         u32(kRate * 4) + u16(4) + u16(16) + "data" + u32(uint32_t(data.size())) + data;
}

// Raw samples, paced in real time, appended to a file the test reads.
struct CountingSink {
  testsupport::TempDir dir;
  std::string file = dir / "samples.raw";
  CountingSink() {
    std::string sink = "audioconvert ! audioresample ! audio/x-raw,format=S16LE,channels=2,rate=44100 ! "
                       "filesink sync=true append=true location=" + file;
    setenv("TESSARIN_AUDIO_SINK", sink.c_str(), 1);
  }
  size_t Bytes() const { return std::filesystem::exists(file) ? std::filesystem::file_size(file) : 0; }
  int Peak() const {
    std::string raw = testsupport::ReadFile(file);
    int peak = 0;
    for (size_t i = 0; i + 1 < raw.size(); i += 2) {
      int16_t v;
      std::memcpy(&v, raw.data() + i, 2);
      peak = std::max(peak, std::abs(int(v)));
    }
    return peak;
  }
};

std::string Query(GstMediaControl& m, const std::string& command, int32_t* code = nullptr) {
  char reply[512] = {0};
  int32_t c = m.mciSendStringA(command, reply, sizeof reply);
  if (code) *code = c;
  return reply;
}

bool WaitFor(const std::function<bool()>& done, int seconds = 15) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}
}  // namespace

TEST(MediaService, WaveFileLoopsPastItsLengthAndStops) {
  CountingSink sink;
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "a.wav", Wav(0.4));
  GstMediaControl media;
  EXPECT_EQ(media.waveOutGetNumDevs(), 1u);
  ASSERT_TRUE(media.PlaySoundA((dir / "a.wav").c_str(), SND_ASYNC | SND_LOOP));
  const size_t oneLoop = size_t(0.4 * kRate) * 4;
  EXPECT_TRUE(WaitFor([&] { return sink.Bytes() > oneLoop * 2; })) << sink.Bytes();
  EXPECT_GT(sink.Peak(), 6000);
  media.PlaySoundA(nullptr, 0);
  size_t stopped = sink.Bytes();
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(sink.Bytes(), stopped);
  EXPECT_FALSE(media.PlaySoundA((dir / "missing.wav").c_str(), SND_ASYNC | SND_LOOP));
}

TEST(MediaService, Mp3PlaysEndsAndStartsAgain) {
  CountingSink sink;
  testsupport::TempDir dir;
  std::string mp3 = dir / "with space.mp3";
  ASSERT_EQ(std::system(("gst-launch-1.0 -q audiotestsrc num-buffers=20 samplesperbuffer=2205 ! audioconvert ! "
                         "lamemp3enc ! filesink location='" + mp3 + "'").c_str()),
            0);
  testsupport::WriteFile(dir / "text.mp3", "this is not an mp3 at all");
  GstMediaControl media;
  EXPECT_NE(media.mciSendStringA("open \"" + dir / "text.mp3" + "\" type MPEGVideo Alias Bad", nullptr, 0), 0);
  ASSERT_EQ(media.mciSendStringA("open \"" + mp3 + "\" type MPEGVideo Alias MP3Play", nullptr, 0), 0);
  ASSERT_EQ(media.mciSendStringA("play MP3Play", nullptr, 0), 0);
  char mode[30] = {0};
  media.mciSendStringA("status MP3Play mode", mode, sizeof mode);
  EXPECT_STREQ(mode, "playing");
  EXPECT_TRUE(WaitFor([&] { return Query(media, "status MP3Play mode") != "playing"; }));  // ~1 s file
  size_t first = sink.Bytes();
  EXPECT_GT(first, size_t(kRate * 4 / 2));
  EXPECT_EQ(media.mciSendStringA("stop MP3Play", nullptr, 0), 0);
  EXPECT_EQ(media.mciSendStringA("play MP3Play from 0", nullptr, 0), 0);
  EXPECT_EQ(Query(media, "status MP3Play mode"), "playing");
  EXPECT_TRUE(WaitFor([&] { return sink.Bytes() > first + size_t(kRate * 4 / 2); }));
  EXPECT_EQ(media.mciSendStringA("close MP3Play", nullptr, 0), 0);
  int32_t code = 0;
  Query(media, "status MP3Play mode", &code);
  EXPECT_NE(code, 0);
  // A reply that does not fit its buffer is a failure.
  ASSERT_EQ(media.mciSendStringA("open \"" + mp3 + "\" type MPEGVideo Alias M", nullptr, 0), 0);
  char tiny[4];
  EXPECT_EQ(media.mciSendStringA("status M mode", tiny, sizeof tiny), kReplyTooLong);
}

TEST(MediaService, AudioCdImagePlaysTrackAfterTrack) {
  CountingSink sink;
  testsupport::TempDir dir;
  // Three tracks of one second each, raw CD audio, with its cue sheet.
  std::string bin;
  for (int track = 0; track < 3; ++track) {
    for (int i = 0; i < kRate; ++i) {
      int16_t v = int16_t(6000 * std::sin(2 * M_PI * (300 + 200 * track) * i / kRate));
      bin.append(reinterpret_cast<char*>(&v), 2);
      bin.append(reinterpret_cast<char*>(&v), 2);
    }
  }
  testsupport::WriteFile(dir / "disc.bin", bin);
  testsupport::WriteFile(dir / "disc.cue",
                         "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n"
                         "    INDEX 01 00:01:00\n  TRACK 03 AUDIO\n    INDEX 01 00:02:00\n");
  setenv("TESSARIN_CDROM", (dir / "disc.cue").c_str(), 1);
  GstMediaControl media;
  EXPECT_EQ(media.mciSendStringA("open cdaudio", nullptr, 0), 0);
  EXPECT_EQ(media.mciSendStringA("set cdaudio time format tmsf", nullptr, 0), 0);
  EXPECT_EQ(Query(media, "status cdaudio number of tracks"), "3");
  std::string start = Query(media, "status cdaudio position track 2");
  EXPECT_EQ(start, "02:00:00:00");
  int32_t code = 0;
  Query(media, "status cdaudio position track 4", &code);
  EXPECT_NE(code, 0);
  EXPECT_NE(media.mciSendStringA("play cdaudio from Error:282", nullptr, 0), 0);
  ASSERT_EQ(media.mciSendStringA("play cdaudio from " + start, nullptr, 0), 0);
  EXPECT_EQ(Query(media, "status cdaudio current track"), "2");
  EXPECT_EQ(Query(media, "status cdaudio mode"), "playing");
  EXPECT_TRUE(WaitFor([&] { return Query(media, "status cdaudio current track") == "3"; }));
  EXPECT_TRUE(WaitFor([&] { return Query(media, "status cdaudio mode") == "stopped"; }));
  EXPECT_GT(sink.Bytes(), size_t(kRate * 4 * 3 / 2));
  EXPECT_GT(sink.Peak(), 4000);
  // Played to its end, "play cdaudio" starts again from track 1.
  ASSERT_EQ(media.mciSendStringA("play cdaudio", nullptr, 0), 0);
  EXPECT_EQ(Query(media, "status cdaudio current track"), "1");
  EXPECT_EQ(media.mciSendStringA("stop cdaudio", nullptr, 0), 0);
  EXPECT_EQ(media.mciSendStringA("close cdaudio", nullptr, 0), 0);

  // A cue sheet whose image is missing: no disc answers, and nothing fails beyond that.
  testsupport::WriteFile(dir / "lost.cue", "FILE \"lost.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
  setenv("TESSARIN_CDROM", (dir / "lost.cue").c_str(), 1);
  GstMediaControl lost;
  lost.mciSendStringA("open cdaudio", nullptr, 0);
  Query(lost, "status cdaudio number of tracks", &code);
  EXPECT_NE(code, 0);
  setenv("TESSARIN_CDROM", (dir / "no-such.cue").c_str(), 1);
  GstMediaControl none;
  none.mciSendStringA("open cdaudio", nullptr, 0);
  Query(none, "status cdaudio current track", &code);
  EXPECT_NE(code, 0);
}
