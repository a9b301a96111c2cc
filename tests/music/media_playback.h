// What the media service's tests share: CD audio made in memory, the sound counted where it
// arrives (a raw file sink at real-time pace, TESSARIN_AUDIO_SINK), and the service's replies.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/media/gst_media_control.h"
#include "tests/support/temp_dir.h"

namespace mediatest {

constexpr int kRate = 44100;

// Raw CD audio (16-bit stereo, 75 sectors of 588 frames a second), the same sample on both
// channels.
inline std::string CdAudio(double seconds, const std::function<int16_t(int frame)>& sample) {
  const int frames = int(seconds * 75) * 588;
  std::string data;
  data.reserve(size_t(frames) * 4);
  for (int i = 0; i < frames; ++i) {
    const int16_t v = sample(i);
    data.append(reinterpret_cast<const char*>(&v), 2);
    data.append(reinterpret_cast<const char*>(&v), 2);
  }
  return data;
}

// A tone per track, so the captured sound shows which track played.
inline std::string ToneSectors(double seconds, int hz) {
  return CdAudio(seconds, [hz](int i) { return int16_t(6000 * std::sin(2 * M_PI * hz * i / kRate)); });
}

inline std::string SilentSectors(double seconds) {
  return CdAudio(seconds, [](int) { return int16_t(0); });
}

// A data track's bytes: loud if ever played as sound, which must never happen.
inline std::string DataSectors(double seconds) {
  return CdAudio(seconds, [](int) { return int16_t(0x7F7F); });
}

struct CountingSink {
  testsupport::TempDir dir;
  std::string file = dir / "samples.raw";
  CountingSink() {
    const std::string sink = "audioconvert ! audioresample ! audio/x-raw,format=S16LE,channels=2,rate=44100 ! "
                             "filesink sync=true append=true location=" + file;
    setenv("TESSARIN_AUDIO_SINK", sink.c_str(), 1);
  }
  size_t Bytes() const { return std::filesystem::exists(file) ? std::filesystem::file_size(file) : 0; }
  int Peak() const {
    const std::string raw = testsupport::ReadFile(file);
    int peak = 0;
    for (size_t i = 0; i + 1 < raw.size(); i += 2) {
      int16_t v;
      std::memcpy(&v, raw.data() + i, 2);
      peak = std::max(peak, std::abs(int(v)));
    }
    return peak;
  }
};

// Sound counted as it arrives, through a named pipe (a file sink cannot count what a flushing
// seek restarts: it cuts its file back on every flush, and a loop at a stream's end flushes).
class ArrivingSound {
 public:
  ArrivingSound() {
    mkfifo(pipe_.c_str(), 0600);
    const std::string sink = "audioconvert ! audioresample ! audio/x-raw,format=S16LE,channels=2,rate=44100 ! "
                             "filesink sync=true location=" + pipe_;
    setenv("TESSARIN_AUDIO_SINK", sink.c_str(), 1);
    reader_ = std::thread([this] {
      // Each player opens the pipe anew; read every one of them to its end.
      while (!stopping_) {
        const int fd = open(pipe_.c_str(), O_RDONLY);
        if (fd < 0) return;
        char buffer[65536];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) bytes_ += size_t(n);
        close(fd);
      }
    });
  }
  ~ArrivingSound() {
    stopping_ = true;
    // A reader waiting for a writer is let go by one that writes nothing.
    const int fd = open(pipe_.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) close(fd);
    reader_.join();
  }
  size_t Bytes() const { return bytes_; }

 private:
  testsupport::TempDir dir_;
  std::string pipe_ = dir_ / "sound";
  std::atomic<size_t> bytes_{0};
  std::atomic<bool> stopping_{false};
  std::thread reader_;
};

inline std::string Query(platform::media::GstMediaControl& m, const std::string& command, int32_t* code = nullptr) {
  char reply[512] = {0};
  const int32_t c = m.mciSendStringA(command, reply, sizeof reply);
  if (code) *code = c;
  return reply;
}

inline bool WaitFor(const std::function<bool()>& done,
                    std::chrono::milliseconds deadline = std::chrono::seconds(15)) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

}  // namespace mediatest
