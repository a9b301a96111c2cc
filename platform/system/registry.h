// The per-user registry, kept as a REGEDIT4 text file:
// $XDG_CONFIG_HOME/tessarin/user.reg (~/.config/tessarin/user.reg when unset).
//
// Provided: opening a key under HKEY_CURRENT_USER for querying, and reading a value
// with the type and size rules of the window system: dword: (4 bytes, REG_DWORD),
// "string" (its bytes plus a terminating zero, REG_SZ), hex: (REG_BINARY), hex(N):
// (type N); a value that does not fit the caller's buffer fails with ERROR_MORE_DATA
// and reports the size needed. Names of keys and values are case-insensitive.
// The file is read line by line as regedit writes it (registry_file.h): a line that cannot be
// read is skipped; a value whose line cannot be read fails with ERROR_INVALID_DATA (which the
// system's registry never returns), so that a caller can fail closed.
// Writing: one dword value, the rest of the file kept as it is (for turning the lock on).
// Not provided: writing other types, other root keys, enumeration, security.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace platform {
constexpr int32_t ERROR_SUCCESS = 0;
constexpr int32_t ERROR_FILE_NOT_FOUND = 2;
constexpr int32_t ERROR_INVALID_HANDLE = 6;
constexpr int32_t ERROR_INVALID_DATA = 13;
constexpr int32_t ERROR_MORE_DATA = 234;
constexpr uint32_t REG_SZ = 1;
constexpr uint32_t REG_BINARY = 3;
constexpr uint32_t REG_DWORD = 4;
constexpr uint32_t KEY_QUERY_VALUE = 1;

struct RegistryKey;  // an open key
using HKEY = RegistryKey*;
extern const HKEY HKEY_CURRENT_USER;

// The registry file in use: TESSARIN's fixed per-user location.
std::string RegistryFilePath();

int32_t RegOpenKeyExA(HKEY root, const std::string& subKey, uint32_t options, uint32_t access,
                      HKEY* result);
int32_t RegQueryValueExA(HKEY key, const std::string& valueName, uint32_t* reserved,
                         uint32_t* type, uint8_t* data, uint32_t* size);
int32_t RegCloseKey(HKEY key);

// Sets a dword value under HKEY_CURRENT_USER\subKey, replacing it or adding it (and the key),
// every other line of the file kept; the file is replaced whole. False when it cannot be.
bool WriteDwordValue(const std::string& subKey, const std::string& valueName, uint32_t value);
}  // namespace platform
