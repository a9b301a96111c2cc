// Start-up as the screen-saver host meets it: one copy at a time, modes that end at once,
// and the preview inside the host's window.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/integration/real_program.h"
#include "tests/support/debian_pam.h"

using namespace integration;

namespace {
// A window of another client with the given caption; its id, or 0.
uint32_t HelperWindow(Process& p, const testsupport::TempDir& dir, const std::string& caption, int w = 152, int h = 112) {
  std::string idFile = dir / "id";
  p.Start({kBin + "/x_helper", "window", caption, std::to_string(w), std::to_string(h)}, idFile);
  std::string id;
  WaitFor([&] {
    id = Output("cat " + idFile);
    return !id.empty();
  });
  return uint32_t(std::strtoul(id.c_str(), nullptr, 10));
}
}  // namespace

TEST(SingleInstance, ARunningDisplayOrDialogStopsEveryNewStart) {
  for (bool windowManager : {false, true}) {
    for (const char* running : {"", "/c"}) {
      XServer x;
      ASSERT_TRUE(x.ok());
      Process wm;
      if (windowManager) {
        wm.Start({"openbox", "--sm-disable"});
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
      }
      ProgramFolder folder;
      Process first = folder.Start(running[0] ? std::vector<std::string>{running} : std::vector<std::string>{});
      ASSERT_TRUE(WaitFor([&] { return WindowShown(running[0] ? "Tessarinの設定" : "Vantorel_Main"); }));
      const int textures = folder.TextureFileCount();
      for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"/s"}, {}, {"/c"}, {"/p", "1234"}}) {
        Process p = folder.Start(args);
        EXPECT_TRUE(p.WaitForExit()) << running;
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_EQ(folder.TextureFileCount(), textures);
      }
      EXPECT_TRUE(first.Running());
    }
  }
}

TEST(SingleInstance, AForeignWindowWithTheCaptionStopsNothing) {
  for (const char* caption : {"Vantorel_Main", "Tessarinの設定"}) {
    XServer x;
    ASSERT_TRUE(x.ok());
    testsupport::TempDir dir;
    Process impostor;  // a terminal whose title a program set, say
    ASSERT_NE(HelperWindow(impostor, dir, caption), 0u);
    ProgramFolder folder;
    Process p = folder.Start({});
    EXPECT_TRUE(WaitFor([&] { return folder.TextureFileCount() == 13; })) << caption;
    EXPECT_TRUE(p.Running()) << caption;
  }
}

TEST(Modes, OtherLettersEndAtOnce) {
  XServer x;
  ASSERT_TRUE(x.ok());
  ProgramFolder folder;
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"/x"}, {"s"}, {"/k", "5"}, {"/a"}, {"/a", "1234"}, {"/p", "0"},
                                             {"/p", "99999999"}, {"/p", "abc"}}) {
    Process p = folder.Start(args);
    EXPECT_TRUE(p.WaitForExit()) << args[0];
    EXPECT_EQ(p.exitCode(), 0);
  }
  EXPECT_EQ(FindWindowByCaption("Vantorel_Main"), 0u);
}

TEST(Modes, TheModeLetterIsTheSecondCharacterNotByte) {
  // A full-width slash or letter before the mode letter is one character, as on the system
  // the argument text comes from: these start the saver, the dialog and the preview.
  XServer x;
  ASSERT_TRUE(x.ok());
  ProgramFolder folder;
  Process saver = folder.Start({"／s"});
  EXPECT_TRUE(WaitFor([&] { return WindowShown("Vantorel_Main"); }));
  saver.Kill(SIGTERM);
  ASSERT_TRUE(saver.WaitForExit());
  Process dialog = folder.Start({"ｘc"});
  EXPECT_TRUE(WaitFor([&] { return WindowShown("Tessarinの設定"); }));
  dialog.Kill(SIGTERM);
  ASSERT_TRUE(dialog.WaitForExit());
  testsupport::TempDir dir;
  Process host;
  const uint32_t hostWindow = HelperWindow(host, dir, "host");
  ASSERT_NE(hostWindow, 0u);
  Process preview = folder.Start({"/p・" + std::to_string(hostWindow)});
  EXPECT_TRUE(WaitFor([&] { return Output(kBin + "/x_helper children " + std::to_string(hostWindow)) != ""; }));
  EXPECT_TRUE(preview.Running());
}

