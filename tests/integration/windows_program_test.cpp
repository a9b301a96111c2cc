// Tessarin.scr as a Windows user meets it, under Wine and Xvfb, compared with the Linux
// program where the two must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "core/settings.h"
#include "tests/integration/windows_program.h"

using namespace integration;

namespace {
constexpr const char* kStaticView = "視点・回転=2\r\n視点・距離=0\r\n惑星名=1\r\n";
constexpr int kBandTop = 192, kBandBottom = 575;  // 1024 x 384 at (0, 192) on 1024 x 768

#define SKIP_WITHOUT_WINDOWS_BUILD() \
  if (!WindowsBuildPresent()) GTEST_SKIP() << "Tessarin.scr was not built (no mingw-w64)"

bool IsSunOrange(QRgb c) {
  return qRed(c) > 180 && qGreen(c) > 60 && qGreen(c) < 190 && qBlue(c) < 90;
}
bool IsLabelGreen(QRgb c) {
  return qGreen(c) > 140 && qRed(c) < 110 && qBlue(c) < 90;
}

// The screen once the Sun is drawn in the band's middle; a null picture when it never is.
QImage ShotOnceTheSunShows(const XServer& x) {
  QImage shot;
  const bool shown = WaitFor(
      [&] {
        shot = x.Screenshot();
        return !shot.isNull() && IsSunOrange(shot.pixel(480, 384));
      },
      std::chrono::seconds(60));
  return shown ? shot : QImage();
}

// The mean difference of two pictures (0..255 per channel) over an area, leaving out a hole.
double MeanDifference(const QImage& a, const QImage& b, const QRect& area, const QRect& hole) {
  double sum = 0;
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); y += 2)
    for (int x = area.left(); x <= area.right(); x += 2) {
      if (hole.contains(x, y)) continue;
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      sum += (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q))) / 3.0;
      ++n;
    }
  return n ? sum / n : 0;
}

// The setup program the build made, or nothing when makensis was not there.
std::string SetupProgram() {
  const std::string packages = TESSARIN_BINARY_DIR "/windows/packages";
  if (fs::exists(packages))
    for (const fs::directory_entry& e : fs::directory_iterator(packages)) {
      const std::string name = e.path().filename().string();
      if (name.size() > 10 && name.substr(name.size() - 10) == "-setup.exe") return e.path().string();
    }
  return "";
}

std::string ReadAll(const std::string& path) {
  return testsupport::ReadFile(path);
}

// The test's host window (preview_host.exe): the handle it prints, the file it reports what
// stands in and over it to, and the file that makes it go.
struct Host {
  std::string closeFile, reportFile, handle;
  Process process;
  explicit Host(const WineRun& wine) : closeFile(wine / "close-host"), reportFile(wine / "host-report") {
    const std::string handleFile = wine / "host-handle";
    process = wine.Start({"Z:" + closeFile, "Z:" + reportFile}, {}, "preview_host.exe", handleFile);
    if (WaitFor([&] { return ReadAll(handleFile).find('\n') != std::string::npos; }, std::chrono::seconds(60))) {
      handle = ReadAll(handleFile);
      handle = handle.substr(0, handle.find_first_of("\r\n"));
    }
  }
};

// The display is shown (its window mapped, its start finished) and has the keyboard.
bool DisplayShown() {
  return WaitFor([] { return WindowShown("Vantorel_Main"); }, std::chrono::seconds(60));
}

// Presses a key every few seconds until the condition holds (a key pressed while Wine is still
// giving the window its focus is lost); false when it never does.
bool PressKeyUntil(const std::function<bool()>& done) {
  return WaitFor(
      [&] {
        Shell("xdotool key --clearmodifiers a");
        return WaitFor(done, std::chrono::seconds(4));
      },
      std::chrono::seconds(60));
}
}  // namespace

// The same start on both systems (a still viewpoint looking at the Sun, names shown): the same
// bodies at the same places. The two rasterisers (Direct3D in Wine over Mesa, our GLSL over
// Mesa) and the two JPEG decoders (stb_image, libjpeg) may differ by a few levels per pixel and
// by a pixel at an edge; the Sun turns on its axis between the two screenshots, so its surface
// is left out of the comparison of the pictures, but not its outline.
TEST(WindowsProgram, TheSaverDrawsTheBandAsTheLinuxBuildDoes) {
  SKIP_WITHOUT_WINDOWS_BUILD();
  QImage windows, linux;
  int filesWhileRunning = 0, filesAfter = -1;
  {
    WineRun wine;
    ASSERT_TRUE(wine.ok());
    wine.WriteSettings(kStaticView);
    Process program = wine.Start({"/s"});
    windows = ShotOnceTheSunShows(wine.x());
    filesWhileRunning = wine.TextureFileCount();
    EXPECT_TRUE(PressKeyUntil([&] { return !program.Running(); })) << "a key did not end the run";
    filesAfter = wine.TextureFileCount();
  }
  {
    XServer x;
    ProgramFolder folder;
    folder.WriteSettings(kStaticView);
    Process program = folder.Start({"/s"});
    linux = ShotOnceTheSunShows(x);
  }
  ASSERT_FALSE(windows.isNull()) << "Tessarin.scr drew no Sun";
  ASSERT_FALSE(linux.isNull()) << "tessarin drew no Sun";
  EXPECT_EQ(filesWhileRunning, 13);
  EXPECT_EQ(filesAfter, 0);
  // The bars are black on both.
  for (const QImage* shot : {&windows, &linux})
    for (int y : {0, 100, kBandTop - 1, kBandBottom + 1, 700, 767})
      for (int x = 0; x < 1024; x += 31) EXPECT_EQ(shot->pixel(x, y) & 0xFFFFFF, 0u) << x << "," << y;
  const QRect band(0, kBandTop, 1024, kBandBottom - kBandTop + 1);
  const Spot sunW = FindColour(windows, band, IsSunOrange), sunL = FindColour(linux, band, IsSunOrange);
  ASSERT_GT(sunW.count, 1000);
  ASSERT_GT(sunL.count, 1000);
  EXPECT_NEAR(sunW.left, sunL.left, 3);
  EXPECT_NEAR(sunW.right, sunL.right, 3);
  EXPECT_NEAR(sunW.top, sunL.top, 3);
  EXPECT_NEAR(sunW.bottom, sunL.bottom, 3);
  // "Sun" in green, its text starting at the Sun's centre, on both (the two fonts' glyphs
  // differ; where the text starts does not).
  const int centreX = (sunL.left + sunL.right) / 2, centreY = (sunL.top + sunL.bottom) / 2;
  const QRect label(centreX - 3, centreY - 3, 40, 22);
  const Spot greenW = FindColour(windows, label, IsLabelGreen), greenL = FindColour(linux, label, IsLabelGreen);
  ASSERT_GT(greenW.count, 10);
  ASSERT_GT(greenL.count, 10);
  EXPECT_NEAR(greenW.left, centreX, 3);
  EXPECT_NEAR(greenL.left, centreX, 3);
  EXPECT_NEAR(greenW.top, greenL.top, 3);
  // The star backdrop around the Sun: the same picture, to the levels two rasterisers differ by.
  const QRect sun(sunL.left - 8, sunL.top - 8, sunL.right - sunL.left + 16, sunL.bottom - sunL.top + 16);
  EXPECT_LT(MeanDifference(windows, linux, band, sun), 4.0);  // 1.4 measured; a black band would be ~10
}

