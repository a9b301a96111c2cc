#include "scene/texture_file_names.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/system/debug_log.h"
#include "platform/system/files.h"
#include "platform/system/instance_lock.h"

namespace scene {

std::string TextureFileName(int index) {
  char name[32];
  std::snprintf(name, sizeof name, "\\Vantorel%02d.bmp", index);
  return name;
}

namespace {
std::string& FolderToCleanAtExit() {
  static std::string folder;
  return folder;
}
}  // namespace

void DeleteTextureFilesAtExit(const std::string& folder) {
  // The folder's text exists before the handler is registered, so it outlives the handler.
  FolderToCleanAtExit() = folder;
  static const bool registered = std::atexit([] {
    if (!FolderToCleanAtExit().empty()) DeleteTextureFiles(FolderToCleanAtExit());
  }) == 0;
  (void)registered;
}

namespace {
// Every run that uses a folder's texture files shares this; the files are deleted only by a
// run that has it alone (two screen-saver hosts may run us at once in one folder).
platform::SharedUse& TextureFilesUse() {
  static platform::SharedUse use;
  return use;
}
std::string UseName(const std::string& folder) {
  char hash[32];
  std::snprintf(hash, sizeof hash, "%016zx", std::hash<std::string>{}(folder));
  return std::string("textures-") + hash;
}
}  // namespace

void ClaimTextureFiles(const std::string& folder) {
  TextureFilesUse().Join(UseName(folder));
}

void DeleteTextureFiles(const std::string& folder) {
  if (!TextureFilesUse().Alone(UseName(folder))) {
    platform::DebugSkip("texture files", "another run still uses them; they stay");
    return;
  }
  for (int i = 0; i < kTextureCount; ++i) {
    std::string path = platform::JoinProgramPath(folder, TextureFileName(i));
    const std::filesystem::path file = std::filesystem::u8path(path);
    std::error_code error;  // a file that is not there is no failure
    if (std::filesystem::is_directory(std::filesystem::symlink_status(file, error))) {
      platform::DebugSkip("texture files", path + " is a folder, not ours to delete");
      continue;
    }
    if (!std::filesystem::remove(file, error) && error) platform::DebugSkip("texture files", "cannot delete " + path);
  }
  TextureFilesUse().Leave();  // a run starting now may write them again
}
}  // namespace scene
