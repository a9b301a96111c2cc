// Mip levels a driver generated, kept on disk for the next run.
//
// A software rasteriser draws each level of a mipmap with code it compiles first: for the
// scene's thirteen pictures that is most of the start-up. The levels depend only on the base
// picture and the driver, so they are stored under a hash of both and uploaded as they are
// next time; the textures, and so the frames, are the same bytes either way.
//
// A file holds a header (magic, base size, level count, hash of the levels) and the levels
// 1 .. n as rows of 4-byte pixels, top first. A file that is short, long or does not match its hash is
// ignored and written anew. Files are replaced atomically, so runs side by side are safe.
#pragma once
#include <QSize>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::gl {
// The sizes of levels 1 .. n below a base of width x height, halving down to 1 x 1.
std::vector<QSize> MipLevelSizes(int width, int height);
// Bytes of levels 1 .. n together, four bytes a pixel.
size_t MipLevelBytes(int width, int height);

class MipLevelCache {
 public:
  // folder: where the files go (made when first needed); driver: names the driver exactly
  // (vendor, renderer, version), since another driver may filter differently.
  MipLevelCache(std::string folder, std::string driver);

  // Where the levels of one base picture are kept: hashing the picture is the costly part, so
  // it is done once for both a look-up and the store that follows a miss.
  struct Entry {
    std::string path;
    int width = 0, height = 0;
  };
  // The entry of a base picture of 4-byte pixels; layout names how the pixels lie in memory,
  // and the levels are kept in the same layout.
  Entry EntryFor(const uint8_t* pixels, int width, int height, uint32_t layout) const;
  // The stored levels 1 .. n, or nothing.
  std::optional<std::vector<uint8_t>> Find(const Entry& entry) const;
  // Keeps levels (1 .. n, MipLevelBytes long); false when not written.
  bool Store(const Entry& entry, const std::vector<uint8_t>& levels) const;

 private:
  std::string folder_;
  std::string driver_;
};
}  // namespace platform::gl