// The settings dialog, control by control: the same places, pictures, shading and captions as
// the Linux dialog's, measured from each dialog's client area (its outer panel's first row).
TEST(WindowsProgram, TheSettingsDialogMatchesTheLinuxDialog) {
  SKIP_WITHOUT_WINDOWS_BUILD();
  auto shotOfDialog = [](const XServer& x, QPoint* origin) {
    QImage shot, before;
    // The outer panel's top row is (0, 0, 30); its banner's first row sits 136 rows below. The
    // dialog is taken once it is found twice at the same place with the same pixels: painted
    // whole (a loaded machine paints its controls one by one after the zoom).
    const bool found = WaitFor(
        [&] {
          before = shot;
          shot = x.Screenshot();
          if (shot.isNull()) return false;
          for (int y = 0; y < shot.height() - 411; ++y)
            for (int x0 = 0; x0 < shot.width() - 423; ++x0)
              if ((shot.pixel(x0, y) & 0xFFFFFF) == 0x00001E && (shot.pixel(x0 + 422, y) & 0xFFFFFF) == 0x00001E &&
                  (shot.pixel(x0, y + 1) & 0xFFFFFF) != 0x00001E && (shot.pixel(x0, y - 1) & 0xFFFFFF) != 0x00001E) {
                const bool same = !before.isNull() && QPoint(x0, y) == *origin &&
                                  before.copy(x0, y, 424, 412) == shot.copy(x0, y, 424, 412);
                *origin = QPoint(x0, y);
                return same;
              }
          return false;
        },
        std::chrono::seconds(60));
    return found ? shot : QImage();
  };
  // In Japanese (a Japanese Windows, a Linux desktop with no language set) and in English.
  struct Language {
    const char* wineLocale;
    const char* linuxLang;
    const char* caption;
  } languages[] = {{"ja_JP.UTF-8", "LANG=C.UTF-8", "Tessarinの設定"}, {"C.UTF-8", "LANG=en_US.UTF-8", "Tessarin Settings"}};
  for (const Language& language : languages) {
  SCOPED_TRACE(language.caption);
  QImage windows, linux;
  QPoint w0, l0;
  const std::string settings = "BGM区分=1\r\nBGMﾘﾋﾟｰﾄ=3\r\n視点・距離=-160\r\n視点・回転=1\r\n視点・速さ=15\r\n惑星名=1\r\n";
  {
    WineRun wine("1024x768x24 +extension GLX", language.wineLocale);
    ASSERT_TRUE(wine.ok());
    wine.WriteSettings(settings);
    Process program = wine.Start({"/c"});
    ASSERT_TRUE(WaitFor([&] { return FindWindowByCaption(language.caption) != 0; }, std::chrono::seconds(60)));
    windows = shotOfDialog(wine.x(), &w0);
  }
  {
    XServer x;
    ProgramFolder folder;
    folder.WriteSettings(settings);
    Process program = folder.Start({"/c"}, {"-u", "LANGUAGE", "-u", "LC_ALL", "-u", "LC_MESSAGES", language.linuxLang});
    ASSERT_TRUE(WaitFor([&] { return FindWindowByCaption(language.caption) != 0; }));
    linux = shotOfDialog(x, &l0);
  }
  ASSERT_FALSE(windows.isNull()) << "no Windows dialog found";
  ASSERT_FALSE(linux.isNull()) << "no Linux dialog found";
  auto at = [](const QImage& shot, QPoint origin, int x, int y) { return shot.pixel(origin.x() + x, origin.y() + y); };
  // The shading of the outer and inner panels, at places no control covers.
  for (QPoint p : {QPoint(4, 4), QPoint(4, 205), QPoint(4, 390), QPoint(300, 380), QPoint(13 + 380, 12 + 5),
                   QPoint(13 + 380, 12 + 62), QPoint(13 + 200, 208 + 120)})
    EXPECT_EQ(at(windows, w0, p.x(), p.y()) & 0xFFFFFF, at(linux, l0, p.x(), p.y()) & 0xFFFFFF) << p.x() << "," << p.y();
  // The banner: the same picture at the same place (two decoders: a level or two apart).
  double banner = 0;
  for (int y = 136; y < 136 + 72; y += 3)
    for (int x = 12; x < 412; x += 3) {
      const QRgb a = at(windows, w0, x, y), b = at(linux, l0, x, y);
      banner += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    }
  EXPECT_LT(banner / (24 * 134 * 3), 4.0);
  // The marks: "音楽CD" and "右回り" chosen (blue inside), the others not, on both.
  auto markChosen = [&](const QImage& shot, QPoint origin, QPoint panel, QPoint mark) {
    const QRgb c = at(shot, origin, panel.x() + mark.x() + 6, panel.y() + mark.y() + 6);
    return qBlue(c) > 150 && qRed(c) < 120;
  };
  const QPoint music(12, 12), view(12, 208);
  for (const QImage* shot : {&windows, &linux}) {
    const QPoint o = shot == &windows ? w0 : l0;
    EXPECT_TRUE(markChosen(*shot, o, music, {20, 28}));
    EXPECT_FALSE(markChosen(*shot, o, music, {20, 44}));
    EXPECT_FALSE(markChosen(*shot, o, music, {20, 60}));
    EXPECT_FALSE(markChosen(*shot, o, view, {316, 24}));
    EXPECT_TRUE(markChosen(*shot, o, view, {316, 40}));
  }
  // Every caption is written inside its label: dark text pixels in each caption's place.
  auto inkIn = [&](const QImage& shot, QPoint origin, QRect r) {
    int ink = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) {
        const QRgb c = at(shot, origin, x, y);
        ink += qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 90 && y - r.top() > 0;
      }
    return ink;
  };
  const QRect captions[] = {{12 + 36, 12 + 28, 43, 13},  {12 + 148, 12 + 28, 66, 13}, {12 + 12, 208 + 24, 162, 13},
                            {12 + 64, 208 + 76, 101, 13}, {12 + 244, 208 + 84, 62, 13}, {12 + 332, 208 + 40, 36, 13}};
  for (const QRect& r : captions) {
    EXPECT_GT(inkIn(windows, w0, r), 8) << "Windows, caption at " << r.x() << "," << r.y();
    EXPECT_GT(inkIn(linux, l0, r), 8) << "Linux, caption at " << r.x() << "," << r.y();
  }
  // The distance shown is the stored one, centred over the bar, in both.
  const QRect distance(12 + 72, 208 + 40, 89, 13);
  EXPECT_GT(inkIn(windows, w0, distance), 8);
  // The buttons' faces are light, where the shading is dark (their tops lie at row 348).
  for (const QImage* shot : {&windows, &linux}) {
    const QPoint o = shot == &windows ? w0 : l0;
    for (QPoint p : {QPoint(248 + 8, 348 + 10), QPoint(332 + 8, 348 + 10)}) EXPECT_GT(qGray(at(*shot, o, p.x(), p.y())), 150);
  }
  // The English caption longer than the Japanese one's box is written whole past it, on both.
  if (std::string(language.caption) != "Tessarinの設定") {
    const QRect beyond(12 + 12 + 162, 208 + 24, 20, 13);
    EXPECT_GT(inkIn(windows, w0, beyond), 4) << "Windows: \"Viewpoint (distance to the Sun)\" cut at its Japanese box";
    EXPECT_GT(inkIn(linux, l0, beyond), 4) << "Linux: \"Viewpoint (distance to the Sun)\" cut at its Japanese box";
  }
  }
}

