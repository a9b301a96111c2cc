// The program's registry interface on Windows: the system registry itself.
//
// Provided: keys under HKEY_CURRENT_USER opened for querying, values read with the system's
// own type and size rules, one dword value written. Not provided: other root keys.
#include "platform/system/registry.h"

#include "platform/win32/registry_calls.h"

namespace platform {
struct RegistryKey {
  void* handle = nullptr;  // the system's key; none for the root
};

namespace {
RegistryKey currentUserRoot;
}  // namespace

const HKEY HKEY_CURRENT_USER = &currentUserRoot;

std::string RegistryFilePath() {
  return "HKEY_CURRENT_USER";  // the system's own registry
}

int32_t RegOpenKeyExA(HKEY root, const std::string& subKey, uint32_t, uint32_t access, HKEY* result) {
  if (root != HKEY_CURRENT_USER || result == nullptr) return ERROR_INVALID_HANDLE;
  void* handle = nullptr;
  const int32_t status = win32::OpenCurrentUserKey(subKey, access, &handle);
  *result = status == ERROR_SUCCESS ? new RegistryKey{handle} : nullptr;
  return status;
}

int32_t RegQueryValueExA(HKEY key, const std::string& valueName, uint32_t*, uint32_t* type, uint8_t* data,
                         uint32_t* size) {
  if (key == nullptr || key == HKEY_CURRENT_USER) return ERROR_INVALID_HANDLE;
  return win32::QueryValue(key->handle, valueName, type, data, size);
}

int32_t RegCloseKey(HKEY key) {
  if (key == nullptr || key == HKEY_CURRENT_USER) return ERROR_INVALID_HANDLE;
  const int32_t status = win32::CloseKey(key->handle);
  delete key;
  return status;
}

bool WriteDwordValue(const std::string& subKey, const std::string& valueName, uint32_t value) {
  return win32::SetCurrentUserDword(subKey, valueName, value);
}
}  // namespace platform
