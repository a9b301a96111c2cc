/*
 * Loads the media service once, at the first call of any method, and forwards every call to it.
 * Service sets tried_ before loading, so a load that fails is never tried again and later calls
 * get null at once. Without a service each method returns its own failure value.
 */
#include "platform/media/media_on_demand.h"

#include "platform/media/gst_media_control.h"  // its error codes; its code only when built in
#include "platform/system/debug_log.h"
#include "platform/system/modules.h"

namespace platform::media {
namespace {
// Built in, the service is made directly; otherwise the module is opened beside the program and
// its entry point called, and a failure to find either is logged with its reason and gives null.
std::unique_ptr<MediaControl> LoadService() {
#ifdef TESSARIN_MEDIA_BUILT_IN
  return std::make_unique<GstMediaControl>();
#else
  std::string why;
  void* module = platform::LoadModuleBesideProgram(kMediaModuleFile, &why);  // kept loaded to the end
  auto create = reinterpret_cast<decltype(&tessarin_create_media_control)>(
      module ? platform::ModuleEntry(module, kMediaModuleEntry) : nullptr);
  if (create == nullptr) {
    platform::DebugSkip("music", "the media module cannot be loaded: " + (module ? "no entry point" : why));
    return nullptr;
  }
  // The entry point returns a new object owned by the caller, so the unique_ptr takes it over.
  return std::unique_ptr<MediaControl>(create());
#endif
}
}  // namespace

MediaOnDemand::MediaOnDemand() = default;
MediaOnDemand::~MediaOnDemand() = default;

MediaControl* MediaOnDemand::Service() {
  // The flag is set before the load, so a null result is remembered and never retried.
  if (!tried_) {
    tried_ = true;
    service_ = LoadService();
  }
  return service_.get();
}

int32_t MediaOnDemand::mciSendStringA(const std::string& command, char* reply, uint32_t capacity) {
  if (MediaControl* s = Service()) return s->mciSendStringA(command, reply, capacity);
  // The reply is made an empty string so a caller reading it finds no leftover text.
  if (reply != nullptr && capacity > 0) reply[0] = '\0';
  return kDeviceNotReady;
}

bool MediaOnDemand::mciGetErrorStringA(int32_t code, char* buffer, uint32_t capacity) {
  MediaControl* s = Service();
  return s != nullptr && s->mciGetErrorStringA(code, buffer, capacity);
}

bool MediaOnDemand::PlaySoundA(const char* name, uint32_t flags) {
  MediaControl* s = Service();
  return s != nullptr && s->PlaySoundA(name, flags);
}

uint32_t MediaOnDemand::waveOutGetNumDevs() {
  MediaControl* s = Service();
  // No service counts as no wave device.
  return s != nullptr ? s->waveOutGetNumDevs() : 0;
}
}  // namespace platform::media
