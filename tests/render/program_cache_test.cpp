// Program binaries kept between runs: found again only for the same sources and driver, and
// never from a damaged file.
#include <gtest/gtest.h>

#include "platform/render/program_cache.h"
#include "tests/support/damaged_file.h"

using platform::gl::ProgramBinary;
using platform::gl::ProgramBinaryCache;

namespace {
// Each call builds the same binary (a format plus 300 pattern bytes, i * 7 + 3 cut to a byte), so
// results are compared against a fresh call.
ProgramBinary SomeBinary() {
  ProgramBinary b;
  b.format = 0x8B96;
  for (int i = 0; i < 300; ++i) b.bytes.push_back(uint8_t(i * 7 + 3));
  return b;
}
}  // namespace

// PathFor names the file from the two sources and the driver text; Find misses before Store and
// returns the same format and bytes after it.
TEST(ProgramBinaryCache, FindsWhatWasStoredForTheSameSourcesAndDriverOnly) {
  testsupport::TempDir dir;
  const std::string folder = dir / "cache/programs";
  const ProgramBinaryCache cache(folder, "Mesa\nllvmpipe\n4.5");
  const std::string path = cache.PathFor("vertex", "fragment");
  EXPECT_FALSE(cache.Find(path));
  ASSERT_TRUE(cache.Store(path, SomeBinary()));
  const auto found = cache.Find(path);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->format, SomeBinary().format);
  EXPECT_EQ(found->bytes, SomeBinary().bytes);

  EXPECT_EQ(cache.PathFor("vertex", "fragment"), path);
  // The same folder and sources with another driver text give another path.
  EXPECT_NE(ProgramBinaryCache(folder, "Mesa\nllvmpipe\n4.6").PathFor("vertex", "fragment"), path);
  EXPECT_NE(cache.PathFor("vertex", "fragment2"), path);
  // Both pairs join to the same text, yet the paths differ.
  EXPECT_NE(cache.PathFor("vertexf", "ragment"), path);  // where one source ends counts
  EXPECT_FALSE(cache.Store(path, ProgramBinary{}));      // nothing to keep
}

TEST(ProgramBinaryCache, DamagedFilesAreNotUsed) {
  testsupport::TempDir dir;
  const ProgramBinaryCache cache(dir.path(), "driver");
  const std::string path = cache.PathFor("v", "f");
  ASSERT_TRUE(cache.Store(path, SomeBinary()));
  // The path from PathFor is the stored file itself, so it is read whole and damaged in place.
  const std::string whole = testsupport::ReadFile(path);
  std::vector<testsupport::Damage> damages = testsupport::CommonDamages(whole);
  // Beyond the common damages, three cases: byte 8 rewritten, byte 15 set to 0x7f, and the file
  // cut to its first 48 bytes.
  damages.push_back({"another format in the header", testsupport::WithByte(whole, 8, '\x01')});
  damages.push_back({"a length far too large", testsupport::WithByte(whole, 15, '\x7f')});
  damages.push_back({"header only", whole.substr(0, 48)});
  testsupport::ForEachDamage(path, damages, [&](const std::string& what) { EXPECT_FALSE(cache.Find(path)) << what; });
  ASSERT_TRUE(cache.Store(path, SomeBinary()));  // stored again, it is whole again
  EXPECT_TRUE(cache.Find(path));
}

// A folder under a regular file cannot be made, so nothing is stored or found.
TEST(ProgramBinaryCache, AFolderThatCannotBeMadeKeepsNothing) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "plain-file", "not a folder");
  const ProgramBinaryCache cache(dir / "plain-file/programs", "driver");
  EXPECT_FALSE(cache.Store(cache.PathFor("v", "f"), SomeBinary()));
  EXPECT_FALSE(cache.Find(cache.PathFor("v", "f")));
}