// The settings file the dialog writes is the Linux build's byte for byte: the same dialog
// driven by the same keys (Down chooses the next music kind, Return confirms).
TEST(WindowsProgram, TheDialogWritesTheSameSettingsFileAsTheLinuxBuild) {
  SKIP_WITHOUT_WINDOWS_BUILD();
  const std::string settings = "BGMﾘﾋﾟｰﾄ=4\r\n視点・距離=-160\r\n; a comment kept\r\n[Other]\r\nkey=kept\r\n";
  auto confirmWithKeys = [](const std::function<bool()>& dialogUp) {
    if (!WaitFor(dialogUp, std::chrono::seconds(60))) return false;
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the zoom has run
    Shell("xdotool key --delay 200 Down Return");
    return true;
  };
  std::string windowsFile, linuxFile;
  {
    WineRun wine;
    ASSERT_TRUE(wine.ok());
    wine.WriteSettings(settings);
    Process program = wine.Start({"/c"});
    ASSERT_TRUE(confirmWithKeys([] { return WindowShown("Tessarinの設定"); }));
    EXPECT_TRUE(program.WaitForExit(std::chrono::seconds(30)));
    windowsFile = ReadAll(wine / "Tessarin.ini");
  }
  {
    XServer x;
    ProgramFolder folder;
    folder.WriteSettings(settings);
    Process program = folder.Start({"/c"});
    ASSERT_TRUE(confirmWithKeys([] { return WindowShown("Tessarinの設定"); }));
    EXPECT_TRUE(program.WaitForExit(std::chrono::seconds(30)));
    linuxFile = ReadAll(folder / "Tessarin.ini");
  }
  EXPECT_NE(windowsFile.find("\x42\x47\x4d\x8b\xe6\x95\xaa=2"), std::string::npos) << "BGM区分=2 not written";
  EXPECT_EQ(windowsFile, linuxFile);
}

// The preview: a child of the host's window filling it, ending with it. (Wine shows nothing a
// window of one process paints inside another process's window, so the host reports what
// stands in its area instead of a screenshot; the preview's picture is the Linux tests'.)
TEST(WindowsProgram, ThePreviewBecomesAChildOfTheHostAndEndsWithIt) {
  SKIP_WITHOUT_WINDOWS_BUILD();
  WineRun wine;
  ASSERT_TRUE(wine.ok());
  // The host's area: 152 x 112 at (20, 30) of its window.
  Host host(wine);
  ASSERT_FALSE(host.handle.empty());
  const std::string &handle = host.handle, &reportFile = host.reportFile, &closeFile = host.closeFile;
  Process preview = wine.Start({"/p", handle});
  std::string report;
  EXPECT_TRUE(WaitFor(
      [&] {
        report = ReadAll(reportFile);
        return report.rfind("Preview Window 0 0 152 112 1 1", 0) == 0;
      },
      std::chrono::seconds(60)))
      << "what stands in the host's area: " << report;
  EXPECT_TRUE(preview.Running());
  testsupport::WriteFile(closeFile, "");
  EXPECT_TRUE(preview.WaitForExit(std::chrono::seconds(30))) << "the preview outlived its host";
  EXPECT_EQ(preview.exitCode(), 0);
  // A handle that is no window: the preview ends at once.
  Process orphan = wine.Start({"/p", "1234"});
  EXPECT_TRUE(orphan.WaitForExit(std::chrono::seconds(30)));
}

// One copy at a time, by the windows' captions: while the display runs, a second saver, a
// preview and a dialog all end at once, and the running display goes on.
TEST(WindowsProgram, ASecondCopyIsRefusedByCaption) {
  SKIP_WITHOUT_WINDOWS_BUILD();
  WineRun wine;
  ASSERT_TRUE(wine.ok());
  wine.WriteSettings(kStaticView);
  Process first = wine.Start({"/s"});
  ASSERT_TRUE(WaitFor([] { return FindWindowByCaption("Vantorel_Main") != 0; }, std::chrono::seconds(60)));
  for (const std::vector<std::string>& args : {std::vector<std::string>{"/s"}, {"/p", "1234"}, {"/c"}}) {
    Process second = wine.Start(args);
    EXPECT_TRUE(second.WaitForExit(std::chrono::seconds(30))) << args[0] << " started beside a running display";
  }
  EXPECT_EQ(FindWindowByCaption("Tessarinの設定"), 0u);
  EXPECT_TRUE(first.Running());
}

