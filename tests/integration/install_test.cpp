// Installing Tessarin and starting it the way a desktop user would.
#include <gtest/gtest.h>

#include "tests/integration/installed_run.h"

using namespace integration;

// Installs under a prefix inside the home, then checks that every installed file is under it and
// that the command runs from its own lib folder.
TEST(Install, PerUserPrefixRunsFromItsOwnFolder) {
  XServer x;
  ASSERT_TRUE(x.ok());
  testsupport::TempDir fakeHome, home;
  // The third argument 1 overwrites HOME, so the prefix ~/.local lies inside this fake home.
  setenv("HOME", fakeHome.path().c_str(), 1);  // a prefix inside the home: ~/.local
  const std::string prefix = fakeHome / ".local";
  ASSERT_EQ(Shell("cmake --install " TESSARIN_BINARY_DIR " --prefix " + prefix + " > /dev/null"), 0);
  for (const char* f : {"bin/tessarin", "lib/tessarin/tessarin", "lib/tessarin/tessarin-media.so", "lib/tessarin/tessarin-lock", "lib/tessarin/tessarin-auth", "lib/tessarin/Vantorel1.x",
                        "lib/tessarin/Vantorel2.x", "lib/tessarin/Tessarin.html",
                        "share/applications/tessarin-settings.desktop", "share/man/man1/tessarin.1.gz",
                        "share/xscreensaver/config/tessarin.xml", "etc/pam.d/tessarin"})
    EXPECT_TRUE(fs::exists(prefix + "/" + f)) << f;  // everything under the prefix, the PAM service too
  // Set only after the install, so that only the run sees it.
  setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  // RunInstalled waits for all 13 texture files in this folder, then for none to be left after the
  // key ends the run.
  RunInstalled({prefix + "/bin/tessarin"}, prefix + "/lib/tessarin");
  EXPECT_FALSE(fs::exists(home / "tessarin"));  // a program folder in the home needs no per-user one
}

TEST(Install, SystemWideFolderGetsAPerUserFolderOfLinks) {
  XServer x;
  ASSERT_TRUE(x.ok());
  testsupport::TempDir prefix, home;
  ASSERT_EQ(Shell("cmake --install " TESSARIN_BINARY_DIR " --prefix " + prefix.path() + " > /dev/null"), 0);
  const std::string folder = prefix / "lib/tessarin";
  // The script needs a private mount namespace to bind the folder over itself and remount it
  // read-only without touching the rest of the system.
  if (Shell("unshare -m true") != 0) GTEST_SKIP() << "no private mount namespace here to make the folder read-only";
  // The installed folder read-only, as a system-wide install is for a user.
  std::string script = "mount --bind " + folder + " " + folder + " && mount -o remount,ro,bind " + folder + " " +
                       folder + " && XDG_DATA_HOME=" + home.path() + " exec " + (prefix / "bin/tessarin");
  // Because the installed folder is read-only, the textures are expected in the per-user folder.
  RunInstalled({"unshare", "-m", "sh", "-c", script}, home / "tessarin");
  // The per-user folder holds links back into the installed folder rather than copies.
  EXPECT_EQ(fs::read_symlink(home / "tessarin/tessarin"), folder + "/tessarin");
  EXPECT_TRUE(fs::is_symlink(home / "tessarin/Vantorel1.x"));
  // Nothing was written into the read-only folder.
  EXPECT_EQ(TextureFilesIn(folder), 0);
}

TEST(SettingsWrite, AFullDiskLeavesTheOldFileWhole) {
  if (Shell("unshare -m true") != 0) GTEST_SKIP() << "no private mount namespace here for a small file system";
  testsupport::TempDir dir, mountPoint;
  // Non-ASCII bytes and a line that must be kept, padded with 3000 bytes.
  const std::string original = "[Section]\r\nBGM\x8b\xe6\x95\xaa=1\r\nother=kept\r\n" + std::string(3000, 'x') + "\r\n";
  testsupport::WriteFile(dir / "before.ini", original);
  const std::string m = mountPoint.path();
  // After the 16k tmpfs is mounted, dd fills it so the write finds no room; its failure is
  // swallowed by "; true", and "exit 77" marks a refused mount.
  std::string script = "mount -t tmpfs -o size=16k tmpfs " + m + " || exit 77; cp " + dir / "before.ini" + " " + m +
                       "/Tessarin.ini && (dd if=/dev/zero of=" + m + "/fill bs=1k count=64 2>/dev/null; true) && " +
                       kBin + "/write_setting " + m + "/Tessarin.ini 惑星名 0; echo rc=$?; cp " + m +
                       "/Tessarin.ini " + dir / "after.ini";
  std::string out = Output("unshare -m sh -c '" + script + "'; echo status=$?");
  if (out.find("status=77") != std::string::npos) GTEST_SKIP() << "mounting a small file system was refused";
  EXPECT_NE(out.find("rc=1"), std::string::npos) << out;  // the write reports its failure
  // Byte for byte the original: the failed write left the old file whole.
  EXPECT_EQ(testsupport::ReadFile(dir / "after.ini"), original);
}
