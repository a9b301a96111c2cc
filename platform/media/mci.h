// The media control service: text commands for the CD drive and for music files,
// and looping wave sound.
#pragma once
#include <cstdint>
#include <string>

namespace platform::media {

constexpr uint32_t SND_ASYNC = 0x1;
constexpr uint32_t SND_LOOP = 0x8;

class MediaControl {
 public:
  virtual ~MediaControl() = default;
  // Runs one command text; 0 on success. With capacity 0 no reply is wanted. A reply is
  // NUL-ended inside the buffer; one that does not fit is a failure.
  virtual int32_t mciSendStringA(const std::string& command, char* reply, uint32_t capacity) = 0;
  // Describes an error code into the buffer; false when the code is unknown.
  virtual bool mciGetErrorStringA(int32_t code, char* buffer, uint32_t capacity) = 0;
  // Plays a wave file (flags SND_ASYNC | SND_LOOP loop it) or, with no name, stops any.
  virtual bool PlaySoundA(const char* name, uint32_t flags) = 0;
  virtual uint32_t waveOutGetNumDevs() = 0;
};
}  // namespace platform::media
