// The Debian package as Debian builds it (scripts/package.sh: dpkg-buildpackage from debian/,
// then lintian; CTest runs that first): what it holds, and a user's install, run and purge.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/integration/installed_run.h"

using namespace integration;

namespace {
// The package the build made, or empty.
std::string Package() {
  return Output("ls " TESSARIN_BINARY_DIR "/deb/tessarin_*_amd64.deb 2>/dev/null | head -1");
}
}  // namespace

TEST(Package, HoldsTheProgramFolderIconsAndDescriptions) {
  const std::string deb = Package();
  ASSERT_FALSE(deb.empty()) << "scripts/package.sh made no package";
  const std::string listing = Output("dpkg -c " + deb);
  std::vector<std::string> files = {
      "./usr/bin/tessarin", "./usr/lib/tessarin/tessarin", "./usr/lib/tessarin/tessarin-media.so",
      "./usr/lib/tessarin/tessarin-lock", "./usr/lib/tessarin/tessarin-auth", "./usr/lib/tessarin/Vantorel1.x",
      "./usr/lib/tessarin/Vantorel2.x", "./usr/lib/tessarin/Tessarin.html", "./etc/pam.d/tessarin",
      "./usr/share/applications/tessarin-settings.desktop", "./usr/share/applications/screensavers/tessarin.desktop",
      "./usr/share/metainfo/io.github.tessarin.tessarin.metainfo.xml", "./usr/share/icons/hicolor/scalable/apps/tessarin.svg",
      "./usr/share/man/man1/tessarin.1.gz", "./usr/share/doc/tessarin/copyright", "./usr/share/doc/tessarin/changelog.gz",
      "./usr/share/xscreensaver/config/tessarin.xml"};
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
    files.push_back("./usr/share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/tessarin.png");
  for (const std::string& f : files) EXPECT_NE(listing.find(f), std::string::npos) << f;
  EXPECT_NE(Output("dpkg-deb -I " + deb + " conffiles"), "");
  // Depends from the libraries it links (shlibs), and the idle watcher it recommends.
  EXPECT_NE(Output("dpkg-deb -f " + deb + " Depends").find("libqt6widgets6"), std::string::npos);
  EXPECT_EQ(Output("dpkg-deb -f " + deb + " Recommends"), "xss-lock");
  // Built with the hardening dpkg-buildflags gives: relocations read-only, bound at once.
  testsupport::TempDir unpacked;
  ASSERT_EQ(Shell("dpkg-deb -x " + deb + " " + unpacked.path()), 0);
  for (const char* program : {"tessarin", "tessarin-lock", "tessarin-auth"}) {
    const std::string headers = Output("readelf -d -l " + unpacked / "usr/lib/tessarin/" + program);
    EXPECT_NE(headers.find("BIND_NOW"), std::string::npos) << program;
    EXPECT_NE(headers.find("GNU_RELRO"), std::string::npos) << program;
  }
  // Software centres' and desktops' own checkers find nothing to say.
  EXPECT_EQ(Shell("appstreamcli validate --pedantic --no-net " +
                  unpacked / "usr/share/metainfo/io.github.tessarin.tessarin.metainfo.xml" + " > /dev/null"),
            0);
  EXPECT_EQ(Shell("desktop-file-validate " + unpacked / "usr/share/applications/tessarin-settings.desktop"), 0);
}

TEST(Package, InstallsRunsForAUserAndPurgesClean) {
  XServer x;
  ASSERT_TRUE(x.ok());
  const std::string deb = Package();
  ASSERT_FALSE(deb.empty()) << "scripts/package.sh made no package";
  testsupport::TempDir root, rootHome, userHome;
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
  // Root's run and a user's screen-saver run, each from its own per-user folder of links.
  setenv("HOME", rootHome.path().c_str(), 1);
  setenv("XDG_DATA_HOME", (rootHome / ".local/share").c_str(), 1);
  RunInstalled({root / "usr/bin/tessarin"}, rootHome / ".local/share/tessarin");
  EXPECT_TRUE(fs::is_symlink(rootHome / ".local/share/tessarin/tessarin"));
  ASSERT_EQ(chown(userHome.path().c_str(), 65534, 65534), 0);
  fs::permissions(root.path(), fs::perms(0755));
  RunInstalled({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "env", "HOME=" + userHome.path(),
                "XDG_DATA_HOME=" + userHome / ".local/share", root / "usr/bin/tessarin", "/s"},
               userHome / ".local/share/tessarin");
  EXPECT_EQ(filesUnder(root / "usr"), installed);  // nothing written beside the installed files
  ASSERT_EQ(Shell(dpkg + "--purge tessarin > /dev/null 2>&1"), 0);
  EXPECT_TRUE(filesUnder(root / "usr").empty());
  EXPECT_TRUE(filesUnder(root / "etc").empty());
}
