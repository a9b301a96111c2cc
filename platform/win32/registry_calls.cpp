// The system registry through its ANSI calls, as the saver password flag is read: key and value
// names are plain ASCII, and a value's bytes and size follow the ANSI rules.
#include "platform/win32/registry_calls.h"

#include "platform/win32/windows_api.h"

namespace platform::win32 {
int32_t OpenCurrentUserKey(const std::string& subKey, uint32_t access, void** key) {
  HKEY opened = nullptr;
  const LONG result = RegOpenKeyExA(HKEY_CURRENT_USER, subKey.c_str(), 0, access, &opened);
  *key = result == ERROR_SUCCESS ? opened : nullptr;
  return result;
}

int32_t QueryValue(void* key, const std::string& valueName, uint32_t* type, uint8_t* data, uint32_t* size) {
  DWORD t = type ? *type : 0, n = size ? *size : 0;
  const LONG result = RegQueryValueExA(HKEY(key), valueName.c_str(), nullptr, &t, data, size ? &n : nullptr);
  if (type) *type = t;
  if (size) *size = n;
  return result;
}

int32_t CloseKey(void* key) {
  return RegCloseKey(HKEY(key));
}

bool SetCurrentUserDword(const std::string& subKey, const std::string& valueName, uint32_t value) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, subKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  const DWORD data = value;
  const bool ok = RegSetValueExA(key, valueName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), 4) ==
                  ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}
}  // namespace platform::win32
