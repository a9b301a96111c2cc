/*
 * Wraps dlopen, dlsym and dlclose for modules in the executable's folder; RTLD_NOW resolves every
 * symbol during dlopen, so a missing one fails the load instead of a later call.
 */
#include "platform/system/modules.h"

#include <dlfcn.h>

#include "platform/system/files.h"

namespace platform {
void* LoadModuleBesideProgram(const std::string& file, std::string* why) {
  void* module = dlopen((ExecutableFolder() + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr && why != nullptr) *why = dlerror();
  return module;
}

void* ModuleEntry(void* module, const char* name) {
  return module ? dlsym(module, name) : nullptr;
}

void UnloadModule(void* module) {
  if (module) dlclose(module);
}
}  // namespace platform
