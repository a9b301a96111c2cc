// The media control service, loaded from its module (GStreamer and libcdio with it) at the
// first request. A run without music never maps those libraries; one with music loads them
// once and keeps them to the end, since sound may play until the process ends.
//
// Without the module (not installed, or its libraries missing) every command fails as a
// device that is not ready, no wave device is counted and no sound plays.
#pragma once
#include <memory>
#include <string>

#include "platform/media/mci.h"

namespace platform::media {
constexpr const char* kMediaModuleFile = "tessarin-media.so";
constexpr const char* kMediaModuleEntry = "tessarin_create_media_control";

class MediaOnDemand : public MediaControl {
 public:
  MediaOnDemand();
  ~MediaOnDemand() override;
  int32_t mciSendStringA(const std::string& command, char* reply, uint32_t capacity) override;
  bool mciGetErrorStringA(int32_t code, char* buffer, uint32_t capacity) override;
  bool PlaySoundA(const char* name, uint32_t flags) override;
  uint32_t waveOutGetNumDevs() override;

 private:
  MediaControl* Service();  // loads the module at the first call; null when it cannot
  bool tried_ = false;
  std::unique_ptr<MediaControl> service_;
};
}  // namespace platform::media

// The module's entry point: a new service, owned by the caller.
extern "C" platform::media::MediaControl* tessarin_create_media_control();