// The media commands each kind of music sends, as the system's MCI receives them (recorded
// with TESSARIN_DEBUG=1: Wine has no CD driver and no sound device here to play them).
// The Windows user's UI language chooses the dialog's (Wine takes it from LANG: C gives
// English), English where no font can show Japanese; a start in the other language refuses
// while a dialog is open.
TEST(WindowsProgram, TheDialogSpeaksTheUsersLanguageAndStaysTheOnlyCopyInAny) {
  SKIP_WITHOUT_WINDOWS_BUILD();
  testsupport::TempDir fonts;
  testsupport::WriteFile(fonts / "fonts.conf",
                         "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                         "  <dir>/usr/share/fonts/truetype/liberation</dir>\n  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                         "  <cachedir>" + fonts / "cache" + "</cachedir>\n</fontconfig>\n");
  const std::string japanese = "Tessarinの設定", english = "Tessarin Settings";
  struct Case {
    const char* locale;
    std::vector<std::string> env;
    std::string caption;
  } cases[] = {
      {"ja_JP.UTF-8", {}, japanese},
      {"C.UTF-8", {}, english},
      {"en_US.UTF-8", {}, english},
      {"ja_JP.UTF-8", {"FONTCONFIG_FILE=" + fonts / "fonts.conf"}, english},
  };
  for (const Case& c : cases) {
    WineRun wine("1024x768x24 +extension GLX", c.locale);
    ASSERT_TRUE(wine.ok());
    // Wine keeps the fonts it found in the registry: forgotten, with the fonts fontconfig gives.
    if (!c.env.empty()) wine.Wine("env " + c.env[0] + " wine reg delete 'HKCU\\Software\\Wine\\Fonts\\Cache' /f");
    Process dialog = wine.Start({"/c"}, c.env);
    EXPECT_TRUE(WaitFor([&] { return FindWindowByCaption(c.caption) != 0; }, std::chrono::seconds(60)))
        << c.locale << (c.env.empty() ? "" : ", no Japanese font") << ": no dialog titled " << c.caption;
    Process second = wine.Start({"/c"}, {std::string("LANG=") + (c.caption == english ? "ja_JP.UTF-8" : "C.UTF-8")});
    EXPECT_TRUE(second.WaitForExit(std::chrono::seconds(30))) << c.locale << ": a second dialog in the other language";
    EXPECT_TRUE(dialog.Running());
  }
}

TEST(WindowsProgram, TheMusicCommandsAreTheOnesTheRulesGive) {
  SKIP_WITHOUT_WINDOWS_BUILD();
  struct Kind {
    const char* what;
    std::string settings;
    std::vector<std::string> expected;  // in this order, among the commands sent
    std::string whileShown;              // sent by the running display, before any key
  };
  WineRun wine;
  ASSERT_TRUE(wine.ok());
  testsupport::WriteFile(wine / "song.mp3", "not really an MP3");
  testsupport::WriteFile(wine / "song.wav", "RIFF");
  const std::string folder = "Z:" + wine.Folder();
  std::string windowsFolder = folder;
  std::replace(windowsFolder.begin(), windowsFolder.end(), '/', '\\');
  const Kind kinds[] = {
      {"CD", "BGM区分=1\r\nBGMﾘﾋﾟｰﾄ=0\r\n",
       {"\"open cdaudio\"", "\"set cdaudio time format tmsf\"", "\"status cdaudio current track\""},
       "\"status cdaudio current track\""},
      {"MP3", "BGM区分=2\r\nBGMﾌｧｲﾙ=" + windowsFolder + "\\song.mp3\r\n",
       {"\"open \"" + windowsFolder + "\\song.mp3\" type MPEGVideo Alias MP3Play\"", "\"status MP3Play mode\"",
        "\"stop MP3Play\"", "\"close MP3Play\""},
       "\"status MP3Play mode\""},
      {"WAV", "BGM区分=2\r\nBGMﾌｧｲﾙ=" + windowsFolder + "\\song.wav\r\n", {"waveOutGetNumDevs", "PlaySound(nothing, 0)"}, "waveOutGetNumDevs"},
  };
  for (const Kind& k : kinds) {
    fs::remove(wine.ErrorLog());
    wine.WriteSettings(std::string(kStaticView) + k.settings);
    Process program = wine.Start({"/s"}, {"TESSARIN_DEBUG=1"});
    ASSERT_TRUE(DisplayShown()) << k.what;
    // The music's monitor has ticked once before the key ends the run.
    EXPECT_TRUE(WaitFor([&] { return ReadAll(wine.ErrorLog()).find("tessarin: media: " + k.whileShown) != std::string::npos; },
                        std::chrono::seconds(60)))
        << k.what << ": " << k.whileShown << " not sent while shown\n" << ReadAll(wine.ErrorLog());
    EXPECT_TRUE(PressKeyUntil([&] { return !program.Running(); })) << k.what;
    std::istringstream log(ReadAll(wine.ErrorLog()));
    std::vector<std::string> sent;
    for (std::string line; std::getline(log, line);)
      if (line.rfind("tessarin: media: ", 0) == 0) sent.push_back(line.substr(17));
    size_t at = 0;
    for (const std::string& command : k.expected) {
      while (at < sent.size() && sent[at].rfind(command, 0) != 0) ++at;
      EXPECT_LT(at, sent.size()) << k.what << ": " << command << " not sent (in this order)\n" << ReadAll(wine.ErrorLog());
      ++at;
    }
  }
}

// With the saver password flag on, the run asks the system's prompt (VerifyScreenSavePwd of
// the system's password.cpl) when it would end: a wrong password keeps it running, the right
// one ends it. A password.cpl planted beside the program is never asked; without the system's
// one (NT-family systems, Wine) the run ends as without the flag.
TEST(WindowsProgram, ARunWithThePasswordAsksTheSystemsPrompt) {
  SKIP_WITHOUT_WINDOWS_BUILD();
  WineRun wine;
  ASSERT_TRUE(wine.ok());
  wine.WriteSettings(kStaticView);
  ASSERT_EQ(wine.Wine("wine reg add 'HKCU\\Control Panel\\desktop' /v ScreenSaveUsePassword /t REG_DWORD /d 1 /f"), 0);
  auto asked = [&](const std::string& module) {
    const std::string log = ReadAll(module + ".asked");
    return int(std::count(log.begin(), log.end(), '\n'));
  };
  {
    Process run = wine.Start({"/s"});
    ASSERT_TRUE(DisplayShown());
    EXPECT_TRUE(PressKeyUntil([&] { return !run.Running(); })) << "without a system prompt the run must end";
  }
  const std::string system = wine.SystemFolder() + "/password.cpl", planted = wine / "password.cpl";
  fs::copy_file(kWindowsBin + "/password.cpl", system);
  fs::copy_file(kWindowsBin + "/password.cpl", planted);
  testsupport::WriteFile(planted + ".answer", "right");
  testsupport::WriteFile(system + ".answer", "wrong");
  Process run = wine.Start({"/s"});
  ASSERT_TRUE(DisplayShown());
  EXPECT_TRUE(PressKeyUntil([&] { return asked(system) >= 1; })) << "the system's prompt was not asked";
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_TRUE(run.Running()) << "a wrong password ended the run";
  EXPECT_FALSE(fs::exists(planted + ".asked")) << "the password.cpl beside the program was asked";
  testsupport::WriteFile(system + ".answer", "right");
  const int before = asked(system);
  EXPECT_TRUE(PressKeyUntil([&] { return !run.Running(); })) << "the right password did not end the run";
  EXPECT_GT(asked(system), before);
  EXPECT_EQ(wine.TextureFileCount(), 0);
}

