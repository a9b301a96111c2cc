// The entry point of the media module (tessarin-media.so).
#include "platform/media/gst_media_control.h"
#include "platform/media/media_on_demand.h"

extern "C" __attribute__((visibility("default"))) platform::media::MediaControl* tessarin_create_media_control() {
  return new platform::media::GstMediaControl();
}
