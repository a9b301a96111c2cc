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

// The package installed by dpkg into a root of the test's own (its dependencies are the
// machine's).
struct InstalledPackage {
  testsupport::TempDir root;
  std::string dpkg = "dpkg --root=" + root.path() + " --force-depends --force-script-chrootless --force-not-root ";
  bool Install(const std::string& deb) {
    for (const char* dir : {"var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers"}) fs::create_directories(root / dir);
    testsupport::WriteFile(root / "var/lib/dpkg/status", "");
    return Shell(dpkg + "-i " + deb + " > /dev/null 2>&1") == 0;
  }
};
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
      "./usr/share/man/man1/tessarin.1.gz", "./usr/share/man/ja/man1/tessarin.1.gz", "./usr/share/doc/tessarin/copyright", "./usr/share/doc/tessarin/changelog.gz",
      "./usr/share/xscreensaver/config/tessarin.xml", "./usr/libexec/xscreensaver/tessarin -> ../../bin/tessarin"};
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
  InstalledPackage package;
  ASSERT_TRUE(package.Install(deb));
  const testsupport::TempDir& root = package.root;
  const std::string& dpkg = package.dpkg;
  testsupport::TempDir rootHome, userHome;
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

// MATE's screen saver offers the theme the package installs and runs it. It takes hacks only
// from the system's hack folders: the daemon gets a mount namespace of its own, with a folder
// bound over /usr/libexec/xscreensaver that holds a link to the installed command (the
// package's own link there points into the real /usr), and its settings from a key file.
TEST(Package, MateScreenSaverRunsTheThemeItInstalls) {
  XServer x;
  ASSERT_TRUE(x.ok());
  if (Shell("command -v mate-screensaver >/dev/null && command -v dbus-daemon >/dev/null") != 0)
    GTEST_SKIP() << "mate-screensaver is not installed (scripts/install-deps.sh --tests)";
  if (!fs::is_directory("/usr/libexec/xscreensaver")) GTEST_SKIP() << "no /usr/libexec/xscreensaver to bind the hack folder over";
  if (geteuid() != 0) GTEST_SKIP() << "binding a folder over the system's needs root";
  const std::string deb = Package();
  ASSERT_FALSE(deb.empty()) << "scripts/package.sh made no package";
  InstalledPackage package;
  ASSERT_TRUE(package.Install(deb));
  testsupport::TempDir home;
  const std::string hacks = home / "hacks", config = home / "config", textures = home / ".local/share/tessarin";
  fs::create_directories(hacks);
  fs::create_directories(config + "/glib-2.0/settings");
  fs::create_symlink(package.root / "usr/bin/tessarin", hacks + "/tessarin");
  testsupport::WriteFile(config + "/glib-2.0/settings/keyfile",
                         "[org/mate/screensaver]\nmode='single'\nthemes=['screensavers-tessarin']\nlock-enabled=false\n"
                         "idle-activation-enabled=false\n");
  const std::string bus = "unix:path=" + home / "bus";
  Process dbus({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + bus});
  auto inSession = [&](std::vector<std::string> command) {
    const std::vector<std::string> env = {"env", "DBUS_SESSION_BUS_ADDRESS=" + bus, "HOME=" + home.path(),
                                          "XDG_DATA_HOME=" + home / ".local/share", "XDG_RUNTIME_DIR=" + home.path(),
                                          "XDG_DATA_DIRS=" + package.root / "usr/share" + ":/usr/share",
                                          "XDG_CONFIG_HOME=" + config, "GSETTINGS_BACKEND=keyfile", "XDG_CURRENT_DESKTOP=MATE"};
    command.insert(command.begin(), env.begin(), env.end());
    return command;
  };
  Process daemon(inSession({"unshare", "-m", "sh", "-c",
                            "mount --make-rprivate / && mount --bind \"$0\" /usr/libexec/xscreensaver && "
                            "exec mate-screensaver --no-daemon --debug",  // its log is shown when the test fails
                            hacks}),
                 home / "daemon.log");
  // The daemon answers once it is on the bus; activation then runs the one theme chosen: the
  // hack's path, /usr/libexec/xscreensaver/tessarin, is the tessarin command, which at once
  // hands over to the program in the user's own folder (that process is the one looked for;
  // "[/]" keeps the pattern from matching the shell that runs pgrep).
  // A busy machine (two fuzzers and a build beside the tests) can take tens of seconds over
  // the daemon's start: every wait here is generous.
  const auto busy = std::chrono::seconds(120);
  ASSERT_TRUE(WaitFor([&] {
    Process on(inSession({"mate-screensaver-command", "--activate"}));
    return on.WaitForExit(busy) && on.exitCode() == 0 && Output("pgrep -f -- '[/]" + (textures + "/tessarin").substr(1) + "'") != "";
  }, busy)) << Output("cat " + home / "daemon.log");
  EXPECT_TRUE(WaitFor([&] { return TextureFilesIn(textures) == 13; }, busy)) << Output("cat " + home / "daemon.log");
  // The scene drawn into the daemon's window: lit pixels in the band across the middle.
  EXPECT_TRUE(WaitFor([&] {
    const QImage shot = x.Screenshot();
    int lit = 0;
    for (int y = 200; y < 570 && !shot.isNull(); y += 4)
      for (int px = 0; px < 1024; px += 4) lit += qGray(shot.pixel(px, y)) > 50;
    return lit > 20;
  }, busy));
  Process off(inSession({"mate-screensaver-command", "--deactivate"}));
  EXPECT_TRUE(off.WaitForExit(busy));
  EXPECT_TRUE(WaitFor([&] { return TextureFilesIn(textures) == 0; }, busy));
  Process(inSession({"mate-screensaver-command", "--exit"})).WaitForExit(busy);
  EXPECT_TRUE(daemon.WaitForExit(busy));
}
