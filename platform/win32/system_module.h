// Modules of the system itself (d3d8.dll, mpr.dll, password.cpl), loaded at run time by their
// full path in the system folder. A bare name would be looked for beside the program first,
// where anyone who can write to that folder could plant a module of the same name.
#pragma once
#include "platform/win32/windows_api.h"

namespace platform::win32 {
// The module of that name in the system folder; null when it is not there or cannot be loaded.
HMODULE SystemModule(const wchar_t* name);

// An entry point of such a module; null when the module or the entry is missing.
template <typename Function>
Function SystemEntry(const wchar_t* module, const char* name) {
  HMODULE m = SystemModule(module);
  return m ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(m, name))) : nullptr;
}
}  // namespace platform::win32
