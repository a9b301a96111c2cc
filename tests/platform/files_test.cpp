// Whole files replaced without writing through links, and the private runtime folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/system/file_replace.h"
#include "platform/system/instance_lock.h"
#include "tests/support/temp_dir.h"

using namespace platform;
namespace fs = std::filesystem;

TEST(ReplaceFile, ReplacesWhateverStandsAtTheNameAndNeverWritesThroughALink) {
  testsupport::TempDir dir, elsewhere;
  testsupport::WriteFile(elsewhere / "victim", "precious");
  fs::create_symlink(elsewhere / "victim", dir / "Vantorel03.bmp");
  ASSERT_TRUE(ReplaceFile(dir / "Vantorel03.bmp", "BM..."));
  EXPECT_FALSE(fs::is_symlink(dir / "Vantorel03.bmp"));
  EXPECT_EQ(testsupport::ReadFile(dir / "Vantorel03.bmp"), "BM...");
  EXPECT_EQ(testsupport::ReadFile(elsewhere / "victim"), "precious");
  // A file that stood there keeps its mode; nothing is left beside it.
  chmod((dir / "Vantorel03.bmp").c_str(), 0640);
  ASSERT_TRUE(ReplaceFile(dir / "Vantorel03.bmp", "again"));
  struct stat st {};
  ASSERT_EQ(stat((dir / "Vantorel03.bmp").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  EXPECT_FALSE(ReplaceFile(dir / "no-such-folder/file", "x"));
}

TEST(ReplaceFile, ASettingsFileTheUserLinkedKeepsItsLink) {
  testsupport::TempDir dir, elsewhere;
  testsupport::WriteFile(elsewhere / "real.ini", "[Section]\r\n");
  fs::create_symlink("../" + fs::path(elsewhere.path()).filename().string() + "/real.ini", dir / "Tessarin.ini");
  ASSERT_TRUE(ReplaceFileKeepingLink(dir / "Tessarin.ini", "[Section]\r\nkey=1\r\n"));
  EXPECT_TRUE(fs::is_symlink(dir / "Tessarin.ini"));
  EXPECT_EQ(testsupport::ReadFile(elsewhere / "real.ini"), "[Section]\r\nkey=1\r\n");
  // A link to a file not made yet: the file is made where the link points.
  fs::create_symlink(elsewhere / "new.ini", dir / "other.ini");
  ASSERT_TRUE(ReplaceFileKeepingLink(dir / "other.ini", "made"));
  EXPECT_EQ(testsupport::ReadFile(elsewhere / "new.ini"), "made");
  fs::create_symlink(dir / "loop", dir / "loop");
  EXPECT_FALSE(ReplaceFileKeepingLink(dir / "loop", "x"));
}

TEST(RuntimeFolder, OnlyAFolderPrivateToTheUserIsUsed) {
  testsupport::TempDir shared, cache;
  setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    bool used;
  } cases[] = {
      {"private", [](const std::string&) {}, true},
      {"writable by others", [](const std::string& p) { chmod(p.c_str(), 0777); }, false},
      {"writable by the group", [](const std::string& p) { chmod(p.c_str(), 0770); }, false},
      {"another user's", [](const std::string& p) { ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0); }, false},
  };
  for (const Case& c : cases) {
    testsupport::TempDir runtime;
    c.make(runtime.path());
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    const std::string folder = UserRuntimeFolder();
    EXPECT_EQ(folder == runtime.path(), c.used) << c.what;
    EXPECT_TRUE(IsPrivateFolder(folder)) << c.what;
  }
  // A link to a private folder is not one; unset, the cache folder's own is made private.
  fs::create_symlink(cache.path(), shared / "link");
  EXPECT_FALSE(IsPrivateFolder(shared / "link"));
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(UserRuntimeFolder(), cache / "tessarin/run");
  InstanceLock first(InstanceLock::kScreenLock), second(InstanceLock::kScreenLock), other;
  EXPECT_TRUE(first.Take(true));
  EXPECT_FALSE(second.Take(true));
  EXPECT_TRUE(other.Take(true));  // the one-copy lock of a display is another file
  unsetenv("XDG_CACHE_HOME");
}