TEST(Modes, AHostsOptionAloneIsReadAsAnyArgumentText) {
  XServer x;
  ASSERT_TRUE(x.ok());
  ProgramFolder folder;
  // "-fps" and "-window" have no mode letter of ours: they end at once.
  for (const char* alone : {"-fps", "-window"}) {
    Process p = folder.Start({alone});
    EXPECT_TRUE(p.WaitForExit()) << alone;
    EXPECT_EQ(FindWindowByCaption("Vantorel_Main"), 0u) << alone;
  }
  // "-sync" is a saver start: with the password on, a lock that no key ends (root's password
  // is one the lock can check, whatever this machine's is).
  folder.SetPasswordFlag(1);
  testsupport::RootPasswordIsSecret pam;
  Process lock(pam.Wrap({folder / "tessarin", "-sync"}));
  ASSERT_TRUE(WaitFor([&] { return Shell(kBin + "/x_helper grab") == 1; }));
  Shell("xdotool key --clearmodifiers space");
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  EXPECT_TRUE(lock.Running());
  lock.Kill(SIGTERM);
  EXPECT_TRUE(lock.WaitForExit());
}

TEST(Modes, NoDisplayIsSaidAndFails) {
  ProgramFolder folder;
  testsupport::TempDir dir;
  for (const char* mode : {"/c", "/s", ""}) {
    std::string err = dir / "stderr";
    int code = Shell("env -u DISPLAY -u WAYLAND_DISPLAY " + folder / "tessarin" + " " + mode + " 2>" + err);
    EXPECT_NE(code, 0) << mode;
    std::string said = Output("cat " + err);
    EXPECT_NE(said.find("no X display"), std::string::npos) << mode << ": " << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 0) << mode << ": one line";
  }
}

TEST(Preview, LivesInsideTheHostAndGoesWithIt) {
  XServer x;
  ASSERT_TRUE(x.ok());
  testsupport::TempDir dir;
  Process host;
  uint32_t id = HelperWindow(host, dir, "Host", 152, 112);
  ASSERT_NE(id, 0u);
  ProgramFolder folder;
  Process preview = folder.Start({"/p", std::to_string(id)});
  ASSERT_TRUE(WaitFor([&] { return !Output(kBin + "/x_helper children " + std::to_string(id)).empty(); }))
      << "the preview did not become a child of the host";
  // The picture fills the host edge to edge: the Sun's glow at the left, black sky at the right.
  QImage shot;
  ASSERT_TRUE(WaitFor([&] {
    shot = x.Screenshot();
    QRgb left = shot.pixel(50 + 5, 60 + 56);
    return qRed(left) > 150;
  }));
  QRgb sky = shot.pixel(50 + 150, 60 + 5);
  EXPECT_LT(qRed(sky) + qGreen(sky) + qBlue(sky), 200);
  host.Kill(SIGKILL);
  EXPECT_TRUE(preview.WaitForExit());
}

TEST(Preview, NotStartedWhileTheDisplayRuns) {
  XServer x;
  ASSERT_TRUE(x.ok());
  ProgramFolder folder;
  Process display = folder.Start({}), host;
  ASSERT_TRUE(WaitFor([&] { return WindowShown("Vantorel_Main"); }));
  testsupport::TempDir dir2;
  uint32_t id = HelperWindow(host, dir2, "Host");
  Process preview = folder.Start({"/p", std::to_string(id)});
  EXPECT_TRUE(preview.WaitForExit());
  EXPECT_TRUE(Output(kBin + "/x_helper children " + std::to_string(id)).empty());
}

TEST(SettingsDialogProgram, OpensCentredWithItsLayout) {
  XServer x;
  ASSERT_TRUE(x.ok());
  ProgramFolder folder;
  Process p = folder.Start({"/c"});
  ASSERT_TRUE(WaitFor([&] { return WindowShown("Tessarinの設定"); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  QImage shot = x.Screenshot();
  // No window manager: the client area sits at ((1024 - 429) / 2, (768 - 436) / 2).
  const QPoint origin(297, 166);
  auto at = [&](int px, int py) { return QColor(shot.pixel(origin.x() + px, origin.y() + py)); };
  EXPECT_EQ(at(2, 0), QColor(0, 0, 30));          // the outer panel's shading starts dark
  EXPECT_EQ(at(5, 205), QColor(220, 220, 250));   // and is lightest at mid-height
  int sky = 0;                                    // the banner's black sky above the planets
  for (int px = 150; px < 350; ++px) sky += at(px, 139).lightness();
  EXPECT_LT(sky / 200, 40);
  EXPECT_GT(at(14, 173).red(), 150);              // the Sun's edge at its left
  QColor button = at(250 + 5, 348 + 4);
  EXPECT_GT(button.lightness(), 150);             // the grey face of "設定"
  EXPECT_LT(std::abs(button.red() - button.blue()), 30);
  Shell("xdotool key --clearmodifiers Escape");   // closes without writing
  EXPECT_TRUE(p.WaitForExit());
  EXPECT_FALSE(fs::exists(folder / "Tessarin.ini"));
}
