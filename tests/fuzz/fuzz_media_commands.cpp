// The media service's reading of command texts (no device is opened: "open" is left out).
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/media/gst_media_control.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string command(reinterpret_cast<const char*>(data), size);
  platform::media::SplitCommand(command);
  int track = 0, frames = 0;
  platform::media::ParseTmsf(command, &track, &frames);
  if (command.find("open") != std::string::npos || command.find("OPEN") != std::string::npos) return 0;
  static platform::media::GstMediaControl media;
  char reply[64];
  media.mciSendStringA(command, reply, sizeof reply);
  media.mciSendStringA(command, nullptr, 0);
  return 0;
}
