// Installing Tessarin and starting it the way a desktop user would.
#include <gtest/gtest.h>

#include "tests/integration/real_program.h"

using namespace integration;

namespace {
int TextureFilesIn(const std::string& folder) {
  int n = 0;
  for (int i = 0; i <= 12; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/Vantorel%02d.bmp", i);
    n += fs::is_regular_file(folder + name);
  }
  return n;
}

// Starts the installed command, waits for its window and its texture files, ends it with a key.
void RunInstalled(const std::vector<std::string>& argv, const std::string& textureFolder) {
  // A one-copy lock and settings of this test's own: other tests run the program at the same time.
  testsupport::TempDir runtime, config;
  setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  Process p(argv);
  ASSERT_TRUE(WaitFor([&] { return WindowShown("Vantorel_Main"); })) << "no window";
  EXPECT_TRUE(WaitFor([&] { return TextureFilesIn(textureFolder) == 13; }));
  Shell("xdotool key --clearmodifiers x");
  ASSERT_TRUE(p.WaitForExit());
  EXPECT_EQ(TextureFilesIn(textureFolder), 0);
}
}  // namespace

TEST(Install, PerUserPrefixRunsFromItsOwnFolder) {
  XServer x;
  ASSERT_TRUE(x.ok());
  testsupport::TempDir fakeHome, home;
  setenv("HOME", fakeHome.path().c_str(), 1);  // a prefix inside the home: ~/.local
  const std::string prefix = fakeHome / ".local";
  ASSERT_EQ(Shell("cmake --install " TESSARIN_BINARY_DIR " --prefix " + prefix + " > /dev/null"), 0);
  for (const char* f : {"bin/tessarin", "lib/tessarin/tessarin", "lib/tessarin/tessarin-media.so", "lib/tessarin/tessarin-lock", "lib/tessarin/tessarin-auth", "lib/tessarin/Vantorel1.x",
                        "lib/tessarin/Vantorel2.x", "lib/tessarin/Tessarin.html",
                        "share/applications/tessarin-settings.desktop", "share/man/man1/tessarin.1.gz",
                        "share/xscreensaver/config/tessarin.xml", "etc/pam.d/tessarin"})
    EXPECT_TRUE(fs::exists(prefix + "/" + f)) << f;  // everything under the prefix, the PAM service too
  setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  RunInstalled({prefix + "/bin/tessarin"}, prefix + "/lib/tessarin");
  EXPECT_FALSE(fs::exists(home / "tessarin"));  // a program folder in the home needs no per-user one
}

TEST(Install, SystemWideFolderGetsAPerUserFolderOfLinks) {
  XServer x;
  ASSERT_TRUE(x.ok());
  testsupport::TempDir prefix, home;
  ASSERT_EQ(Shell("cmake --install " TESSARIN_BINARY_DIR " --prefix " + prefix.path() + " > /dev/null"), 0);
  const std::string folder = prefix / "lib/tessarin";
  if (Shell("unshare -m true") != 0) GTEST_SKIP() << "no private mount namespace here to make the folder read-only";
  // The installed folder read-only, as a system-wide install is for a user.
  std::string script = "mount --bind " + folder + " " + folder + " && mount -o remount,ro,bind " + folder + " " +
                       folder + " && XDG_DATA_HOME=" + home.path() + " exec " + (prefix / "bin/tessarin");
  RunInstalled({"unshare", "-m", "sh", "-c", script}, home / "tessarin");
  EXPECT_EQ(fs::read_symlink(home / "tessarin/tessarin"), folder + "/tessarin");
  EXPECT_TRUE(fs::is_symlink(home / "tessarin/Vantorel1.x"));
  EXPECT_EQ(TextureFilesIn(folder), 0);
}

TEST(Install, DebianPackageHoldsTheProgramFolder) {
  testsupport::TempDir out;
  ASSERT_EQ(Shell("cd " TESSARIN_BINARY_DIR " && cpack -G DEB -B " + out.path() + " > /dev/null 2>&1"), 0);
  std::string deb = Output("ls " + out.path() + "/*.deb");
  ASSERT_FALSE(deb.empty());
  std::string listing = Output("dpkg -c " + deb);
  for (const char* f : {"./usr/bin/tessarin", "./usr/lib/tessarin/tessarin", "./usr/lib/tessarin/tessarin-media.so", "./usr/lib/tessarin/tessarin-lock", "./usr/lib/tessarin/tessarin-auth",
                        "./usr/lib/tessarin/Vantorel1.x",
                        "./usr/lib/tessarin/Vantorel2.x", "./usr/lib/tessarin/Tessarin.html", "./etc/pam.d/tessarin",
                        "./usr/share/applications/tessarin-settings.desktop", "./usr/share/man/man1/tessarin.1.gz",
                        "./usr/share/doc/tessarin/copyright", "./usr/share/doc/tessarin/changelog.gz",
                        "./usr/share/xscreensaver/config/tessarin.xml"})
    EXPECT_NE(listing.find(f), std::string::npos) << f;
  EXPECT_NE(Output("dpkg-deb -I " + deb + " conffiles"), "");
  // Debian's own package checker finds no error (warnings and notes are allowed).
  const std::string report = Output("lintian --fail-on error " + deb + " 2>&1; echo status=$?");
  EXPECT_NE(report.find("status=0"), std::string::npos) << report;
}