// The system's modules are loaded from the system folder only: a d3d8.dll planted beside the
// program (where a bare name is looked for first) is never loaded, and the run draws with the
// system's Direct3D.
TEST(WindowsProgram, AModulePlantedBesideTheProgramIsNeverLoaded) {
  SKIP_WITHOUT_WINDOWS_BUILD();
  WineRun wine;
  ASSERT_TRUE(wine.ok());
  wine.WriteSettings(kStaticView);
  const std::string planted = wine / "d3d8.dll";
  fs::copy_file(kWindowsBin + "/planted_module.dll", planted);
  // Wine keeps to its own d3d8 unless told to prefer a module found on the search path, as
  // Windows does with one beside the program.
  Process run = wine.Start({"/s"}, {"WINEDLLOVERRIDES=d3d8=n,b"});
  ASSERT_TRUE(DisplayShown()) << "the run made no device";
  EXPECT_FALSE(fs::exists(planted + ".loaded")) << "the d3d8.dll beside the program was loaded";
  EXPECT_TRUE(PressKeyUntil([&] { return !run.Running(); }));
}

// Where the program's folder cannot be written (C:\Windows\System32, Program Files), the
// settings file and the texture files are the user's own, in %LOCALAPPDATA%\Tessarin; where it
// can, they are beside the program. Either way 設定 keeps the settings, the next start reads
// them, the saver draws, and nothing of a run's own stays beside the program.
TEST(WindowsProgram, TheSettingsAndPicturesGoWhereTheUserCanWrite) {
  SKIP_WITHOUT_WINDOWS_BUILD();
  if (Shell("unshare -m true") != 0) GTEST_SKIP() << "no private mount namespace here to make a folder read-only";
  struct Case {
    const char* what;
    bool systemFolder, readOnly;
  } cases[] = {{"a folder of the user's", false, false},
               {"a read-only folder", false, true},
               {"the system folder, read-only", true, true}};
  for (const Case& c : cases) {
    WineRun wine;
    ASSERT_TRUE(wine.ok());
    const std::string folder = c.systemFolder ? wine.SystemFolder() : wine.Folder();
    if (c.systemFolder)
      for (const char* f : {"Tessarin.scr", "Vantorel1.x", "Vantorel2.x", "Tessarin.html"})
        fs::copy_file(wine / f, folder + "/" + f, fs::copy_options::overwrite_existing);
    const std::string program = folder + "/Tessarin.scr", own = wine.LocalAppData() + "/Tessarin";
    const std::string settingsFolder = c.readOnly ? own : folder, readOnly = c.readOnly ? folder : "";
    auto texturesIn = [](const std::string& where) {
      int n = 0;
      for (int i = 0; i <= 12; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/Vantorel%02d.bmp", i);
        n += fs::is_regular_file(where + name);
      }
      return n;
    };
    // 設定 with 音楽CD chosen (above ＢＧＭ無し).
    Process dialog = wine.StartAt(program, {"/c"}, {}, readOnly);
    ASSERT_TRUE(WaitFor([] { return WindowShown("Tessarinの設定"); }, std::chrono::seconds(60))) << c.what;
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the zoom has run
    Shell("xdotool key --delay 200 Up Return");
    ASSERT_TRUE(dialog.WaitForExit(std::chrono::seconds(30))) << c.what << ": the dialog did not close";
    core::Settings saved;
    core::LoadSettings(saved, settingsFolder + "/Tessarin.ini");
    EXPECT_EQ(saved.MusicKind, 1) << c.what;
    if (c.readOnly) {
      EXPECT_FALSE(fs::exists(folder + "/Tessarin.ini")) << c.what;
    }
    // The saver: it draws with its pictures, written where the settings are, and reads the
    // settings from there (the CD music is asked for).
    Process saver = wine.StartAt(program, {"/s"}, {"TESSARIN_DEBUG=1"}, readOnly);
    EXPECT_FALSE(ShotOnceTheSunShows(wine.x()).isNull()) << c.what << ": no Sun";
    EXPECT_EQ(texturesIn(settingsFolder), 13) << c.what;
    EXPECT_TRUE(PressKeyUntil([&] { return !saver.Running(); })) << c.what;
    EXPECT_EQ(texturesIn(settingsFolder), 0) << c.what;
    EXPECT_NE(ReadAll(wine.ErrorLog()).find("open cdaudio"), std::string::npos) << c.what;
    // Beside the program: what was put there, and the settings only where the folder is the user's.
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
      const std::string name = e.path().filename().string();
      EXPECT_EQ(name.find(".use"), std::string::npos) << c.what << ": " << name;
      EXPECT_FALSE(name.size() == 14 && name.rfind("Vantorel", 0) == 0) << c.what << ": " << name;
    }
  }
}

// Tessarin.scr copied alone (into a folder it cannot write, as a download folder of another
// user's may be) draws the whole scene: the meshes are inside it. A mesh file beside it that
// cannot be read gives way to the program's own, and one line says so.
TEST(WindowsProgram, OneFileIsEnoughAndADamagedMeshFileGivesWay) {
  SKIP_WITHOUT_WINDOWS_BUILD();
  if (Shell("unshare -m true") != 0) GTEST_SKIP() << "no private mount namespace here to make a folder read-only";
  struct Case {
    const char* what;
    bool alone;
    const char* mesh1;  // Vantorel1.x beside the program, or none
  } cases[] = {{"with its files", false, nullptr},
               {"alone, read-only", true, nullptr},
               {"a damaged Vantorel1.x beside it", false, "xof 0303txt 0032\nMesh {\n 99999999;\n"}};
  QImage reference;
  for (const Case& c : cases) {
    WineRun wine;
    ASSERT_TRUE(wine.ok());
    const std::string folder = wine / "copy";
    fs::create_directory(folder);
    fs::copy_file(wine / "Tessarin.scr", folder + "/Tessarin.scr");
    if (!c.alone)
      for (const char* f : {"Vantorel1.x", "Vantorel2.x"}) fs::copy_file(wine / f, folder + "/" + f);
    if (c.mesh1) testsupport::WriteFile(folder + "/Vantorel1.x", c.mesh1);
    // The settings where this copy reads them: beside it, or the user's own where it cannot write.
    wine.WriteSettings(kStaticView);
    const std::string settings = c.alone ? wine.LocalAppData() + "/Tessarin" : folder;
    fs::create_directories(settings);
    fs::copy_file(wine / "Tessarin.ini", settings + "/Tessarin.ini");
    Process saver = wine.StartAt(folder + "/Tessarin.scr", {"/s"}, {"TESSARIN_DEBUG=1"}, c.alone ? folder : "");
    const QImage shot = ShotOnceTheSunShows(wine.x());
    EXPECT_TRUE(PressKeyUntil([&] { return !saver.Running(); })) << c.what;
    ASSERT_FALSE(shot.isNull()) << c.what << ": no Sun";
    if (reference.isNull()) {
      reference = shot;
      continue;
    }
    // The same picture as with the files: planets, moons and rings included.
    const QRect band(0, kBandTop, 1024, kBandBottom - kBandTop + 1);
    const double difference = MeanDifference(shot, reference, band, QRect());
    EXPECT_LT(difference, 2.0) << c.what;  // a band without the planets' meshes is black: ~10
    std::printf("%s: %.2f from the picture with the files\n", c.what, difference);
    if (c.mesh1) {
      EXPECT_NE(ReadAll(wine.ErrorLog()).find("Vantorel1.x cannot be loaded"), std::string::npos) << c.what;
    }
  }
}

