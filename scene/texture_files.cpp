#include "scene/texture_files.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

#include "assets/embedded_pictures.h"
#include "platform/desktop/picture_storage.h"
#include "platform/system/debug_log.h"
#include "platform/system/files.h"

namespace scene {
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
  bool told = false;
  for (int i = 0; i < kTextureCount; ++i) {
    std::string path = platform::JoinProgramPath(folder, TextureFileName(i));
    encoded[size_t(i)].waitForFinished();
    errno = 0;
    if (bitmaps[size_t(i)].empty() || !platform::WriteWholeFile(bitmaps[size_t(i)], path)) {
      platform::DebugSkip("texture files", "cannot write " + path);
      // Said once, whatever the debug setting: without them the scene lacks its pictures.
      if (!told && errno != 0)
        std::fprintf(stderr, "tessarin: the pictures cannot be written in %s (%s); the scene is drawn without them\n",
                     folder.c_str(), std::strerror(errno));
      told = true;
    }
    std::vector<uint8_t>().swap(bitmaps[size_t(i)]);  // written: not kept while the others are
  }
}
}  // namespace scene
