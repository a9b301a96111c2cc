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

// MCI and PlaySound take no path longer than MAX_PATH: a longer one is given by its short
// (8.3) form where the volume has them; otherwise as it is (and the open fails as for a
// missing file).
std::wstring PathMciTakes(const std::wstring& path) {
  if (path.size() < MAX_PATH) return path;
  std::wstring extended = path;
  if (path.rfind(L"\\\\", 0) != 0) extended.insert(0, L"\\\\?\\");
  std::wstring shortPath(path.size() + 1, L'\0');
  const DWORD n = GetShortPathNameW(extended.c_str(), shortPath.data(), DWORD(shortPath.size()));
  if (n == 0 || n >= shortPath.size()) return path;
  shortPath.resize(n);
  if (shortPath.rfind(L"\\\\?\\", 0) == 0) shortPath.erase(0, 4);
  return shortPath.size() < MAX_PATH ? shortPath : path;
}

// The command with a quoted path after "open" given in a form MCI takes.
std::wstring CommandMciTakes(const std::string& command) {
  std::wstring wide = Wide(command);
  if (wide.size() < 6 || _wcsnicmp(wide.c_str(), L"open \"", 6) != 0) return wide;
  const size_t close = wide.find(L'"', 6);
  if (close == std::wstring::npos) return wide;
  return wide.substr(0, 6) + PathMciTakes(wide.substr(6, close - 6)) + wide.substr(close);
}
}  // namespace

int32_t MciMediaControl::mciSendStringA(const std::string& command, char* reply, uint32_t capacity) {
  // A reply in UTF-16 takes no more characters than the caller's buffer has bytes.
  std::vector<wchar_t> wide(capacity > 0 ? capacity : 1, L'\0');
  MCIERROR code = mciSendStringW(CommandMciTakes(command).c_str(), capacity > 0 ? wide.data() : nullptr, capacity, nullptr);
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
  const BOOL played =
      name == nullptr ? PlaySoundW(nullptr, nullptr, flags) : PlaySoundW(PathMciTakes(Wide(name)).c_str(), nullptr, flags);
  std::string said = "PlaySound(";
  if (name != nullptr) said.append("\"").append(name).append("\"");
  else said.append("nothing");
  Trace(said + ", " + std::to_string(flags) + ") -> " + (played ? "played" : "failed"));
  return played != FALSE;
}

uint32_t MciMediaControl::waveOutGetNumDevs() {
  const uint32_t devices = ::waveOutGetNumDevs();
  Trace("waveOutGetNumDevs -> " + std::to_string(devices));
  return devices;
}
}  // namespace platform::win32
