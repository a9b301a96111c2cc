// The media service with real GStreamer playback of generated media. Samples are counted
// where they arrive: a raw file sink at real-time pace (TESSARIN_AUDIO_SINK).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/media/disc_reader.h"
#include "platform/media/gst_media_control.h"
#include "tests/music/media_playback.h"
#include "tests/support/temp_dir.h"

using namespace platform::media;
using namespace mediatest;

namespace {
// Builds a WAV file in memory: 16-bit stereo PCM at kRate, a 440 Hz tone of amplitude 8000 with
// the same sample on both channels, behind the 44-byte RIFF header. For 0.4 s that is 17640 frames
// and 70560 data bytes.
std::string Wav(double seconds) {
  int frames = int(kRate * seconds);
  std::string data;
  for (int i = 0; i < frames; ++i) {
    int16_t v = int16_t(8000 * std::sin(2 * M_PI * 440 * i / kRate));
    data.append(reinterpret_cast<char*>(&v), 2);
    data.append(reinterpret_cast<char*>(&v), 2);
  }
  // Each lambda copies the value's own bytes in host byte order, as many bytes as the field's
  // width in the header.
  auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<char*>(&v), 4); };
  auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<char*>(&v), 2); };
  // The RIFF size is 36 plus the data, because the 44-byte header less the 8 bytes of "RIFF" and
  // this size field is 36. Then come a 16-byte fmt chunk with format 1 (PCM), 2 channels, the
  // rate, a byte rate of rate × 4, a block align of 4 and 16 bits per sample.
  return "RIFF" + u32(uint32_t(36 + data.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(2) + u32(kRate) +
         u32(kRate * 4) + u16(4) + u16(16) + "data" + u32(uint32_t(data.size())) + data;
}

// The tone heard in each tenth of a second of captured sound (0 for silence), from the
// left channel's zero crossings.
std::vector<int> TonesHeard(const std::string& raw) {
  std::vector<int> tones;
  // A chunk is 4410 frames of 4 bytes, 17640 bytes, one tenth of a second; a trailing part shorter
  // than that is dropped by the loop's condition.
  const size_t chunk = kRate / 10 * 4;
  for (size_t at = 0; at + chunk <= raw.size(); at += chunk) {
    int crossings = 0, peak = 0;
    int16_t previous = 0;
    // Stepping by 4 bytes reads only the left sample of each frame.
    for (size_t i = at; i < at + chunk; i += 4) {
      int16_t v;
      std::memcpy(&v, raw.data() + i, 2);
      peak = std::max(peak, std::abs(int(v)));
      // A tone of f Hz changes sign about 2f times a second, so about f/5 times in a tenth.
      // Comparing the first sample with the 0 before it can add one crossing, and the rounding
      // below absorbs it.
      if ((v >= 0) != (previous >= 0)) ++crossings;
      previous = v;
    }
    // crossings × 10 / 2 is the frequency in Hz, and +50 then /100*100 rounds it to the nearest
    // hundred. For example, 500 Hz gives 100 crossings, 500, then 550/100*100 = 500, and 101
    // crossings still give 500. A peak under 1000 counts as silence.
    tones.push_back(peak < 1000 ? 0 : (crossings * 10 / 2 + 50) / 100 * 100);
  }
  return tones;
}

// The longest run of silent frames inside the captured sound (its lead-in and tail left out).
int LongestSilenceInside(const std::string& raw) {
  std::vector<int16_t> left;
  // The condition i + 3 < size takes only whole frames, and only their left sample is kept.
  for (size_t i = 0; i + 3 < raw.size(); i += 4) {
    int16_t v;
    std::memcpy(&v, raw.data() + i, 2);
    left.push_back(v);
  }
  // Samples under 50 in magnitude are silent. The silent lead-in and tail are trimmed first, so
  // only gaps between sounds are measured.
  size_t first = 0, last = left.size();
  while (first < last && std::abs(left[first]) < 50) ++first;
  while (last > first && std::abs(left[last - 1]) < 50) --last;
  int longest = 0, run = 0;
  for (size_t i = first; i < last; ++i) {
    // Any sample of 50 or more resets the run. Inside a 300 Hz tone of amplitude 6000, samples
    // change by up to about 256 each, so the run from a tone's own zero crossings stays at one or
    // two.
    run = std::abs(left[i]) < 50 ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

}  // namespace

// A 0.4 s wave played with SND_ASYNC | SND_LOOP must deliver more than two lengths of sound. After
// PlaySoundA(nullptr, 0) it must add nothing more.
TEST(MediaService, WaveFileLoopsPastItsLengthAndStops) {
  CountingSink sink;
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "a.wav", Wav(0.4));
  GstMediaControl media;
  EXPECT_EQ(media.waveOutGetNumDevs(), 1u);
  ASSERT_TRUE(media.PlaySoundA((dir / "a.wav").c_str(), SND_ASYNC | SND_LOOP));
  // One loop is 17640 frames × 4 = 70560 bytes. More than twice that proves the sound went on past
  // its length.
  const size_t oneLoop = size_t(0.4 * kRate) * 4;
  EXPECT_TRUE(WaitFor([&] { return sink.Bytes() > oneLoop * 2; })) << sink.Bytes();
  // A peak above 6000 shows the 8000-amplitude tone itself arrived, not silence.
  EXPECT_GT(sink.Peak(), 6000);
  media.PlaySoundA(nullptr, 0);
  size_t stopped = sink.Bytes();
  // The file sink writes at real-time pace (sync=true), so 400 ms, one loop's length, with no
  // growth means the playback stopped.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(sink.Bytes(), stopped);
  // A missing file fails at once, even with looping asked for.
  EXPECT_FALSE(media.PlaySoundA((dir / "missing.wav").c_str(), SND_ASYNC | SND_LOOP));
}

TEST(MediaService, Mp3PlaysEndsAndStartsAgain) {
  CountingSink sink;
  testsupport::TempDir dir;
  std::string mp3 = dir / "with space.mp3";
  // The encoder gets 20 buffers of 2205 samples, 44100 samples in all. The file name holds a
  // space, so it is single-quoted for the shell.
  ASSERT_EQ(std::system(("gst-launch-1.0 -q audiotestsrc num-buffers=20 samplesperbuffer=2205 ! audioconvert ! "
                         "lamemp3enc ! filesink location='" + mp3 + "'").c_str()),
            0);
  // A file named .mp3 that holds text must be refused at open, with a non-zero code.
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
  // More than half a second of 16-bit stereo, 88200 bytes, shows the file was heard before its
  // mode left "playing".
  EXPECT_GT(first, size_t(kRate * 4 / 2));
  EXPECT_EQ(media.mciSendStringA("stop MP3Play", nullptr, 0), 0);
  // After a stop, "from 0" starts again, and the sink must then grow by another half second.
  EXPECT_EQ(media.mciSendStringA("play MP3Play from 0", nullptr, 0), 0);
  EXPECT_EQ(Query(media, "status MP3Play mode"), "playing");
  EXPECT_TRUE(WaitFor([&] { return sink.Bytes() > first + size_t(kRate * 4 / 2); }));
  EXPECT_EQ(media.mciSendStringA("close MP3Play", nullptr, 0), 0);
  int32_t code = 0;
  // Once closed, the alias is unknown, so its status fails.
  Query(media, "status MP3Play mode", &code);
  EXPECT_NE(code, 0);
  // A reply that does not fit its buffer is a failure.
  ASSERT_EQ(media.mciSendStringA("open \"" + mp3 + "\" type MPEGVideo Alias M", nullptr, 0), 0);
  // Four bytes cannot hold the mode word and its terminator, and this is answered with
  // kReplyTooLong.
  char tiny[4];
  EXPECT_EQ(media.mciSendStringA("status M mode", tiny, sizeof tiny), kReplyTooLong);
}

TEST(MediaService, AudioCdImagePlaysTrackAfterTrack) {
  CountingSink sink;
  testsupport::TempDir dir;
  // Three tracks of one second each, raw CD audio, with its cue sheet.
  std::string bin;
  // Each track is kRate frames, exactly 75 sectors of 588 frames. So the cue times 00:01:00 and
  // 00:02:00 (minutes:seconds:frames) fall on the first samples of the 500 Hz and 700 Hz tones.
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
  // The service takes its drive from TESSARIN_CDROM, here the path of a cue sheet.
  setenv("TESSARIN_CDROM", (dir / "disc.cue").c_str(), 1);
  GstMediaControl media;
  EXPECT_EQ(media.mciSendStringA("open cdaudio", nullptr, 0), 0);
  // In tmsf format a position reads track:minutes:seconds:frames, so track 2's start is
  // 02:00:00:00.
  EXPECT_EQ(media.mciSendStringA("set cdaudio time format tmsf", nullptr, 0), 0);
  EXPECT_EQ(Query(media, "status cdaudio number of tracks"), "3");
  std::string start = Query(media, "status cdaudio position track 2");
  EXPECT_EQ(start, "02:00:00:00");
  int32_t code = 0;
  // A track past the disc's three gives a non-zero code.
  Query(media, "status cdaudio position track 4", &code);
  EXPECT_NE(code, 0);
  // A position that does not read as tmsf is refused.
  EXPECT_NE(media.mciSendStringA("play cdaudio from Error:282", nullptr, 0), 0);
  ASSERT_EQ(media.mciSendStringA("play cdaudio from " + start, nullptr, 0), 0);
  EXPECT_EQ(Query(media, "status cdaudio current track"), "2");
  EXPECT_EQ(Query(media, "status cdaudio mode"), "playing");
  // Nothing else is sent, yet play moves on into track 3 and then stops at the disc's end.
  EXPECT_TRUE(WaitFor([&] { return Query(media, "status cdaudio current track") == "3"; }));
  EXPECT_TRUE(WaitFor([&] { return Query(media, "status cdaudio mode") == "stopped"; }));
  // Tracks 2 and 3 last 2 s together. More than 1.5 s of bytes, with a peak above 4000 against the
  // tones' 6000, shows both were heard.
  EXPECT_GT(sink.Bytes(), size_t(kRate * 4 * 3 / 2));
  EXPECT_GT(sink.Peak(), 4000);
  // Played to its end, "play cdaudio" starts again from track 1.
  ASSERT_EQ(media.mciSendStringA("play cdaudio", nullptr, 0), 0);
  // After the disc ran to its end, a plain play starts from track 1.
  EXPECT_EQ(Query(media, "status cdaudio current track"), "1");
  EXPECT_EQ(media.mciSendStringA("stop cdaudio", nullptr, 0), 0);
  EXPECT_EQ(media.mciSendStringA("close cdaudio", nullptr, 0), 0);

  // A cue sheet whose image is missing: no disc answers, and nothing fails beyond that.
  testsupport::WriteFile(dir / "lost.cue", "FILE \"lost.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
  // Here the sheet's image is missing, and the track count is refused.
  setenv("TESSARIN_CDROM", (dir / "lost.cue").c_str(), 1);
  GstMediaControl lost;
  lost.mciSendStringA("open cdaudio", nullptr, 0);
  Query(lost, "status cdaudio number of tracks", &code);
  EXPECT_NE(code, 0);
  // A sheet that does not exist at all also leaves no track to report.
  setenv("TESSARIN_CDROM", (dir / "no-such.cue").c_str(), 1);
  GstMediaControl none;
  none.mciSendStringA("open cdaudio", nullptr, 0);
  Query(none, "status cdaudio current track", &code);
  EXPECT_NE(code, 0);
}

TEST(MediaService, AFailedOpenLeavesTheCdClosed) {
  // No drive at all (an empty name is none), a drive that is not there, a sheet whose image is
  // missing: the open fails, and every later command is answered as to a device not open.
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "lost.cue", "FILE \"lost.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
  for (const std::string& drive : {std::string(""), std::string("/dev/no-such-drive"), dir / "lost.cue"}) {
    setenv("TESSARIN_CDROM", drive.c_str(), 1);
    GstMediaControl media;
    // Each drive named here must fail the open.
    EXPECT_NE(media.mciSendStringA("open cdaudio", nullptr, 0), 0) << drive;
    // Every command, "close" and an upper-case spelling among them, gets an empty reply and
    // kUnknownDevice, as if the device had never been opened.
    for (const char* command :
         {"set cdaudio time format tmsf", "status cdaudio current track", "status cdaudio number of tracks",
          "status cdaudio mode", "status cdaudio position track 1", "play cdaudio", "play cdaudio from 01:00:00:00",
          "STATUS CDAUDIO CURRENT TRACK", "stop cdaudio", "close cdaudio"}) {
      int32_t code = 0;
      EXPECT_EQ(Query(media, command, &code), "") << drive << ": " << command;
      EXPECT_EQ(code, kUnknownDevice) << drive << ": " << command;
    }
  }
  // The variable is removed so that later tests do not inherit the last drive.
  unsetenv("TESSARIN_CDROM");
}

TEST(CueSheet, OneFilePerTrackGivesTheSameDiscAsOneFile) {
  testsupport::TempDir dir;
  // Track 2 keeps a two-second pregap at the head of its own file, as rips do.
  const std::string one = ToneSectors(1, 300), twoPregap = ToneSectors(2, 400), two = ToneSectors(1, 500),
                    three = ToneSectors(1.2, 700);
  // The single image is the three files joined, so sector numbers agree between the two layouts.
  testsupport::WriteFile(dir / "disc.bin", one + twoPregap + two + three);
  testsupport::WriteFile(dir / "t1.bin", one);
  testsupport::WriteFile(dir / "t2.bin", twoPregap + two);
  testsupport::WriteFile(dir / "t3.bin", three);
  // In the single sheet, track 2's INDEX 00 at 1 s marks where its pregap begins, INDEX 01 at 3 s
  // is its start, and track 3 begins at 4 s. In the per-track sheet the same times are counted
  // from the head of each file.
  const std::string single = "FILE \"disc.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n"
                             "  INDEX 00 00:01:00\n  INDEX 01 00:03:00\n TRACK 03 AUDIO\n  INDEX 01 00:04:00\n";
  const std::string perTrack = "FILE \"t1.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\nFILE \"t2.bin\" BINARY\n"
                               " TRACK 02 AUDIO\n  INDEX 00 00:00:00\n  INDEX 01 00:02:00\nFILE \"t3.bin\" BINARY\n"
                               " TRACK 03 AUDIO\n  INDEX 01 00:00:00\n";
  std::optional<CueDisc> a = ParseCueSheet(single, dir.path()), b = ParseCueSheet(perTrack, dir.path());
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->tracks.size(), 3u);
  ASSERT_EQ(b->tracks.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(a->tracks[i].number, b->tracks[i].number);
    EXPECT_EQ(a->tracks[i].pregap, b->tracks[i].pregap) << i;
    EXPECT_EQ(a->tracks[i].start, b->tracks[i].start) << i;
    EXPECT_EQ(a->tracks[i].last, b->tracks[i].last) << i;
  }
  // The pregap field holds the sector of track 2's INDEX 00, 75, so track 1 ends at 74. INDEX 01
  // at 3 s is 3 × 75 = 225.
  EXPECT_EQ(a->tracks[1].pregap, 75);  // the pregap is track 2's: track 1 ends before it
  EXPECT_EQ(a->tracks[0].last, 74);
  EXPECT_EQ(a->tracks[1].start, 225);
  // Track 3 starts at sector 300 and lasts int(1.2 × 75) = 90 sectors, so its last sector is 389.
  EXPECT_EQ(a->tracks[2].last, 300 + 90 - 1);
  // Every sector reads the same from both.
  testsupport::WriteFile(dir / "single.cue", single);
  testsupport::WriteFile(dir / "tracks.cue", perTrack);
  // Reads every sector from 0 through the last track's last sector into one buffer of
  // kCdSectorBytes per sector.
  auto readAll = [&](const std::string& sheet) {
    std::unique_ptr<DiscReader> disc = OpenDiscReader(dir / sheet);
    std::vector<DiscTrack> toc = disc->ReadToc();
    std::string sound(size_t(toc.back().last + 1) * kCdSectorBytes, '\0');
    EXPECT_TRUE(disc->ReadAudio(0, toc.back().last + 1, reinterpret_cast<uint8_t*>(sound.data())));
    return sound;
  };
  EXPECT_EQ(readAll("single.cue"), readAll("tracks.cue"));
  // A file that ends in a short sector reads on after it: the disc played to its end plays
  // again from its start.
  testsupport::WriteFile(dir / "short.bin", one + std::string(100, '\x05'));
  testsupport::WriteFile(dir / "short.cue", "FILE \"short.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n");
  {
    std::unique_ptr<DiscReader> disc = OpenDiscReader(dir / "short.cue");
    ASSERT_EQ(disc->ReadToc().back().last, 75);
    std::string sector(kCdSectorBytes, '\0');
    auto* bytes = reinterpret_cast<uint8_t*>(sector.data());
    ASSERT_TRUE(disc->ReadAudio(75, 1, bytes));
    EXPECT_EQ(sector, std::string(100, '\x05') + std::string(kCdSectorBytes - 100, '\0'));
    // Sector 0 read right after shows the disc can be read again from its start.
    ASSERT_TRUE(disc->ReadAudio(0, 1, bytes));
    EXPECT_EQ(sector, one.substr(0, kCdSectorBytes));
  }
  // Sheets that name what cannot be read describe no disc.
  for (const char* bad : {"FILE \"missing.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n",
                          "FILE \"t1.bin\" WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n",
                          "FILE \"t1.bin\" BINARY\n TRACK 01 AUDIO\n", "TRACK 01 AUDIO\n  INDEX 01 00:00:00\n",
                          "FILE \"t1.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:99:00\n",
                          // times past the image's end, a huge one too (it must not wrap round into it)
                          "FILE \"t1.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n"
                          "  INDEX 01 00:05:00\n",
                          "FILE \"t1.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n"
                          "  INDEX 01 954438:00:00\n",
                          "FILE \"t1.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n"
                          "  INDEX 01 2147483647:00:00\n",
                          "FILE \"t1.bin\" BINARY\n TRACK 01 AUDIO\n  PREGAP 954438:00:00\n  INDEX 01 00:00:00\n",
                          // tracks numbered backwards, an index 02 before the 01, a file before any track
                          "FILE \"t1.bin\" BINARY\n TRACK 05 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n"
                          "  INDEX 01 00:00:30\n",
                          "FILE \"t1.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 02 00:00:00\n  INDEX 01 00:00:30\n",
                          "FILE \"t1.bin\" BINARY\nFILE \"t3.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n"})
    EXPECT_FALSE(ParseCueSheet(bad, dir.path())) << bad;
}

namespace {
// CountingSink sets TESSARIN_AUDIO_SINK in its constructor. Members are built in declaration
// order, so that is done before media is constructed. Use writes the sheet, points TESSARIN_CDROM
// at it and opens cdaudio, so the image files must be written into dir first.
struct Disc {
  CountingSink sink;
  testsupport::TempDir dir;
  GstMediaControl media;
  void Use(const std::string& sheet) {
    testsupport::WriteFile(dir / "disc.cue", sheet);
    setenv("TESSARIN_CDROM", (dir / "disc.cue").c_str(), 1);
    // A failed ASSERT in this helper returns only from Use, not from the test.
    ASSERT_EQ(media.mciSendStringA("open cdaudio", nullptr, 0), 0);
  }
  std::string Ask(const std::string& command) { return Query(media, command); }
};
}  // namespace

TEST(MediaService, DataTracksAreNeverPlayedAndKeepTheirNumbers) {
  {  // a data track first: "track 2" is the disc's second track, the first audio one
    Disc d;
    // Data sectors hold the sample 0x7F7F on every channel. The tones peak at 6000, so a peak
    // under 7000 means no data byte was played.
    testsupport::WriteFile(d.dir / "disc.bin", DataSectors(1) + ToneSectors(1, 500) + ToneSectors(1, 700));
    d.Use("FILE \"disc.bin\" BINARY\n TRACK 01 MODE1/2352\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n"
          "  INDEX 01 00:01:00\n TRACK 03 AUDIO\n  INDEX 01 00:02:00\n");
    EXPECT_EQ(d.Ask("status cdaudio number of tracks"), "3");
    // The start of track 2 is asked for and then played from, so track numbers count the data
    // track.
    ASSERT_EQ(d.media.mciSendStringA("play cdaudio from " + d.Ask("status cdaudio position track 2"), nullptr, 0), 0);
    EXPECT_EQ(d.Ask("status cdaudio current track"), "2");
    EXPECT_TRUE(WaitFor([&] { return d.Ask("status cdaudio mode") == "stopped"; }));
    std::vector<int> tones = TonesHeard(testsupport::ReadFile(d.sink.file));
    EXPECT_NE(std::find(tones.begin(), tones.end(), 500), tones.end());
    EXPECT_NE(std::find(tones.begin(), tones.end(), 700), tones.end());
    EXPECT_LT(d.sink.Peak(), 7000);  // the data track's bytes were never heard
    // A data track has no start to give out or to play from, as a track the disc lacks.
    int32_t code = 0;
    Query(d.media, "status cdaudio position track 1", &code);
    // The data track's start is refused with kOutOfRange, both when asked for and when played
    // from.
    EXPECT_EQ(code, kOutOfRange);
    EXPECT_EQ(d.media.mciSendStringA("play cdaudio from 01:00:00:00", nullptr, 0), kOutOfRange);
  }
  {  // a game disc ripped one file per track, data first: "play cdaudio" (as the CD monitor
     // sends it) starts at the first audio track, at once and again after the end
    Disc d;
    testsupport::WriteFile(d.dir / "t1.bin", DataSectors(2));
    // Track 2's file begins with its 2 s silent pregap (INDEX 00), and INDEX 01 at 2 s skips it.
    testsupport::WriteFile(d.dir / "t2.bin", SilentSectors(2) + ToneSectors(1, 500));
    testsupport::WriteFile(d.dir / "t3.bin", ToneSectors(1, 700));
    d.Use("FILE \"t1.bin\" BINARY\n TRACK 01 MODE1/2352\n  INDEX 01 00:00:00\nFILE \"t2.bin\" BINARY\n"
          " TRACK 02 AUDIO\n  INDEX 00 00:00:00\n  INDEX 01 00:02:00\nFILE \"t3.bin\" BINARY\n TRACK 03 AUDIO\n"
          "  INDEX 01 00:00:00\n");
    // Before any play, the current track reads 1 even though that track is data.
    EXPECT_EQ(d.Ask("status cdaudio current track"), "1");
    for (int round = 0; round < 2; ++round) {
      // A plain play begins at track 2, the first audio track, on the first round and again after
      // the disc has ended.
      ASSERT_EQ(d.media.mciSendStringA("play cdaudio", nullptr, 0), 0) << round;
      EXPECT_EQ(d.Ask("status cdaudio current track"), "2") << round;
      EXPECT_TRUE(WaitFor([&] { return d.Ask("status cdaudio mode") == "stopped"; })) << round;
    }
    std::vector<int> tones = TonesHeard(testsupport::ReadFile(d.sink.file));
    EXPECT_NE(std::find(tones.begin(), tones.end(), 500), tones.end());
    EXPECT_NE(std::find(tones.begin(), tones.end(), 700), tones.end());
    EXPECT_LT(d.sink.Peak(), 7000);
  }
  {  // a disc of data only has nothing to play
    Disc d;
    testsupport::WriteFile(d.dir / "disc.bin", DataSectors(1));
    d.Use("FILE \"disc.bin\" BINARY\n TRACK 01 MODE1/2352\n  INDEX 01 00:00:00\n");
    // With no audio track, the play fails with kPlaybackFailed and the mode stays stopped.
    EXPECT_EQ(d.media.mciSendStringA("play cdaudio", nullptr, 0), kPlaybackFailed);
    EXPECT_EQ(d.Ask("status cdaudio mode"), "stopped");
  }
  {  // a data track last (CD-Extra): the audio is heard once, and then the disc has ended
    Disc d;
    testsupport::WriteFile(d.dir / "disc.bin", ToneSectors(1, 300) + ToneSectors(1, 500) + DataSectors(2));
    d.Use("FILE \"disc.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n"
          "  INDEX 01 00:01:00\n TRACK 03 MODE1/2352\n  INDEX 01 00:02:00\n");
    ASSERT_EQ(d.media.mciSendStringA("play cdaudio from 01:00:00:00", nullptr, 0), 0);
    EXPECT_TRUE(WaitFor([&] { return d.Ask("status cdaudio mode") == "stopped"; }));
    EXPECT_EQ(d.Ask("status cdaudio current track"), "2");
    std::vector<int> tones = TonesHeard(testsupport::ReadFile(d.sink.file));
    // Equal numbers of tenths at 300 and 500 Hz show that each track was heard for the same
    // length, not repeated.
    EXPECT_EQ(std::count(tones.begin(), tones.end(), 300), std::count(tones.begin(), tones.end(), 500));
    // The bound is two seconds of sound plus a fifth of a second, 176400 + 35280 bytes, so the 2 s
    // data track never reached the sink.
    EXPECT_LE(d.sink.Bytes(), size_t(kRate) * 4 * 2 + size_t(kRate) * 4 / 5);
    EXPECT_LT(d.sink.Peak(), 7000);
  }
}

TEST(MediaService, ADiscPlaysThroughWithoutGapsUnasked) {
  Disc d;
  testsupport::WriteFile(d.dir / "t1.bin", ToneSectors(1, 300));
  testsupport::WriteFile(d.dir / "t2.bin", ToneSectors(1, 500));
  testsupport::WriteFile(d.dir / "t3.bin", ToneSectors(1, 700));
  d.Use("FILE \"t1.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\nFILE \"t2.bin\" BINARY\n TRACK 02 AUDIO\n"
        "  INDEX 01 00:00:00\nFILE \"t3.bin\" BINARY\n TRACK 03 AUDIO\n  INDEX 01 00:00:00\n");
  ASSERT_EQ(d.media.mciSendStringA("play cdaudio from 01:00:00:00", nullptr, 0), 0);
  // Nobody asks for the status while the disc plays: it goes on by itself.
  std::this_thread::sleep_for(std::chrono::milliseconds(3600));
  EXPECT_EQ(d.Ask("status cdaudio mode"), "stopped");
  const std::string raw = testsupport::ReadFile(d.sink.file);
  // At most one sector, 588 frames × 4 = 2352 bytes, may be missing from the three seconds.
  EXPECT_GE(raw.size(), size_t(kRate) * 4 * 3 - 4 * 588);
  // kRate × 20 / 1000 = 882 frames of silence is allowed at a track boundary.
  EXPECT_LE(LongestSilenceInside(raw), kRate * 20 / 1000);  // at most 20 ms at a boundary
  std::vector<int> tones = TonesHeard(raw);
  // Each tone must fill at least 8 of its roughly 10 tenths.
  for (int tone : {300, 500, 700}) EXPECT_GE(std::count(tones.begin(), tones.end(), tone), 8) << tone;
}

TEST(MediaService, StoppedDiscSaysStoppedAndResumes) {
  Disc d;
  testsupport::WriteFile(d.dir / "disc.bin", ToneSectors(2, 300) + ToneSectors(2, 500));
  d.Use("FILE \"disc.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 01 00:02:00\n");
  ASSERT_EQ(d.media.mciSendStringA("play cdaudio from 02:00:00:00", nullptr, 0), 0);
  EXPECT_EQ(d.Ask("status cdaudio mode"), "playing");
  ASSERT_EQ(d.media.mciSendStringA("stop cdaudio", nullptr, 0), 0);
  EXPECT_EQ(d.Ask("status cdaudio mode"), "stopped");
  EXPECT_EQ(d.Ask("status cdaudio current track"), "2");
  // Unlike a disc played to its end, a stopped one resumes on its current track, 2, not on track
  // 1.
  ASSERT_EQ(d.media.mciSendStringA("play cdaudio", nullptr, 0), 0);
  EXPECT_EQ(d.Ask("status cdaudio mode"), "playing");
  EXPECT_EQ(d.Ask("status cdaudio current track"), "2");
}

TEST(MediaService, AFileNameWithQuotesPlays) {
  CountingSink sink;
  testsupport::TempDir dir;
  const std::string wav = dir / "say \"hello\" twice.wav";
  testsupport::WriteFile(wav, Wav(0.5));
  GstMediaControl media;
  // The path holds quotes of its own, and it is wrapped in quotes for the command.
  ASSERT_EQ(media.mciSendStringA("open \"" + wav + "\" type MPEGVideo Alias MP3Play", nullptr, 0), 0);
  ASSERT_EQ(media.mciSendStringA("play MP3Play", nullptr, 0), 0);
  // A quarter second of sound is kRate bytes: 11025 frames × 4.
  EXPECT_TRUE(WaitFor([&] { return sink.Bytes() > size_t(kRate) * 4 / 4; }));
  // The split keeps the inner quotes as part of the one argument and drops only the outer pair.
  EXPECT_EQ(SplitCommand("open \"/a \"b\" c.mp3\" type MPEGVideo Alias M"),
            (std::vector<std::string>{"open", "/a \"b\" c.mp3", "type", "MPEGVideo", "Alias", "M"}));
}