TEST(Install, RunsFromThePackageWriteNothingBesideItAndPurgeLeavesNothing) {
  XServer x;
  ASSERT_TRUE(x.ok());
  testsupport::TempDir out, root, rootHome, userHome;
  ASSERT_EQ(Shell("cd " TESSARIN_BINARY_DIR " && cpack -G DEB -B " + out.path() + " > /dev/null 2>&1"), 0);
  const std::string deb = Output("ls " + out.path() + "/*.deb");
  // The package installed into a root of the test's own (its dependencies are the machine's).
  for (const char* dir : {"var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers"}) fs::create_directories(root / dir);
  testsupport::WriteFile(root / "var/lib/dpkg/status", "");
  const std::string dpkg = "dpkg --root=" + root.path() + " --force-depends --force-script-chrootless --force-not-root ";
  ASSERT_EQ(Shell(dpkg + "-i " + deb + " > /dev/null 2>&1"), 0);
  auto filesUnder = [&](const std::string& top) {
    std::vector<std::string> files;
    if (fs::exists(top))
      for (const auto& e : fs::recursive_directory_iterator(top))
        if (!e.is_directory()) files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
  };
  const std::vector<std::string> installed = filesUnder(root / "usr");
  ASSERT_FALSE(installed.empty());
  // Root's run and a user's run, each from its own per-user folder of links.
  setenv("HOME", rootHome.path().c_str(), 1);
  setenv("XDG_DATA_HOME", (rootHome / ".local/share").c_str(), 1);
  RunInstalled({root / "usr/bin/tessarin"}, rootHome / ".local/share/tessarin");
  EXPECT_TRUE(fs::is_symlink(rootHome / ".local/share/tessarin/tessarin"));
  ASSERT_EQ(chown(userHome.path().c_str(), 65534, 65534), 0);
  fs::permissions(root.path(), fs::perms(0755));
  RunInstalled({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "env", "HOME=" + userHome.path(),
                "XDG_DATA_HOME=" + userHome / ".local/share", root / "usr/bin/tessarin"},
               userHome / ".local/share/tessarin");
  EXPECT_EQ(filesUnder(root / "usr"), installed);  // nothing written beside the installed files
  ASSERT_EQ(Shell(dpkg + "--purge tessarin > /dev/null 2>&1"), 0);
  EXPECT_TRUE(filesUnder(root / "usr").empty());
  EXPECT_TRUE(filesUnder(root / "etc").empty());
}

TEST(SettingsWrite, AFullDiskLeavesTheOldFileWhole) {
  if (Shell("unshare -m true") != 0) GTEST_SKIP() << "no private mount namespace here for a small file system";
  testsupport::TempDir dir, mountPoint;
  const std::string original = "[Section]\r\nBGM\x8b\xe6\x95\xaa=1\r\nother=kept\r\n" + std::string(3000, 'x') + "\r\n";
  testsupport::WriteFile(dir / "before.ini", original);
  const std::string m = mountPoint.path();
  std::string script = "mount -t tmpfs -o size=16k tmpfs " + m + " || exit 77; cp " + dir / "before.ini" + " " + m +
                       "/Tessarin.ini && (dd if=/dev/zero of=" + m + "/fill bs=1k count=64 2>/dev/null; true) && " +
                       kBin + "/write_setting " + m + "/Tessarin.ini 惑星名 0; echo rc=$?; cp " + m +
                       "/Tessarin.ini " + dir / "after.ini";
  std::string out = Output("unshare -m sh -c '" + script + "'; echo status=$?");
  if (out.find("status=77") != std::string::npos) GTEST_SKIP() << "mounting a small file system was refused";
  EXPECT_NE(out.find("rc=1"), std::string::npos) << out;  // the write reports its failure
  EXPECT_EQ(testsupport::ReadFile(dir / "after.ini"), original);
}
