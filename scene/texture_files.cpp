#include "scene/texture_files.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "assets/embedded_pictures.h"
#include "platform/desktop/picture_storage.h"
#include "platform/system/debug_log.h"
#include "platform/system/files.h"
#include "platform/system/instance_lock.h"

namespace scene {
constexpr int kTextureCount = 13;

std::string TextureFileName(int index) {
  char name[32];
  std::snprintf(name, sizeof name, "\\Vantorel%02d.bmp", index);
  return name;
}

void WriteTextureFiles(const std::string& folder) {
  // The pictures are decoded and encoded on all cores, the largest first so that it does not
  // finish alone; the files are still written one after the other in index order.
  std::vector<qint64> stored(kTextureCount);
  for (int i = 0; i < kTextureCount; ++i) stored[size_t(i)] = assets::TexturePictureBytes(i);
  std::vector<int> largestFirst(kTextureCount);
  std::iota(largestFirst.begin(), largestFirst.end(), 0);
  std::stable_sort(largestFirst.begin(), largestFirst.end(),
                   [&stored](int a, int b) { return stored[size_t(a)] > stored[size_t(b)]; });
  std::vector<std::vector<uint8_t>> bitmaps(kTextureCount);
  std::vector<QFuture<void>> encoded(kTextureCount);
  for (int i : largestFirst)
    encoded[size_t(i)] = QtConcurrent::run(
        [i, &bitmaps] { bitmaps[size_t(i)] = platform::EncodeAsBitmap(assets::TexturePicture(i)); });
  for (int i = 0; i < kTextureCount; ++i) {
    std::string path = platform::JoinProgramPath(folder, TextureFileName(i));
    encoded[size_t(i)].waitForFinished();
    if (bitmaps[size_t(i)].empty() || !platform::WriteWholeFile(bitmaps[size_t(i)], path))
      platform::DebugSkip("texture files", "cannot write " + path);
    std::vector<uint8_t>().swap(bitmaps[size_t(i)]);  // written: not kept while the others are
  }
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
    if (!platform::DeleteFileA(path)) platform::DebugSkip("texture files", "cannot delete " + path);
  }
  TextureFilesUse().Leave();  // a run starting now may write them again
}
}  // namespace scene
