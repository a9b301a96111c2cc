#include "platform/win32/mci_media.h"

#include <cstring>
#include <vector>

#include "platform/system/debug_log.h"
#include "platform/win32/windows_api.h"

#include <mmsystem.h>

namespace platform::win32 {
namespace {
// Copies text with its terminating NUL into the caller's buffer; false when it does not fit.
bool CopyOut(const std::string& text, char* buffer, uint32_t capacity) {
  if (buffer == nullptr || text.size() + 1 > capacity) return false;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

void Trace(const std::string& what) {
  if (platform::DebugEnabled()) platform::DebugSkip("media", what);
}
}  // namespace

int32_t MciMediaControl::mciSendStringA(const std::string& command, char* reply, uint32_t capacity) {
  // A reply in UTF-16 takes no more characters than the caller's buffer has bytes.
  std::vector<wchar_t> wide(capacity > 0 ? capacity : 1, L'\0');
  MCIERROR code = mciSendStringW(Wide(command).c_str(), capacity > 0 ? wide.data() : nullptr, capacity, nullptr);
  std::string text;
  if (code == 0 && capacity > 0) {
    text = Utf8(wide.data());
    if (!CopyOut(text, reply, capacity)) code = MCIERR_PARAM_OVERFLOW;
  }
  Trace("\"" + command + "\" -> " + std::to_string(code) + (text.empty() ? "" : " \"" + text + "\""));
  return int32_t(code);
}

bool MciMediaControl::mciGetErrorStringA(int32_t code, char* buffer, uint32_t capacity) {
  wchar_t text[256] = {};
  if (!mciGetErrorStringW(MCIERROR(code), text, 256)) return false;
  return CopyOut(Utf8(text), buffer, capacity);
}

bool MciMediaControl::PlaySoundA(const char* name, uint32_t flags) {
  const BOOL played = name == nullptr ? PlaySoundW(nullptr, nullptr, flags) : PlaySoundW(Wide(name).c_str(), nullptr, flags);
  Trace(std::string("PlaySound(") + (name ? "\"" + std::string(name) + "\"" : "nothing") + ", " + std::to_string(flags) +
        ") -> " + (played ? "played" : "failed"));
  return played != FALSE;
}

uint32_t MciMediaControl::waveOutGetNumDevs() {
  const uint32_t devices = ::waveOutGetNumDevs();
  Trace("waveOutGetNumDevs -> " + std::to_string(devices));
  return devices;
}
}  // namespace platform::win32