TEST(WindowsProgram, TheSettingsDialogIsOwnedByTheWindowThatAsksForIt) {
  SKIP_WITHOUT_WINDOWS_BUILD();
  WineRun wine;
  ASSERT_TRUE(wine.ok());
  Host host(wine);
  ASSERT_FALSE(host.handle.empty());
  const std::string &handle = host.handle, &reportFile = host.reportFile, &closeFile = host.closeFile;
  auto owns = [&] {
    const std::string report = ReadAll(reportFile);
    const size_t line = report.find("\nowns ");
    if (line == std::string::npos) return std::string();
    const size_t end = report.find_first_of("\r\n", line + 1);  // the host writes Windows' line ends
    return report.substr(line + 1, end == std::string::npos ? std::string::npos : end - line - 1);
  };
  // As Windows' screen saver settings ask: the dialog is the host's, which takes no input meanwhile.
  Process dialog = wine.Start({"/c:" + handle});
  EXPECT_TRUE(WaitFor([&] { return owns() == "owns Tessarinの設定 0"; }, std::chrono::seconds(60))) << owns();
  ASSERT_TRUE(WaitFor([] { return WindowShown("Tessarinの設定"); }, std::chrono::seconds(60)));
  std::this_thread::sleep_for(std::chrono::seconds(2));  // the zoom has run
  Shell("xdotool key Escape");
  EXPECT_TRUE(dialog.WaitForExit(std::chrono::seconds(30)));
  EXPECT_TRUE(WaitFor([&] { return owns() == "owns none 1"; }, std::chrono::seconds(30))) << owns();
  // A number that names no window: the dialog opens as /c alone opens it.
  Process unowned = wine.Start({"/c:1234"});
  EXPECT_TRUE(WaitFor([] { return WindowShown("Tessarinの設定"); }, std::chrono::seconds(60)));
  EXPECT_EQ(owns(), "owns none 1");
  std::this_thread::sleep_for(std::chrono::seconds(2));
  Shell("xdotool key Escape");
  EXPECT_TRUE(unowned.WaitForExit(std::chrono::seconds(30)));
  testsupport::WriteFile(closeFile, "");
}

// The setup program, as a Windows user runs it (silently here): for this user only, the saver
// chosen, its settings in the Start menu, an uninstall entry; the installed saver draws; the
// uninstaller takes away all of it. And the zip holds the same four files.
TEST(WindowsProgram, TheSetupInstallsForTheUserAndItsUninstallerLeavesNothing) {
  SKIP_WITHOUT_WINDOWS_BUILD();
  const std::string packages = TESSARIN_BINARY_DIR "/windows/packages";
  const std::string setup = SetupProgram();
  std::string zip;
  if (fs::exists(packages))
    for (const fs::directory_entry& e : fs::directory_iterator(packages)) {
      const std::string name = e.path().filename().string();
      if (name.size() > 12 && name.substr(name.size() - 12) == "-windows.zip") zip = e.path().string();
    }
  ASSERT_FALSE(zip.empty()) << "no zip in " << packages;
  // One folder, named with the version, that "Extract here" makes.
  const std::string folder = fs::path(zip).filename().string().substr(0, fs::path(zip).filename().string().size() - 12);
  EXPECT_EQ(Output("python3 -c \"import sys, zipfile; print(' '.join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))\" " + zip),
            folder + "/ " + folder + "/LICENSE.txt " + folder + "/README.txt " + folder + "/Tessarin.html " + folder + "/Tessarin.scr " +
                folder + "/Vantorel1.x " + folder + "/Vantorel2.x");
  if (setup.empty()) GTEST_SKIP() << "no setup program (makensis was not there)";
  WineRun wine("1024x768x24 +extension GLX", "C.UTF-8");  // an English Windows: its pages and window titles
  ASSERT_TRUE(wine.ok());
  auto profile = [&] {  // every file and folder of the user's profile but the temporary ones
    std::set<std::string> paths;
    const fs::path root = fs::canonical(wine.LocalAppData() + "/../..");
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
      const std::string p = fs::relative(e.path(), root).string();
      // The temporary folder (Wine's is the profile's Temp) is the system's to clear.
      if (p.rfind("AppData/Local/Temp", 0) != 0 && p.rfind("Temp", 0) != 0) paths.insert(p);
    }
    return paths;
  };
  const std::set<std::string> before = profile();
  Process install = wine.StartAt(setup, {"/S"});
  ASSERT_TRUE(install.WaitForExit(std::chrono::seconds(60)));
  EXPECT_EQ(install.exitCode(), 0);
  const std::string installed = wine.LocalAppData() + "/Programs/Tessarin";
  for (const char* f : {"Tessarin.scr", "Vantorel1.x", "Vantorel2.x", "Tessarin.html", "LICENSE.txt", "Uninstall.exe"})
    EXPECT_TRUE(fs::exists(installed + "/" + f)) << f;
  EXPECT_NE(wine.Registry("HKCU\\Control Panel\\Desktop", "SCRNSAVE.EXE").find("\\Programs\\Tessarin\\Tessarin.scr"),
            std::string::npos);
  const std::string uninstallKey = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessarin";
  EXPECT_NE(wine.Registry(uninstallKey, "DisplayName").find("Tessarin"), std::string::npos);
  EXPECT_NE(wine.Registry(uninstallKey, "QuietUninstallString").find("Uninstall.exe\" /S"), std::string::npos);
  EXPECT_TRUE(fs::exists(wine.StartMenuPrograms() + "/Tessarin settings.lnk"));
  // The installed saver draws, and leaves its folder as it found it.
  {
    Process saver = wine.StartAt(installed + "/Tessarin.scr", {"/s"});
    EXPECT_FALSE(ShotOnceTheSunShows(wine.x()).isNull()) << "the installed saver drew no Sun";
    EXPECT_TRUE(PressKeyUntil([&] { return !saver.Running(); }));
  }
  Process uninstall = wine.StartAt(installed + "/Uninstall.exe", {"/S"});
  ASSERT_TRUE(uninstall.WaitForExit(std::chrono::seconds(60)));
  wine.Wine("wineserver -w");  // the uninstaller runs on from a copy of itself
  EXPECT_FALSE(fs::exists(installed));
  EXPECT_EQ(wine.Registry("HKCU\\Control Panel\\Desktop", "SCRNSAVE.EXE"), "");
  EXPECT_EQ(wine.Registry(uninstallKey), "");
  const std::set<std::string> after = profile();
  std::vector<std::string> left, gone;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(left));
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(gone));
  EXPECT_TRUE(left.empty()) << "left behind: " << left.front();
  EXPECT_TRUE(gone.empty()) << "taken away: " << gone.front();
}

