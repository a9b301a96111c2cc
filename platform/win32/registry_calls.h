// The system registry's own calls, with plain types, for the one file that also sees the
// program's registry interface (its names and the system's macros of the same names clash).
#pragma once
#include <cstdint>
#include <string>

namespace platform::win32 {
// Under HKEY_CURRENT_USER; the results are the system's error codes (0 on success).
int32_t OpenCurrentUserKey(const std::string& subKey, uint32_t access, void** key);
int32_t QueryValue(void* key, const std::string& valueName, uint32_t* type, uint8_t* data, uint32_t* size);
int32_t CloseKey(void* key);
bool SetCurrentUserDword(const std::string& subKey, const std::string& valueName, uint32_t value);
}  // namespace platform::win32
