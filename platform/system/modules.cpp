#include "platform/system/modules.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace platform {
std::string ExecutableFolder() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  const std::string full(path, size_t(n));
  return full.substr(0, full.rfind('/'));
}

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