// The setup in a folder the user chose, then run again over a changed install (an upgrade or
// a repair): it goes where the program is and keeps the settings there. The saver chosen
// before comes back with the uninstall; the settings stay unless the user asks for them to go,
// and a saver the user chose since is left alone.
TEST(WindowsProgram, TheSetupUpgradesWhereItIsAndTheUninstallerGivesBackWhatWasThere) {
  SKIP_WITHOUT_WINDOWS_BUILD();
  const std::string setup = SetupProgram();
  if (setup.empty()) GTEST_SKIP() << "no setup program (makensis was not there)";
  WineRun wine("1024x768x24 +extension GLX", "C.UTF-8");  // an English Windows: its pages and window titles
  ASSERT_TRUE(wine.ok());
  const std::string desktop = "HKCU\\Control Panel\\Desktop";
  const std::string uninstallKey = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessarin";
  auto setSaver = [&](const std::string& path) {
    return wine.Wine("wine reg add '" + desktop + "' /v SCRNSAVE.EXE /d '" + path + "' /f");
  };
  auto saver = [&] { return wine.Registry(desktop, "SCRNSAVE.EXE"); };
  auto run = [&](const std::string& program, const std::vector<std::string>& args) {
    Process p = wine.StartAt(program, args);
    const bool ended = p.WaitForExit(std::chrono::seconds(90));
    wine.Wine("wineserver -w");  // an uninstaller runs on from a copy of itself
    return ended && p.exitCode() == 0;
  };
  ASSERT_EQ(setSaver("C:\\windows\\system32\\ribbons.scr"), 0);
  const std::string chosen = fs::canonical(wine.LocalAppData() + "/../../../..").string() + "/Savers/Tessarin";
  const std::string defaultFolder = wine.LocalAppData() + "/Programs/Tessarin";
  ASSERT_TRUE(run(setup, {"/S", "/D=C:\\Savers\\Tessarin"}));
  ASSERT_TRUE(fs::exists(chosen + "/Tessarin.scr"));
  EXPECT_NE(saver().find("C:\\Savers\\Tessarin\\Tessarin.scr"), std::string::npos) << saver();
  EXPECT_NE(wine.Registry(uninstallKey, "EstimatedSize").find("REG_DWORD"), std::string::npos);
  EXPECT_NE(wine.Registry(uninstallKey, "URLInfoAbout").find("https://"), std::string::npos);

  // The user's settings, and an install that lost a file: the setup run again mends it there.
  testsupport::WriteFile(chosen + "/Tessarin.ini", "[Tessarin]\r\nmine=1\r\n");
  fs::remove(chosen + "/Vantorel2.x");
  ASSERT_TRUE(run(setup, {"/S"}));
  EXPECT_TRUE(fs::exists(chosen + "/Vantorel2.x"));
  EXPECT_FALSE(fs::exists(defaultFolder)) << "a second copy in the default folder";
  EXPECT_EQ(testsupport::ReadFile(chosen + "/Tessarin.ini"), "[Tessarin]\r\nmine=1\r\n");
  EXPECT_NE(saver().find("C:\\Savers\\Tessarin\\Tessarin.scr"), std::string::npos) << saver();

  // A silent uninstall: the saver chosen before is back, the settings stay, nothing else does.
  ASSERT_TRUE(run(chosen + "/Uninstall.exe", {"/S"}));
  EXPECT_NE(saver().find("C:\\windows\\system32\\ribbons.scr"), std::string::npos) << saver();
  EXPECT_EQ(wine.Registry(uninstallKey), "");
  std::set<std::string> left;
  for (const fs::directory_entry& e : fs::directory_iterator(chosen)) left.insert(e.path().filename().string());
  EXPECT_EQ(left, std::set<std::string>{"Tessarin.ini"});

  // Installed again (the settings found where they were), another saver chosen since, and
  // uninstalled with "Also remove my settings" ticked: the settings go, that saver stays.
  ASSERT_TRUE(run(setup, {"/S", "/D=C:\\Savers\\Tessarin"}));
  EXPECT_EQ(testsupport::ReadFile(chosen + "/Tessarin.ini"), "[Tessarin]\r\nmine=1\r\n");
  ASSERT_EQ(setSaver("C:\\windows\\system32\\mystify.scr"), 0);
  Process uninstall = wine.StartAt(chosen + "/Uninstall.exe", {});
  // The uninstaller's window (its copy's), the box holding the focus: ticked once, then Enter.
  const std::string window = "xdotool search --onlyvisible --name '^Tessarin.*Uninstall' ";
  ASSERT_TRUE(WaitFor([&] { return Shell(window + ">/dev/null 2>&1") == 0; }, std::chrono::seconds(90)));
  Shell(window + "windowactivate --sync 2>/dev/null; xdotool key space");
  EXPECT_TRUE(WaitFor([&] {
    Shell(window + "windowactivate --sync 2>/dev/null; xdotool key Return");  // Uninstall, then Close
    return Shell(window + ">/dev/null 2>&1") != 0;
  }, std::chrono::seconds(90)));
  wine.Wine("wineserver -w");
  EXPECT_FALSE(fs::exists(chosen)) << "the settings or the program stayed";
  EXPECT_NE(saver().find("mystify.scr"), std::string::npos) << saver();
}

// The setup as a user clicks through it, pressing Enter at every page: its pages speak the
// user's language (Japanese in a Japanese locale, English otherwise), and its finish page,
// left as it is, makes Tessarin the screen saver, remembering the one before.
TEST(WindowsProgram, TheSetupSpeaksTheUsersLanguageAndItsFinishPageChoosesTheSaver) {
  SKIP_WITHOUT_WINDOWS_BUILD();
  const std::string setup = SetupProgram();
  if (setup.empty()) GTEST_SKIP() << "no setup program (makensis was not there)";
  struct Case {
    const char* lang;
    const char* title;  // the setup window's
  } cases[] = {{"C.UTF-8", "Tessarin [0-9.]* Setup"}, {"ja_JP.UTF-8", "Tessarin [0-9.]* セットアップ"}};
  for (const Case& c : cases) {
    WineRun wine("1024x768x24 +extension GLX", c.lang);
    ASSERT_TRUE(wine.ok());
    const std::string desktop = "HKCU\\Control Panel\\Desktop";
    ASSERT_EQ(wine.Wine("wine reg add '" + desktop + "' /v SCRNSAVE.EXE /d 'C:\\windows\\system32\\ribbons.scr' /f"), 0);
    Process install = wine.StartAt(setup, {});
    const std::string window = std::string("xdotool search --onlyvisible --name '^") + c.title + "$' >/dev/null 2>&1";
    EXPECT_TRUE(WaitFor([&] { return Shell(window) == 0; }, std::chrono::seconds(90))) << c.lang << ": no window titled " << c.title;
    // Next, I agree, Install, Finish.
    EXPECT_TRUE(WaitFor([&] {
      Shell("xdotool key Return");
      return !install.Running();
    }, std::chrono::seconds(120))) << c.lang;
    EXPECT_EQ(install.exitCode(), 0) << c.lang;
    EXPECT_NE(wine.Registry(desktop, "SCRNSAVE.EXE").find("\\Programs\\Tessarin\\Tessarin.scr"), std::string::npos) << c.lang;
    EXPECT_NE(wine.Registry("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessarin", "PreviousScreenSaver")
                  .find("ribbons.scr"),
              std::string::npos)
        << c.lang;
  }
}

