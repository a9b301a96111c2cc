// The display inside a screen-saver host's window, as XScreenSaver's settings program and
// xsecurelock run it: a window of theirs, given on the command line or in the environment.
#include <gtest/gtest.h>

#include "tests/integration/real_program.h"

using namespace integration;

namespace {
struct Host {
  XServer x;
  ProgramFolder folder;
  testsupport::TempDir dir;
  Process window;
  uint32_t id = 0;
  Host() {
    folder.WriteSettings("視点・回転=2\r\n惑星名=1\r\n");
    window.Start({kBin + "/x_helper", "window", "Host", "400", "300"}, dir / "id");
    WaitFor([&] { return !Output("cat " + dir / "id").empty(); });
    id = uint32_t(std::strtoul(Output("cat " + dir / "id").c_str(), nullptr, 10));
  }
  std::string Hex() const {
    char text[32];
    std::snprintf(text, sizeof text, "0x%x", id);
    return text;
  }
  // The host window sits at (50, 60); the band is half its height, centred.
  bool DrawnAt(int x, int y) {
    QImage shot = this->x.Screenshot();
    if (shot.isNull()) return false;
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -40; dx <= 40; ++dx) {
        QColor c(shot.pixel(50 + x + dx, 60 + y + dy));
        if (c.red() + c.green() + c.blue() > 60 && c != QColor(0x20, 0x30, 0x40)) return true;
      }
    return false;
  }
  int GreenPixels() {
    QImage shot = x.Screenshot();
    int n = 0;
    for (int y = 60; y < 360; ++y)
      for (int x = 50; x < 450; ++x) n += QColor(shot.pixel(x, y)) == QColor(0, 255, 0);
    return n;
  }
};
}  // namespace

TEST(HostMode, DrawsInsideAWindowGivenInHexAndFollowsItsSize) {
  Host h;
  ASSERT_TRUE(h.x.ok());
  Process p = h.folder.Start({"-window-id", h.Hex(), "-fps", "-install", "-visual", "default"});
  ASSERT_TRUE(WaitFor([&] { return h.folder.TextureFileCount() == 13; }));
  EXPECT_TRUE(WaitFor([&] { return h.DrawnAt(200, 150); }));
  EXPECT_FALSE(h.DrawnAt(200, 30));  // the black bar above the band
  EXPECT_EQ(Shell(kBin + "/x_helper grab"), 0);  // no grab: the host decides about input
  EXPECT_EQ(Output("ps -o ni= -p " + std::to_string(p.pid()) + " | tr -d ' '"), "10");  // like other savers
  Shell("xdotool windowsize " + std::to_string(h.id) + " 700 500");
  EXPECT_TRUE(WaitFor([&] { return h.DrawnAt(600, 250); }));  // the band now reaches the new width
  Shell("xdotool key --clearmodifiers space");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(p.Running());  // input is the host's business
  p.Kill(SIGTERM);
  ASSERT_TRUE(p.WaitForExit());
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_EQ(h.folder.TextureFileCount(), 0);
}

TEST(HostMode, TheEnvironmentNamesTheWindowAndOptionsChangeTheRun) {
  for (bool names : {true, false}) {
    Host h;
    ASSERT_TRUE(h.x.ok());
    // As XScreenSaver's daemon runs a hack: -root, with its window in the environment.
    Process p = h.folder.Start({"-root", names ? "--names" : "--no-names", "--turn", "none"},
                               {"XSCREENSAVER_WINDOW=" + h.Hex()});
    ASSERT_TRUE(WaitFor([&] { return h.DrawnAt(200, 150); })) << names;
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(h.GreenPixels() > 20, names);
    p.Kill(SIGTERM);
    EXPECT_TRUE(p.WaitForExit());
  }
  // As xsecurelock runs a saver module: no argument, the window in the environment.
  Host h;
  ASSERT_TRUE(h.x.ok());
  // (With the debug lines: if the run ever outlives the window, its log says how far it got.)
  Process p = h.folder.Start({}, {"XSCREENSAVER_WINDOW=" + std::to_string(h.id), "TESSARIN_DEBUG=1"});
  EXPECT_TRUE(WaitFor([&] { return h.DrawnAt(200, 150); }));
  // The host's window goes: so does the run. The next client to connect gets the ids of the
  // one that went, so its window has the very id of the host's: made while the run is stopped,
  // before the run can look, it must not be taken for the host's.
  kill(p.pid(), SIGSTOP);
  h.window.Kill(SIGKILL);
  Process next({kBin + "/x_helper", "window", "Next", "10", "10"}, h.dir / "next");
  EXPECT_TRUE(WaitFor([&] { return !Output("cat " + h.dir / "next").empty(); }));
  EXPECT_EQ(Output("cat " + h.dir / "next"), std::to_string(h.id));
  kill(p.pid(), SIGCONT);
  EXPECT_TRUE(p.WaitForExit(std::chrono::seconds(60)));
}

TEST(HostMode, TwoRunsInOneFolderLeaveEachOthersFilesAlone) {
  Host h;
  ASSERT_TRUE(h.x.ok());
  Process a = h.folder.Start({"-window-id", std::to_string(h.id)});
  Process b = h.folder.Start({"-window-id", h.Hex()});
  ASSERT_TRUE(WaitFor([&] { return h.folder.TextureFileCount() == 13; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // both have loaded
  a.Kill(SIGTERM);
  ASSERT_TRUE(a.WaitForExit());
  EXPECT_EQ(h.folder.TextureFileCount(), 13);  // b still uses them
  EXPECT_TRUE(b.Running());
  b.Kill(SIGTERM);
  ASSERT_TRUE(b.WaitForExit());
  EXPECT_EQ(h.folder.TextureFileCount(), 0);
}

TEST(HostMode, HelpAndVersion) {
  ProgramFolder folder;
  EXPECT_EQ(Shell(folder / "tessarin" + " --help | grep -q '^Usage: tessarin'"), 0);
  EXPECT_EQ(Shell(folder / "tessarin" + " -h | grep -q -- '-window-id WINDOW'"), 0);
  EXPECT_EQ(Shell(folder / "tessarin" + " --version | grep -q '^tessarin [0-9]'"), 0);
  EXPECT_EQ(Shell(folder / "tessarin" + " -window-id nonsense 2>/dev/null"), 2);
  // The lock switch writes the registry file the lock reads.
  const std::string reg = std::string(std::getenv("XDG_CONFIG_HOME")) + "/tessarin/user.reg";
  EXPECT_EQ(Shell(folder / "tessarin" + " --password-lock on | grep -q 'Password lock on'"), 0);
  EXPECT_NE(testsupport::ReadFile(reg).find("\"ScreenSaveUsePassword\"=dword:00000001"), std::string::npos);
  EXPECT_EQ(Shell(folder / "tessarin" + " --password-lock off >/dev/null"), 0);
  EXPECT_NE(testsupport::ReadFile(reg).find("\"ScreenSaveUsePassword\"=dword:00000000"), std::string::npos);
  EXPECT_EQ(Shell(folder / "tessarin" + " --password-lock maybe 2>/dev/null"), 2);
}
