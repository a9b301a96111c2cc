#include "scene/texture_files.h"

#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "assets/embedded_pictures.h"
#include "platform/window/debug_log.h"
#include "platform/window/files.h"
#include "platform/window/picture_storage.h"

namespace scene {
constexpr int kTextureCount = 13;

std::string TextureFileName(int index) {
  char name[32];
  std::snprintf(name, sizeof name, "\\Vantorel%02d.bmp", index);
  return name;
}

void WriteTextureFiles(const std::string& folder) {
  // Each file is decoded and encoded on its own, so all cores share the work, the largest
  // first so that it does not finish alone; every file is written when this returns.
  std::vector<int> indices(kTextureCount);
  std::iota(indices.begin(), indices.end(), 0);
  std::stable_sort(indices.begin(), indices.end(),
                   [](int a, int b) { return assets::TexturePictureBytes(a) > assets::TexturePictureBytes(b); });
  QtConcurrent::blockingMap(indices, [&folder](int i) {
    std::string path = platform::JoinProgramPath(folder, TextureFileName(i));
    if (!platform::SavePictureAsBitmap(assets::TexturePicture(i), path))
      platform::DebugSkip("texture files", "cannot write " + path);
  });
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

void DeleteTextureFiles(const std::string& folder) {
  for (int i = 0; i < kTextureCount; ++i) {
    std::string path = platform::JoinProgramPath(folder, TextureFileName(i));
    if (!platform::DeleteFileA(path)) platform::DebugSkip("texture files", "cannot delete " + path);
  }
}
}  // namespace scene
