#include "scene/texture_files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

#include "assets/embedded_pictures.h"
#include "platform/desktop/picture_storage.h"
#include "platform/system/debug_log.h"
#include "platform/system/files.h"

namespace scene {
namespace {
// The pictures' bitmap bytes, made on all cores, the largest first so that none finishes
// alone; handed out in index order as each is ready.
class BitmapMaker {
 public:
  BitmapMaker() : bitmaps_(kTextureCount), ready_(kTextureCount, false) {
    std::vector<int> largestFirst(kTextureCount);
    std::iota(largestFirst.begin(), largestFirst.end(), 0);
    std::stable_sort(largestFirst.begin(), largestFirst.end(), [](int a, int b) {
      return assets::TexturePicture(a).size() > assets::TexturePicture(b).size();
    });
    order_ = largestFirst;
    const unsigned workers = std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(), kTextureCount));
    for (unsigned w = 0; w < workers; ++w) threads_.emplace_back([this] { Work(); });
  }
  ~BitmapMaker() {
    for (std::thread& t : threads_) t.join();
  }
  // Waits for picture i's bitmap and takes it.
  std::vector<uint8_t> Take(int i) {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return ready_[size_t(i)]; });
    return std::move(bitmaps_[size_t(i)]);
  }

 private:
  void Work() {
    for (;;) {
      const size_t k = next_++;
      if (k >= order_.size()) return;
      const int i = order_[k];
      std::optional<platform::Pixels> pixels = platform::DecodePicture(assets::TexturePicture(i));
      std::vector<uint8_t> bitmap = pixels ? platform::EncodeAsBitmap(*pixels) : std::vector<uint8_t>();
      std::lock_guard<std::mutex> lock(mutex_);
      bitmaps_[size_t(i)] = std::move(bitmap);
      ready_[size_t(i)] = true;
      done_.notify_all();
    }
  }

  std::vector<int> order_;
  std::atomic<size_t> next_{0};
  std::vector<std::vector<uint8_t>> bitmaps_;
  std::vector<bool> ready_;
  std::mutex mutex_;
  std::condition_variable done_;
  std::vector<std::thread> threads_;
};
}  // namespace

void WriteTextureFiles(const std::string& folder) {
  // The files are written one after the other in index order, each as soon as it is made.
  BitmapMaker maker;
  bool told = false;
  for (int i = 0; i < kTextureCount; ++i) {
    const std::string path = platform::JoinProgramPath(folder, TextureFileName(i));
    const std::vector<uint8_t> bitmap = maker.Take(i);  // written: not kept while the others are
    errno = 0;
    if (bitmap.empty() || !platform::WriteWholeFile(bitmap, path)) {
      platform::DebugSkip("texture files", "cannot write " + path);
      // Said once, whatever the debug setting: without them the scene lacks its pictures.
      if (!told && errno != 0)
        std::fprintf(stderr, "tessarin: the pictures cannot be written in %s (%s); the scene is drawn without them\n",
                     folder.c_str(), std::strerror(errno));
      told = true;
    }
  }
}
}  // namespace scene
