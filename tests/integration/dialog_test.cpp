// The settings dialog as a user meets it: the real program, driven by the keyboard alone,
// on screens of every density, under any locale.
#include <gtest/gtest.h>

#include "core/settings.h"
#include "platform/x11/x11_windows.h"
#include "tests/integration/real_program.h"

using namespace integration;

namespace {
const char* const kCaption = "Tessarinの設定";

struct Dialog {
  XServer x;
  ProgramFolder folder;
  Process wm, program;
  explicit Dialog(int dpi = 96) {
    if (dpi != 96) Shell("echo 'Xft.dpi: " + std::to_string(dpi) + "' | xrdb -merge");
    wm.Start({"openbox", "--sm-disable"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  bool Open(const std::vector<std::string>& env = {}) {
    program = folder.Start({"/c"}, env);
    return WaitFor([&] { return WindowShown(kCaption); }) && WaitFor([&] {
             return Output("xdotool getactivewindow 2>/dev/null") == std::to_string(FindWindowByCaption(kCaption));
           });
  }
  void Keys(const std::string& keys) { Shell("xdotool key --delay 60 " + keys); }
};
}  // namespace

TEST(DialogByKeyboard, EveryControlIsReachedAndSetByKeysAlone) {
  Dialog d;
  ASSERT_TRUE(d.x.ok());
  d.folder.WriteSettings("BGM区分=0\r\nBGMﾘﾋﾟｰﾄ=0\r\n視点・距離=0\r\n視点・回転=0\r\n視点・速さ=10\r\n惑星名=1\r\n");
  ASSERT_TRUE(d.Open());
  std::this_thread::sleep_for(std::chrono::milliseconds(700));  // the zoom has ended
  // From the music choice (ＢＧＭ無し): up to 音楽CD; the repeat box: 7; the distance bar: to
  // its left end, then four pages to the right (-160); the names box cleared; right-hand
  // turning; the speed bar at its right end; Return presses 設定.
  d.Keys("Up Tab ctrl+a 7 Tab Home Prior Prior Prior Prior Tab space Tab Down Tab End Return");
  ASSERT_TRUE(d.program.WaitForExit());
  core::Settings read;
  core::LoadSettings(read, d.folder / "Tessarin.ini");
  EXPECT_EQ(read.MusicKind, 1);
  EXPECT_EQ(read.MusicRepeat, 7);
  EXPECT_EQ(read.ViewDistance, -160);
  EXPECT_EQ(read.ViewRotation, 1);
  EXPECT_EQ(read.ViewSpeed, 20);
  EXPECT_EQ(read.ShowNames, 0);

  // Escape is ｷｬﾝｾﾙ: nothing is written.
  Dialog e;
  ASSERT_TRUE(e.x.ok());
  e.folder.WriteSettings("惑星名=1\r\n");
  const std::string before = testsupport::ReadFile(e.folder / "Tessarin.ini");
  ASSERT_TRUE(e.Open());
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  e.Keys("Tab Tab End Escape");
  ASSERT_TRUE(e.program.WaitForExit());
  EXPECT_EQ(testsupport::ReadFile(e.folder / "Tessarin.ini"), before);
}

TEST(DialogByKeyboard, TheWholeDialogIsOnAScreenOfAnyDensity) {
  for (int dpi : {96, 144, 192}) {
    Dialog d(dpi);
    ASSERT_TRUE(d.x.ok());
    ASSERT_TRUE(d.Open()) << dpi;
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    platform::RECT r;
    ASSERT_TRUE(platform::GetWindowRect(FindWindowByCaption(kCaption), &r)) << dpi;
    EXPECT_GE(r.left, 0) << dpi;
    EXPECT_GE(r.top, 0) << dpi;
    EXPECT_LE(r.right, 1024) << dpi;
    EXPECT_LE(r.bottom, 768) << dpi;
    // The link at the bottom is on the screen: white text in the dialog's last 40 rows.
    const QImage shot = d.x.Screenshot();
    int white = 0;
    for (int y = std::max(0, r.bottom - 40); y < std::min(768, r.bottom); ++y)
      for (int x = std::max(0, r.left); x < std::min(1024, r.left + (r.right - r.left) / 2); ++x)
        white += QColor(shot.pixel(x, y)) == QColor(255, 255, 255);
    EXPECT_GT(white, 20) << dpi;
    d.program.Kill(SIGTERM);
  }
}

TEST(DialogByKeyboard, ItsNameIsRightWhateverTheLocale) {
  Dialog d;
  ASSERT_TRUE(d.x.ok());
  ASSERT_TRUE(d.Open({"-u", "LANG", "-u", "LC_ALL", "-u", "LC_CTYPE"}));
  const std::string id = std::to_string(FindWindowByCaption(kCaption));
  EXPECT_EQ(Output(kBin + "/x_helper wm-name " + id), kCaption);
  d.program.Kill(SIGTERM);
}

TEST(DialogByKeyboard, SettingsThatCannotBeSavedAreSaidSoAndTheDialogStays) {
  // The program folder read-only (as a folder the user does not own is): 設定 writes nothing,
  // so it says so, and the dialog stays open with the choices made; ｷｬﾝｾﾙ then ends it.
  Dialog d;
  ASSERT_TRUE(d.x.ok());
  d.folder.WriteSettings("惑星名=1\r\n");
  const std::string before = testsupport::ReadFile(d.folder / "Tessarin.ini");
  if (Shell("unshare -m true") != 0) GTEST_SKIP() << "no private mount namespace here to make the folder read-only";
  const std::string f = d.folder.path();
  d.program.Start({"unshare", "-m", "sh", "-c",
                   "mount --bind " + f + " " + f + " && mount -o remount,ro,bind " + f + " " + f + " && exec " + f +
                       "/tessarin /c"});
  ASSERT_TRUE(WaitFor([&] { return WindowShown(kCaption); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(700));  // the zoom has ended
  auto windowsWithCaption = [] {
    return std::atoi(Output(std::string("xdotool search --onlyvisible --name '^") + kCaption + "$' 2>/dev/null | wc -l").c_str());
  };
  d.Keys("Return");
  EXPECT_TRUE(WaitFor([&] { return windowsWithCaption() >= 2; })) << "no word that the settings were not saved";
  EXPECT_TRUE(d.program.Running());
  d.Keys("Return");  // the message's OK
  EXPECT_TRUE(WaitFor([&] { return windowsWithCaption() == 1; }));
  EXPECT_TRUE(d.program.Running());  // the dialog is still there
  d.Keys("Escape");
  ASSERT_TRUE(d.program.WaitForExit());
  EXPECT_EQ(testsupport::ReadFile(d.folder / "Tessarin.ini"), before);
}

TEST(DialogByKeyboard, AMusicPathOfAnyLengthIsKept) {
  // A music file deep in folders (about 1000 bytes of path, more than a value of the other
  // settings may be): the dialog keeps it, and 設定 writes it back as it was.
  Dialog d;
  ASSERT_TRUE(d.x.ok());
  testsupport::TempDir music;
  std::string path = music.path();
  for (int i = 0; i < 4; ++i) {
    path += "/" + std::string(220, 'a' + char(i));
    fs::create_directory(path);
  }
  path += "/tune.wav";
  testsupport::WriteFile(path, "RIFF");
  d.folder.WriteSettings("BGM区分=2\r\nBGMﾌｧｲﾙ=" + path + "\r\n");
  ASSERT_TRUE(d.Open());
  d.Keys("Return");
  ASSERT_TRUE(d.program.WaitForExit());
  core::Settings read;
  core::LoadSettings(read, d.folder / "Tessarin.ini");
  EXPECT_EQ(read.MusicKind, 2);
  EXPECT_EQ(read.MusicFile, path);
}

// The user's language chooses the dialog's: English for an English or a German desktop,
// Japanese for a Japanese one and where no language is set, English where no font can show
// Japanese. Whatever language each copy speaks, a second start refuses while a dialog is open.
TEST(DialogByKeyboard, SpeaksTheUsersLanguageAndStaysTheOnlyCopyInAny) {
  testsupport::TempDir fonts;
  testsupport::WriteFile(fonts / "fonts.conf",
                         "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                         "  <dir>/usr/share/fonts/truetype/liberation</dir>\n  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                         "  <cachedir>" + fonts / "cache" + "</cachedir>\n</fontconfig>\n");
  const std::string english = "Tessarin Settings";
  struct Case {
    std::vector<std::string> env;
    std::string caption;
  } cases[] = {
      {{"LANG=en_US.UTF-8"}, english},
      {{"LANG=de_DE.UTF-8", "LC_ALL="}, english},
      {{"LANGUAGE=fr:ja", "LANG=de_DE.UTF-8"}, kCaption},
      {{"LANG=C.UTF-8", "LANGUAGE=en"}, kCaption},  // no language set: LANGUAGE is not read
      {{"LANG=ja_JP.UTF-8", "FONTCONFIG_FILE=" + fonts / "fonts.conf"}, english},  // no Japanese font: no boxes
  };
  for (const Case& c : cases) {
    Dialog d;
    ASSERT_TRUE(d.x.ok());
    std::vector<std::string> env = {"-u", "LC_ALL", "-u", "LC_MESSAGES", "-u", "LANGUAGE"};
    env.insert(env.end(), c.env.begin(), c.env.end());
    d.program = d.folder.Start({"/c"}, env);
    EXPECT_TRUE(WaitFor([&] { return WindowShown(c.caption); })) << c.env[0] << ": no window titled " << c.caption;
    // A start in the other language finds it and ends at once.
    const std::vector<std::string> other = {c.caption == english ? "LANG=C.UTF-8" : "LANG=en_US.UTF-8"};
    Process second = d.folder.Start({"/c"}, other);
    EXPECT_TRUE(second.WaitForExit()) << c.env[0];
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(d.program.Running()) << c.env[0];
    d.program.Kill(SIGTERM);
    EXPECT_TRUE(d.program.WaitForExit());
  }
}
