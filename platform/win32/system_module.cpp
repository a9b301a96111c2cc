/*
 * Loads a named module only by its full path in the system folder.
 */
#include "platform/win32/system_module.h"

#include <string>

namespace platform::win32 {
HMODULE SystemModule(const wchar_t* name) {
  wchar_t folder[MAX_PATH] = {};
  const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
  // Zero is failure; MAX_PATH or more means the folder did not fit the buffer.
  if (n == 0 || n >= MAX_PATH) return nullptr;
  return LoadLibraryW((std::wstring(folder) + L"\\" + name).c_str());
}
}  // namespace platform::win32
