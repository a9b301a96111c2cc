// Mip levels kept between runs: found again only for the same picture, driver and layout,
// and never from a damaged file.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/render/mip_cache.h"
#include "tests/support/damaged_file.h"

using platform::gl::MipLevelBytes;
using platform::gl::MipLevelCache;
using platform::gl::MipLevelSizes;

namespace {
// The layout value passed to every EntryFor below; the find test adds one to it to show that the
// layout is part of what an entry is found by.
constexpr uint32_t kLayout = 0x1908;

// A w-by-h picture at 4 bytes a pixel, with a level buffer of exactly MipLevelBytes(w, h) bytes;
// fixed byte patterns make two Pictures of the same size equal, so a copy can be changed by one
// bit and compared.
struct Picture {
  int width, height;
  std::vector<uint8_t> base, levels;
  // The base size is multiplied in size_t, so the int product cannot overflow; for 6 by 3 that is
  // 72 bytes.
  Picture(int w, int h) : width(w), height(h), base(size_t(w) * h * 4), levels(MipLevelBytes(w, h)) {
    for (size_t i = 0; i < base.size(); ++i) base[i] = uint8_t(i * 31 + 7);
    for (size_t i = 0; i < levels.size(); ++i) levels[i] = uint8_t(i * 13 + 1);
  }
};

// Returns the path of the last entry the iterator yields: with one file in the folder, that file,
// and with none, an empty string.
std::string OnlyFileIn(const std::string& folder) {
  std::string found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) found = entry.path().string();
  return found;
}
}  // namespace

// Levels start at half the base and round down, stopping at 1 by 1: 1020 gives 510, 255, 127, 63,
// 31, 15, 7, 3, 1, which is 9 levels. 252 by 124 gives 126x62, 63x31, 31x15, 15x7, 7x3, 3x1, 1x1,
// so a side that reaches 1 stays there.
TEST(MipLevelCache, LevelSizesHalveDownToOnePixel) {
  EXPECT_EQ(MipLevelSizes(1020, 1020).size(), 9u);
  EXPECT_EQ(MipLevelSizes(1020, 1020)[1], QSize(255, 255));
  EXPECT_EQ(MipLevelSizes(1020, 1020)[2], QSize(127, 127));
  const std::vector<QSize> wide = MipLevelSizes(252, 124);
  ASSERT_EQ(wide.size(), 7u);
  EXPECT_EQ(wide[5], QSize(3, 1));
  EXPECT_EQ(wide[6], QSize(1, 1));
  EXPECT_TRUE(MipLevelSizes(1, 1).empty());
  // 4 by 2 has levels 2x1 and 1x1 at 4 bytes a pixel: (2 + 1) * 4 = 12 bytes, and the base level
  // is not counted.
  EXPECT_EQ(MipLevelBytes(4, 2), size_t(2 * 1 + 1 * 1) * 4);
}

// An empty cache misses, a stored entry comes back byte for byte, and changing any one of the
// driver text, the layout or the base pixels makes it miss.
TEST(MipLevelCache, FindsWhatWasStoredForTheSamePictureDriverAndLayoutOnly) {
  testsupport::TempDir dir;
  const std::string folder = dir / "cache/mip-levels";
  MipLevelCache cache(folder, "Mesa\nllvmpipe\n4.5");
  Picture p(6, 3);
  EXPECT_FALSE(cache.Find(cache.EntryFor(p.base.data(), p.width, p.height, kLayout)));
  ASSERT_TRUE(cache.Store(cache.EntryFor(p.base.data(), p.width, p.height, kLayout), p.levels));
  auto found = cache.Find(cache.EntryFor(p.base.data(), p.width, p.height, kLayout));
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, p.levels);

  // It shares the folder and file store with `cache` and differs only in its driver text, so the
  // miss comes from that text alone.
  const MipLevelCache otherDriver(folder, "Mesa\nllvmpipe\n4.6");
  EXPECT_FALSE(otherDriver.Find(otherDriver.EntryFor(p.base.data(), p.width, p.height, kLayout)));
  EXPECT_FALSE(cache.Find(cache.EntryFor(p.base.data(), p.width, p.height, kLayout + 1)));
  Picture other = p;
  // Flipping one bit of one base byte is enough to make it a different picture.
  other.base[5] ^= 1;
  EXPECT_FALSE(cache.Find(cache.EntryFor(other.base.data(), other.width, other.height, kLayout)));
  EXPECT_FALSE(cache.Store(cache.EntryFor(p.base.data(), p.width, p.height, kLayout), {1, 2, 3}));  // too short
}

TEST(MipLevelCache, DamagedFilesAreNotUsed) {
  testsupport::TempDir dir;
  MipLevelCache cache(dir.path(), "driver");
  Picture p(8, 8);
  ASSERT_TRUE(cache.Store(cache.EntryFor(p.base.data(), p.width, p.height, kLayout), p.levels));
  // The cache folder is the temp dir itself, so the one Store above left exactly one file there.
  const std::string file = OnlyFileIn(dir.path());
  const std::string whole = testsupport::ReadFile(file);
  std::vector<testsupport::Damage> damages = testsupport::CommonDamages(whole);
  // Besides the common damages, byte 8 of the stored file is rewritten, described as another size
  // in the header.
  damages.push_back({"another size in the header", testsupport::WithByte(whole, 8, '\x09')});
  // Each damaged copy replaces the file in turn before the check, and `what` names the damage in a
  // failure.
  testsupport::ForEachDamage(file, damages, [&](const std::string& what) {
    EXPECT_FALSE(cache.Find(cache.EntryFor(p.base.data(), p.width, p.height, kLayout))) << what;
  });
  // Stored again, it is whole again.
  ASSERT_TRUE(cache.Store(cache.EntryFor(p.base.data(), p.width, p.height, kLayout), p.levels));
  // Storing again overwrote the last damaged copy, so the entry is found again.
  EXPECT_TRUE(cache.Find(cache.EntryFor(p.base.data(), p.width, p.height, kLayout)));
}

// The folder's parent path is a regular file, so the folder cannot be made: Store reports false
// and Find misses, with no throw.
TEST(MipLevelCache, AFolderThatCannotBeMadeKeepsNothing) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "plain-file", "not a folder");
  MipLevelCache cache(dir / "plain-file/mip-levels", "driver");
  Picture p(4, 4);
  EXPECT_FALSE(cache.Store(cache.EntryFor(p.base.data(), p.width, p.height, kLayout), p.levels));
  EXPECT_FALSE(cache.Find(cache.EntryFor(p.base.data(), p.width, p.height, kLayout)));
}
