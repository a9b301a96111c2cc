// The settings load from an arbitrary file, and the registry file reader.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/startup.h"
#include "core/settings.h"

static std::string Folder() {
  static std::string folder = [] {
    char tmpl[] = "/tmp/fuzz-settings-XXXXXX";
    std::string f = mkdtemp(tmpl);
    std::filesystem::create_directories(f + "/tessarin");
    setenv("XDG_CONFIG_HOME", f.c_str(), 1);
    return f;
  }();
  return folder;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string folder = Folder();
  std::ofstream(folder + "/Tessarin.ini", std::ios::binary | std::ios::trunc) << bytes;
  core::Settings s;
  core::LoadSettings(s, folder + "/Tessarin.ini");
  if (s.MusicKind == 2 && s.MusicFile.empty()) abort();
  std::ofstream(folder + "/tessarin/user.reg", std::ios::binary | std::ios::trunc) << bytes;
  app::ReadPasswordFlagFromRegistry();
  return 0;
}
