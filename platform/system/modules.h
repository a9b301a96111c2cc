// Parts of the program built as modules of their own and installed beside the executable,
// loaded only when a run needs them, so that their libraries are not mapped in runs that don't.
#pragma once
#include <string>

namespace platform {
// Loads the module file from the executable's folder; null, with the loader's reason in why,
// when it cannot be loaded.
void* LoadModuleBesideProgram(const std::string& file, std::string* why);
// The module's entry point of that name; null when it has none.
void* ModuleEntry(void* module, const char* name);
void UnloadModule(void* module);
}  // namespace platform