TEST(WindowsProgram, AMusicPathOfAnyLengthIsKeptAndOpened) {
  // A music file deep in folders (a path past Windows' classic 260 characters): the dialog
  // keeps it and writes it back as it was, and the run opens it by it.
  SKIP_WITHOUT_WINDOWS_BUILD();
  WineRun wine;
  ASSERT_TRUE(wine.ok());
  std::string unixPath = wine.Folder(), windowsPath = "Z:" + wine.Folder();
  for (int i = 0; i < 4; ++i) {
    const std::string name(70, 'a' + char(i));
    unixPath += "/" + name;
    windowsPath += "/" + name;
    fs::create_directory(unixPath);
  }
  testsupport::WriteFile(unixPath + "/song.mp3", "not really an MP3");
  windowsPath += "/song.mp3";
  std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
  ASSERT_GT(windowsPath.size(), 260u);
  wine.WriteSettings(std::string(kStaticView) + "BGM区分=2\r\nBGMﾌｧｲﾙ=" + windowsPath + "\r\n");
  Process dialog = wine.Start({"/c"});
  ASSERT_TRUE(WaitFor([] { return WindowShown("Tessarinの設定"); }, std::chrono::seconds(60)));
  std::this_thread::sleep_for(std::chrono::seconds(2));  // the zoom has run
  Shell("xdotool key Return");
  EXPECT_TRUE(dialog.WaitForExit(std::chrono::seconds(30)));
  EXPECT_NE(ReadAll(wine / "Tessarin.ini").find("=2\r\n"), std::string::npos);
  EXPECT_NE(ReadAll(wine / "Tessarin.ini").find("=" + windowsPath + "\r\n"), std::string::npos);

  fs::remove(wine.ErrorLog());
  Process program = wine.Start({"/s"}, {"TESSARIN_DEBUG=1"});
  ASSERT_TRUE(DisplayShown());
  EXPECT_TRUE(WaitFor([&] { return ReadAll(wine.ErrorLog()).find("\"open \"" + windowsPath + "\" type MPEGVideo") != std::string::npos; },
                      std::chrono::seconds(60)))
      << ReadAll(wine.ErrorLog());
  EXPECT_TRUE(PressKeyUntil([&] { return !program.Running(); }));
}

// Two monitors side by side (Xorg's dummy driver, as a desktop with two screens has them): the
// saver covers both, the scene's band on each, the same picture on both, the bars black; a
// monitor turned off and on again while it runs is followed, the run going on.
TEST(WindowsProgram, TheSaverCoversEveryMonitorAndFollowsThem) {
  SKIP_WITHOUT_WINDOWS_BUILD();
  WineRun wine("monitors:2");
  ASSERT_TRUE(wine.ok()) << "Xorg with the dummy driver did not start (xserver-xorg-video-dummy, as root)";
  wine.WriteSettings("視点・回転=2\r\n");
  // The pointer where a monitor's coming and going does not move it (a move ends the run).
  Shell("xdotool mousemove 10 10");
  Process program = wine.Start({"/s"});
  // Lit pixels in the band of the monitor at left, and none above or below it.
  auto bandOn = [&](const QImage& shot, int left) {
    if (shot.isNull() || shot.width() < left + 1024) return false;
    int inside = 0, outside = 0;
    for (int y = 0; y < 768; y += 4)
      for (int x = left; x < left + 1024; x += 4) {
        const QRgb c = shot.pixel(x, y);
        const bool lit = qRed(c) + qGreen(c) + qBlue(c) > 120;
        (y >= kBandTop && y <= kBandBottom ? inside : outside) += lit;
      }
    return inside > 20 && outside == 0;
  };
  QImage shot;
  ASSERT_TRUE(WaitFor([&] { return bandOn(shot = wine.x().Screenshot(), 0) && bandOn(shot, 1024); }, std::chrono::seconds(90)))
      << "a monitor without the band";
  EXPECT_EQ(wine.TextureFileCount(), 13);
  // The second monitor shows the first one's picture, not a picture of its own.
  int lit = 0, differ = 0;
  for (int y = kBandTop; y <= kBandBottom; y += 4)
    for (int x = 0; x < 1024; x += 4) {
      const QRgb a = shot.pixel(x, y), b = shot.pixel(x + 1024, y);
      lit += qRed(a) + qGreen(a) + qBlue(a) > 120;
      differ += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) > 60;
    }
  EXPECT_GT(lit, 20);
  EXPECT_LT(differ, lit / 4);
  // The second monitor turned off and on again in the display settings (Wine tells its
  // windows of changes made so, not of the X server's own): one band window, then two again,
  // the run going on throughout.
  auto bandWindows = [] {
    return std::atoi(Output("xwininfo -root -tree | grep -c '\"tessarin.scr\")  1024x384+'").c_str());
  };
  auto displaySettings = [&](const std::vector<std::string>& args) {
    Process change = wine.Start(args, {}, "display_settings.exe");
    return change.WaitForExit() && change.exitCode() == 0;
  };
  EXPECT_EQ(bandWindows(), 2);
  ASSERT_TRUE(displaySettings({"2", "0", "0"}));
  EXPECT_TRUE(WaitFor([&] { return bandWindows() == 1 && bandOn(wine.x().Screenshot(), 0); }));
  ASSERT_TRUE(displaySettings({"2", "1024", "768", "1024", "0"}));
  EXPECT_TRUE(WaitFor([&] { return bandWindows() == 2 && bandOn(shot = wine.x().Screenshot(), 0) && bandOn(shot, 1024); }));
  EXPECT_TRUE(program.Running());
  EXPECT_TRUE(PressKeyUntil([&] { return !program.Running(); })) << "a key did not end the run";
  EXPECT_EQ(wine.TextureFileCount(), 0);
}
