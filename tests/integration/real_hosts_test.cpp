// The real screen-saver hosts running us: XScreenSaver's daemon and xsecurelock, each as an
// unprivileged user (the daemon refuses to run hacks as root).
#include <gtest/gtest.h>

#include "tests/integration/real_program.h"

using namespace integration;

namespace {
const std::string kUser = "--reuid=54321 --regid=54321 --clear-groups";

struct HostedRun {
  XServer x;
  ProgramFolder folder;
  testsupport::TempDir home;
  HostedRun() {
    for (const std::string& path : {folder.path(), home.path()}) fs::permissions(path, fs::perms::all);
  }
  // Runs a command as the unprivileged user, with its own home and runtime folder.
  std::vector<std::string> AsUser(const std::vector<std::string>& command, std::vector<std::string> env = {}) const {
    std::vector<std::string> argv = {"setpriv", "--reuid=54321", "--regid=54321", "--clear-groups", "env",
                                     "HOME=" + home.path(), "XDG_RUNTIME_DIR=" + home.path()};
    argv.insert(argv.end(), env.begin(), env.end());
    argv.insert(argv.end(), command.begin(), command.end());
    return argv;
  }
  // The band across the middle of the screen, with black above it.
  bool BandShown() const {
    QImage shot = x.Screenshot();
    if (shot.isNull()) return false;
    int bright = 0, above = 0;
    for (int y = 0; y < 768; y += 4)
      for (int x = 0; x < 1024; x += 4) {
        QColor c(shot.pixel(x, y));
        const bool lit = c.red() + c.green() + c.blue() > 150;
        if (y >= 200 && y < 570) bright += lit;
        if (y < 180) above += lit;
      }
    return bright > 20 && above == 0;
  }
  bool Available(const char* program) const { return Shell(std::string("command -v ") + program + " >/dev/null") == 0; }
};
}  // namespace

TEST(RealHosts, XScreenSaverRunsUsAndEndsUs) {
  HostedRun h;
  ASSERT_TRUE(h.x.ok());
  if (!h.Available("xscreensaver")) GTEST_SKIP() << "xscreensaver is not installed (scripts/install-deps.sh)";
  testsupport::WriteFile(h.home / ".xscreensaver", "timeout: 0:10:00\nlock: False\nsplash: False\nfade: False\n"
                                                   "mode: one\nselected: 0\nprograms: " + h.folder / "tessarin" + " -root \\n\n");
  fs::permissions(h.home / ".xscreensaver", fs::perms::all);
  Process daemon(h.AsUser({"xscreensaver", "-no-splash"}), h.home / "daemon.log");
  // The daemon answers commands once it is up; activation then runs the one hack listed.
  ASSERT_TRUE(WaitFor([&] {
    Process on(h.AsUser({"xscreensaver-command", "-activate"}));
    return on.WaitForExit() && on.exitCode() == 0;
  }));
  ASSERT_TRUE(WaitFor([&] { return h.folder.TextureFileCount() == 13; })) << Output("cat " + h.home / "daemon.log");
  EXPECT_TRUE(WaitFor([&] { return h.BandShown(); }));
  Process off(h.AsUser({"xscreensaver-command", "-deactivate"}));
  EXPECT_TRUE(off.WaitForExit());
  EXPECT_TRUE(WaitFor([&] { return h.folder.TextureFileCount() == 0; }));
  // "[/]" keeps the pattern from matching the shell that runs pgrep.
  EXPECT_TRUE(WaitFor([&] { return Output("pgrep -f -- '[/]" + (h.folder / "tessarin").substr(1) + "'").empty(); }));
  Process(h.AsUser({"xscreensaver-command", "-exit"})).WaitForExit();
}

TEST(RealHosts, XSecureLockShowsUsUnderItsLock) {
  HostedRun h;
  ASSERT_TRUE(h.x.ok());
  if (!h.Available("xsecurelock")) GTEST_SKIP() << "xsecurelock is not installed (scripts/install-deps.sh)";
  Process lock(h.AsUser({"xsecurelock"}, {"XSECURELOCK_SAVER=" + h.folder / "tessarin", "XSECURELOCK_NO_COMPOSITE=1"}));
  ASSERT_TRUE(WaitFor([&] { return h.folder.TextureFileCount() == 13; }));
  EXPECT_TRUE(WaitFor([&] { return h.BandShown(); }));
  lock.Kill(SIGTERM);  // the lock ends: so does its saver, leaving nothing behind
  EXPECT_TRUE(lock.WaitForExit());
  EXPECT_TRUE(WaitFor([&] { return h.folder.TextureFileCount() == 0; }));
}
