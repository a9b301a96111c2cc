// The full-screen display as a user meets it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <unistd.h>

#include <sstream>

#include "tests/integration/real_program.h"

using namespace integration;

namespace {
bool IsBlack(QRgb c) {
  return qRed(c) == 0 && qGreen(c) == 0 && qBlue(c) == 0;
}
bool IsLabelGreen(QRgb c) {
  return qGreen(c) > 140 && qRed(c) < 110 && qBlue(c) < 90;
}
int GreenPixels(const QImage& img, QRect area) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += IsLabelGreen(img.pixel(x, y));
  return n;
}

// Whether the process has a library of that name mapped.
bool MapsLibrary(pid_t pid, const std::string& name) {
  return testsupport::ReadFile("/proc/" + std::to_string(pid) + "/maps").find(name) != std::string::npos;
}

struct RunningDisplay {
  XServer x;
  ProgramFolder folder;
  Process program;
  void Start(const std::string& settings, const std::vector<std::string>& args = {},
             const std::vector<std::string>& env = {}) {
    ASSERT_TRUE(x.ok());
    folder.WriteSettings(settings);
    program = folder.Start(args, env);
    ASSERT_TRUE(WaitFor([&] { return WindowShown("Vantorel_Main"); })) << "no display window";
  }
};
}  // namespace

TEST(Display, ShowsTheSunInTheBandWithGreenLabelAndBlackBars) {
  for (const char* device : {"hardware", "reference"}) {
    for (int names : {1, 0}) {
      RunningDisplay d;
      d.Start("視点・回転=2\r\n視点・距離=0\r\n惑星名=" + std::to_string(names) + "\r\n", {},
              {std::string("TESSARIN_DEVICE=") + device});
      // The band is drawn once frames run: wait for the Sun's orange at the band's centre.
      QImage shot;
      ASSERT_TRUE(WaitFor([&] {
        shot = d.x.Screenshot();
        QRgb c = shot.isNull() ? 0 : shot.pixel(480, 384);
        return qRed(c) > 150 && qGreen(c) > 40 && qBlue(c) < 90;
      })) << device;
      ASSERT_EQ(shot.size(), QSize(1024, 768));
      for (int y : {0, 100, 191, 576, 700, 767})
        for (int x : {0, 300, 512, 1023}) EXPECT_TRUE(IsBlack(shot.pixel(x, y))) << device << " " << x << "," << y;
      int green = GreenPixels(shot, QRect(512, 384, 200, 16));
      if (names == 1) EXPECT_GT(green, 5) << device;
      else EXPECT_EQ(GreenPixels(shot, QRect(0, 192, 1024, 384)), 0) << device;
      // The Sun stays at the band's centre across frames.
      std::this_thread::sleep_for(std::chrono::milliseconds(700));
      QRgb later = d.x.Screenshot().pixel(480, 384);
      EXPECT_GT(qRed(later), 150);
      EXPECT_FALSE(MapsLibrary(d.program.pid(), "libgstreamer")) << "a run without music loads no sound libraries";
      d.program.Kill(SIGTERM);
      EXPECT_TRUE(d.program.WaitForExit());
    }
  }
}

TEST(Display, TextureFilesExistWhileRunningAndAreReplacedAndRemoved) {
  RunningDisplay d;
  // A stale file of other content is replaced.
  testsupport::WriteFile(d.folder / "Vantorel05.bmp", "stale");
  d.Start("視点・回転=2\r\n");
  EXPECT_TRUE(WaitFor([&] { return d.folder.TextureFileCount() == 13; }));
  QImage jupiter(QString::fromStdString(d.folder / "Vantorel05.bmp"));
  EXPECT_EQ(jupiter.size(), QSize(252, 124));
  QImage earth(QString::fromStdString(d.folder / "Vantorel03.bmp"));
  EXPECT_EQ(earth.size(), QSize(256, 256));
  Shell("xdotool key --clearmodifiers a");
  ASSERT_TRUE(d.program.WaitForExit());
  EXPECT_EQ(d.program.exitCode(), 0);
  EXPECT_EQ(d.folder.TextureFileCount(), 0);
  EXPECT_FALSE(FindWindowByCaption("Vantorel_Main"));
}

TEST(Display, EndedFromOutsideAtAnyMomentLeavesNoTextureFiles) {
  // Each request to end, sent while the run is loading (its texture files half written, its
  // device being made) and once it shows: the run ends, and leaves no texture file.
  for (int sig : {SIGTERM, SIGINT, SIGHUP})
    for (int afterMs : {60, 250, 600, -1}) {
      XServer x;
      ASSERT_TRUE(x.ok());
      ProgramFolder folder;
      Process p = folder.Start({"/s"});
      if (afterMs < 0) ASSERT_TRUE(WaitFor([&] { return folder.TextureFileCount() == 13; }));
      else std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
      p.Kill(sig);
      ASSERT_TRUE(p.WaitForExit()) << sig << " after " << afterMs << " ms";
      // Ended by its handler, or by the signal itself before the handler was there.
      EXPECT_TRUE(p.exitCode() == 0 || p.exitCode() == 128 + sig) << sig << " after " << afterMs << " ms: " << p.exitCode();
      EXPECT_EQ(folder.TextureFileCount(), 0) << sig << " after " << afterMs << " ms";
    }
}

TEST(Display, FilesThatAreNoFilesOrTooLargeAreSkippedWithinAMemoryLimit) {
  // The settings file or a mesh a 2 GB sparse file, a link to /dev/zero, a pipe, a folder:
  // under a 512 MB address-space limit the run starts as without that file, says why with
  // TESSARIN_DEBUG, and ends on a signal.
  struct Case {
    const char* what;
    const char* file;
    std::function<void(const std::string&)> make;
    const char* said;
  } cases[] = {
      {"a 2 GB sparse settings file", "Tessarin.ini", [](const std::string& f) { Shell("truncate -s 2G " + f); },
       "is larger than such a file can be"},
      {"settings linked to /dev/zero", "Tessarin.ini", [](const std::string& f) { fs::create_symlink("/dev/zero", f); },
       "is not a regular file"},
      {"settings that are a pipe", "Tessarin.ini", [](const std::string& f) { Shell("mkfifo " + f); }, "is not a regular file"},
      {"settings that are a folder", "Tessarin.ini", [](const std::string& f) { fs::create_directory(f); },
       "is not a regular file"},
      {"a body mesh linked to /dev/zero", "Vantorel1.x", [](const std::string& f) { fs::create_symlink("/dev/zero", f); },
       "is not a regular file"},
      {"a ring mesh that is a pipe", "Vantorel2.x", [](const std::string& f) { Shell("mkfifo " + f); }, "is not a regular file"},
      {"a 2 GB sparse body mesh", "Vantorel1.x", [](const std::string& f) { Shell("truncate -s 2G " + f); }, "file too large"},
  };
  for (const Case& c : cases) {
    XServer x;
    ASSERT_TRUE(x.ok());
    ProgramFolder folder;
    fs::remove(folder / c.file);
    c.make(folder / c.file);
    testsupport::TempDir out;
    Process p({"sh", "-c", "TESSARIN_DEBUG=1 exec prlimit --as=536870912 \"$0\" 2>" + out / "err", folder / "tessarin"});
    EXPECT_TRUE(WaitFor([&] { return WindowShown("Vantorel_Main"); })) << c.what;
    p.Kill(SIGTERM);
    ASSERT_TRUE(p.WaitForExit()) << c.what;
    EXPECT_EQ(p.exitCode(), 0) << c.what;
    EXPECT_EQ(folder.TextureFileCount(), 0) << c.what;
    EXPECT_NE(testsupport::ReadFile(out / "err").find(c.said), std::string::npos) << c.what;
  }
}

TEST(Display, BrokenSurroundingsDoNotStopTheRun) {
  // No mesh files, a damaged one, a folder in a mesh's place: the meshes the program carries
  // are drawn (the Sun at the band's centre), and with TESSARIN_DEBUG one line says why.
  for (const char* what : {"none", "damaged", "folder"}) {
    RunningDisplay d;
    fs::remove(d.folder / "Vantorel1.x");
    fs::remove(d.folder / "Vantorel2.x");
    if (std::string(what) == "damaged") testsupport::WriteFile(d.folder / "Vantorel1.x", "xof 0302txt 0032\nMesh {");
    if (std::string(what) == "folder") fs::create_directory(d.folder / "Vantorel1.x");
    testsupport::TempDir out;
    d.folder.WriteSettings("視点・回転=2\r\n視点・距離=0\r\n");
    d.program.Start({"sh", "-c", "TESSARIN_DEBUG=1 exec \"$0\" 2>" + out / "err", d.folder / "tessarin"});
    EXPECT_TRUE(WaitFor([&] {
      QRgb c = d.x.Screenshot().pixel(480, 384);
      return qRed(c) > 150 && qGreen(c) > 40 && qBlue(c) < 90;
    })) << what;
    const std::string said = testsupport::ReadFile(out / "err");
    EXPECT_NE(said.find("Vantorel1.x cannot be loaded; the mesh the program carries is drawn"), std::string::npos) << what;
  }
  {  // a folder where Vantorel05.bmp should be written: Jupiter onwards incomplete, the run goes on
    RunningDisplay d;
    std::filesystem::create_directory(d.folder / "Vantorel05.bmp");
    d.Start("視点・回転=2\r\n");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_TRUE(d.program.Running());
    Shell("xdotool key --clearmodifiers a");
    ASSERT_TRUE(d.program.WaitForExit());
    EXPECT_TRUE(std::filesystem::is_directory(d.folder / "Vantorel05.bmp"));
    EXPECT_EQ(d.folder.TextureFileCount(), 0);
  }
}

TEST(Display, BandGeometryFollowsTheScreen) {
  // An odd screen height: the band is rounded down and the top bar is the thinner one.
  XServer x("800x601x24");
  ASSERT_TRUE(x.ok());
  ProgramFolder folder;
  folder.WriteSettings("視点・回転=2\r\n");
  Process p = folder.Start({});
  ASSERT_TRUE(WaitFor([&] {
    QImage s = x.Screenshot();
    return !s.isNull() && qRed(s.pixel(390, 300)) > 150;
  }));
  QImage shot = x.Screenshot();
  // Band height 300 at top (601 - 300) / 2 = 150: rows 150 .. 449.
  int firstLit = -1, lastLit = -1;
  for (int y = 0; y < 601; ++y) {
    bool lit = false;
    for (int xx = 0; xx < 800 && !lit; xx += 2) lit = !IsBlack(shot.pixel(xx, y));
    if (lit && firstLit < 0) firstLit = y;
    if (lit) lastLit = y;
  }
  EXPECT_GE(firstLit, 150);
  EXPECT_LE(lastLit, 449);
}

TEST(Display, WaveMusicFlowsWhileRunningAndStopsWithTheRun) {
  RunningDisplay d;
  // Half a second of a tone, looped, deep in folders (a path of about 1000 bytes); the samples
  // go to a file the test watches.
  std::string deep = d.folder.path();
  for (int i = 0; i < 4; ++i) fs::create_directory(deep += "/" + std::string(220, 'a' + char(i)));
  std::string wav = deep + "/tone.WAV";
  Shell("gst-launch-1.0 -q audiotestsrc num-buffers=10 samplesperbuffer=2205 ! wavenc ! filesink location=" + wav);
  std::string raw = d.folder / "out.raw";
  std::string sink = "TESSARIN_AUDIO_SINK=audioconvert ! audio/x-raw,format=S16LE ! filesink sync=true append=true location=" + raw;
  d.Start("BGM区分=2\r\nBGMﾌｧｲﾙ=" + wav + "\r\n視点・回転=2\r\n", {}, {sink});
  auto bytes = [&] { return std::filesystem::exists(raw) ? std::filesystem::file_size(raw) : 0; };
  EXPECT_TRUE(WaitFor([&] { return bytes() > 44100 * 2 * 2 * 3 / 4; })) << "less than one loop arrived";
  EXPECT_TRUE(MapsLibrary(d.program.pid(), "libgstreamer"));  // loaded with the media module
  Shell("xdotool key --clearmodifiers q");
  ASSERT_TRUE(d.program.WaitForExit());
  auto atEnd = bytes();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(bytes(), atEnd);
}

TEST(Display, NoWaveFileDelaysTheDisplayOrItsEnd) {
  // Odd-sized wave files (8-bit mono with an odd sample count) and a short loop stopped as
  // soon as the display shows: the display comes as soon as it does without music (a start
  // that waited until the file was given up on would come 5 s later), and the ending key ends
  // the run. Compared with starts without music on the same machine at the same time (the
  // median of three each), so that a busy machine slows both alike.
  using Clock = std::chrono::steady_clock;
  auto medianStart = [](const std::string& settings, const std::string& what, const std::string& wav = "",
                        const std::string& make = "") {
    std::vector<Clock::duration> starts;
    for (int round = 0; round < 3; ++round) {
      RunningDisplay d;
      std::string lines = settings;
      if (!wav.empty()) {
        const std::string file = d.folder / wav;
        std::string command = "sox -n " + make;
        command.replace(command.find("%s"), 2, file);
        EXPECT_EQ(Shell(command), 0) << make;
        lines += "BGMﾌｧｲﾙ=" + file + "\r\n";
      }
      const auto start = Clock::now();
      d.Start(lines, {"/s"});  // the desktop's own output
      starts.push_back(Clock::now() - start);
      Shell("xdotool key --clearmodifiers q");
      EXPECT_TRUE(d.program.WaitForExit()) << what << " " << round;
      EXPECT_EQ(d.folder.TextureFileCount(), 0) << what;
    }
    std::sort(starts.begin(), starts.end());
    return starts[1];
  };
  const auto without = medianStart("BGM区分=0\r\n視点・回転=2\r\n", "no music");
  for (const std::string& make : {std::string("-r 11025 -c 1 -b 8 -e unsigned-integer %s synth 11025s sine 500 vol 0.18"),
                                  std::string("-r 44100 -c 2 -b 16 %s synth 0.05 sine 440")}) {
    const auto with = medianStart("BGM区分=2\r\n視点・回転=2\r\n", make, "tone.wav", make);
    EXPECT_LT(with, without + std::chrono::seconds(2))
        << make << ": " << std::chrono::duration_cast<std::chrono::milliseconds>(with).count() << " ms against "
        << std::chrono::duration_cast<std::chrono::milliseconds>(without).count() << " ms without music";
  }
}

TEST(Display, EveryMusicSettingRunsOnAComputerWithoutACdDrive) {
  // Most computers have no CD drive. Each music setting, with the drive or the file missing or
  // holding no sound, runs until a key ends it. `awaited` is what the run tells on standard
  // error (TESSARIN_DEBUG=1) once the music's timers have acted; the keys follow.
  struct Case {
    std::string settings;
    std::vector<std::string> env;
    std::string awaited;
    std::string keys;
  };
  const std::string noCd = "\"status cdaudio current track\" failed";
  const std::vector<Case> cases = {
      {"BGM区分=1\r\n", {}, noCd, "Left Right Left"},                       // no drive: none is named or found
      {"BGM区分=1\r\nBGMﾘﾋﾟｰﾄ=3\r\n", {}, noCd, "Right Right"},             // a track to repeat
      {"BGM区分=1\r\n", {"TESSARIN_CDROM=/dev/no-such-drive"}, noCd, "Left"},  // a drive that is not there
      {"BGM区分=2\r\nBGMﾌｧｲﾙ=%/picture.mp3\r\n", {}, "\"open \"", ""},        // a file that holds no sound
      {"BGM区分=2\r\nBGMﾌｧｲﾙ=%/empty.wav\r\n", {}, "", ""},                  // a wave file of no samples
      {"BGM区分=2\r\nBGMﾌｧｲﾙ=%/missing.mp3\r\n", {}, "", ""},                // a file that is not there
      {"BGM区分=0\r\n", {}, "", ""},
  };
  for (const Case& c : cases) {
    XServer x;
    ASSERT_TRUE(x.ok());
    ProgramFolder folder;
    testsupport::WriteFile(folder / "picture.mp3", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(200, 'x'));
    testsupport::WriteFile(folder / "empty.wav", std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\1\0\2\0\x44\xac\0\0"
                                                             "\x10\xb1\2\0\4\0\x10\0data\0\0\0\0", 44));
    std::string settings = c.settings + "視点・回転=2\r\n";
    if (size_t at = settings.find('%'); at != std::string::npos) settings.replace(at, 1, folder.path());
    folder.WriteSettings(settings);
    testsupport::TempDir out;
    std::string command = "unset TESSARIN_CDROM; exec env TESSARIN_DEBUG=1 TESSARIN_AUDIO_SINK=fakesink ";
    for (const std::string& e : c.env) command += e + " ";
    Process p({"sh", "-c", command + folder / "tessarin" + " 2> " + out / "err"});
    const std::string what = c.settings + (c.env.empty() ? "" : " " + c.env[0]);
    ASSERT_TRUE(WaitFor([&] { return WindowShown("Vantorel_Main"); })) << what;
    auto told = [&](const std::string& text) {
      return testsupport::ReadFile(out / "err").find(text) != std::string::npos;
    };
    if (!c.awaited.empty()) {
      EXPECT_TRUE(WaitFor([&] { return told(c.awaited) || !p.Running(); })) << what;
    }
    if (!c.keys.empty()) {
      Shell("xdotool key --clearmodifiers " + c.keys);
      // The arrows step tracks on the closed drive, which answers them as a drive not open.
      EXPECT_TRUE(WaitFor([&] { return told("\"status cdaudio position track") || !p.Running(); })) << what;
    }
    EXPECT_TRUE(p.Running()) << what << "\n" << testsupport::ReadFile(out / "err");
    Shell("xdotool key --clearmodifiers q");
    ASSERT_TRUE(p.WaitForExit()) << what;
    EXPECT_EQ(p.exitCode(), 0) << what << "\n" << testsupport::ReadFile(out / "err");
    EXPECT_EQ(folder.TextureFileCount(), 0) << what;
  }
}

TEST(Display, ReadOnlyProgramFolderRunsWithoutTextures) {
  XServer x;
  ASSERT_TRUE(x.ok());
  ProgramFolder folder;
  folder.WriteSettings("視点・回転=2\r\n");
  const std::string before = testsupport::ReadFile(folder / "Tessarin.ini");
  if (Shell("unshare -m true") != 0) GTEST_SKIP() << "no private mount namespace here to make the folder read-only";
  const std::string f = folder.path();
  testsupport::TempDir out;
  Process p({"unshare", "-m", "sh", "-c",
             "mount --bind " + f + " " + f + " && mount -o remount,ro,bind " + f + " " + f + " && exec " + f +
                 "/tessarin 2>" + out / "err"});
  ASSERT_TRUE(WaitFor([&] { return WindowShown("Vantorel_Main"); }));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_TRUE(p.Running());
  EXPECT_EQ(folder.TextureFileCount(), 0);
  // What was built is drawn: no white sheet over the band; and one line says why.
  const QImage shot = x.Screenshot();
  int white = 0;
  for (int y = 200; y < 568; y += 8)
    for (int xx = 0; xx < 1024; xx += 8) white += QColor(shot.pixel(xx, y)).lightness() > 200;
  EXPECT_LT(white, 20);
  const std::string err = testsupport::ReadFile(out / "err");
  EXPECT_NE(err.find("pictures cannot be written"), std::string::npos) << err;
  EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 2) << err;
  Shell("xdotool key --clearmodifiers Return");
  EXPECT_TRUE(p.WaitForExit());
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_EQ(testsupport::ReadFile(folder / "Tessarin.ini"), before);
}

TEST(Display, NoDeviceAtAllEndsWithAReason) {
  // Qt without any OpenGL integration, and only the hardware device allowed: no device can be made.
  XServer x;
  ASSERT_TRUE(x.ok());
  ProgramFolder folder;
  testsupport::TempDir out;
  Process p({"sh", "-c",
             "QT_XCB_GL_INTEGRATION=none TESSARIN_DEVICE=hardware " + folder / "tessarin" + " /s 2> " + out / "err"});
  ASSERT_TRUE(p.WaitForExit());
  EXPECT_EQ(p.exitCode(), 1);
  EXPECT_NE(testsupport::ReadFile(out / "err").find("no rendering device"), std::string::npos);
  EXPECT_EQ(folder.TextureFileCount(), 0);
  EXPECT_EQ(FindWindowByCaption("Vantorel_Main"), 0u);
}

TEST(Display, AScreenOfFewColoursIsSaidOnce) {
  // An 8-bit PseudoColor screen shows nothing of the scene: the run says why, once, and ends
  // as it does without a device.
  XServer x("1024x768x8");
  ASSERT_TRUE(x.ok());
  ProgramFolder folder;
  testsupport::TempDir out;
  Process p({"sh", "-c", "exec \"$0\" /s 2>" + out / "err", folder / "tessarin"});
  ASSERT_TRUE(p.WaitForExit());
  EXPECT_EQ(p.exitCode(), 1);
  const std::string said = testsupport::ReadFile(out / "err");
  const std::string why = "the scene cannot be shown on this screen: it shows 256 colours (8-bit PseudoColor)";
  EXPECT_NE(said.find(why), std::string::npos) << said;
  EXPECT_EQ(said.find(why), said.rfind(why)) << said;
  EXPECT_EQ(folder.TextureFileCount(), 0);
}

TEST(Display, TheXServerGoingAwayEndsTheRun) {
  auto x = std::make_unique<XServer>();
  ASSERT_TRUE(x->ok());
  ProgramFolder folder;
  folder.WriteSettings("視点・回転=2\r\n");
  Process p = folder.Start({"/s"});
  ASSERT_TRUE(WaitFor([&] { return WindowShown("Vantorel_Main"); }));
  x.reset();  // the server ends
  EXPECT_TRUE(p.WaitForExit());
  EXPECT_EQ(folder.TextureFileCount(), 0) << "exit code " << p.exitCode();
}

namespace {
// Seconds of CPU the process has used so far.
double CpuSeconds(pid_t pid) {
  std::string stat = testsupport::ReadFile("/proc/" + std::to_string(pid) + "/stat");
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i >= 14) ticks += std::atol(field.c_str());
  return double(ticks) / double(sysconf(_SC_CLK_TCK));
}
double CpuShareOver(pid_t pid, std::chrono::milliseconds span) {
  const double before = CpuSeconds(pid);
  std::this_thread::sleep_for(span);
  return (CpuSeconds(pid) - before) / (double(span.count()) / 1000);
}
}  // namespace

TEST(Display, DrawsNothingWhileNobodyCanSeeIt) {
  // Frames are counted as they are presented; a run that nobody can see presents none and
  // uses next to no CPU, and draws again once seen. Each state is waited for as an event (the
  // count moving, or standing still for a second), so a busy machine only slows it.
  XServer x;
  ASSERT_TRUE(x.ok());
  ProgramFolder folder;
  testsupport::TempDir dir;
  const std::string counted = dir / "frames";
  folder.WriteSettings("視点・回転=0\r\n");
  Process p = folder.Start({}, {"LD_PRELOAD=" + kBin + "/swapcount.so", "SWAPCOUNT_OUT=" + counted});
  ASSERT_TRUE(WaitFor([&] { return WindowShown("Vantorel_Main"); }));
  auto frames = [&] { return std::atol(testsupport::ReadFile(counted).c_str()); };
  auto drawing = [&] {
    const long before = frames();
    return WaitFor([&] { return frames() >= before + 5; }, std::chrono::seconds(60));
  };
  // Nothing presented for a second, then nothing over two more, at next to no CPU.
  auto idle = [&](const char* what) {
    long seen = frames();
    auto since = std::chrono::steady_clock::now();
    const bool settled = WaitFor([&] {
      const long now = frames();
      if (now != seen) seen = now, since = std::chrono::steady_clock::now();
      return std::chrono::steady_clock::now() - since > std::chrono::seconds(1);
    }, std::chrono::seconds(60));
    EXPECT_TRUE(settled) << what << ": frames kept coming";
    const double share = CpuShareOver(p.pid(), std::chrono::milliseconds(2000));
    EXPECT_EQ(frames(), seen) << what;
    EXPECT_LT(share, 0.03) << what;
  };
  EXPECT_TRUE(drawing()) << "no frames while seen";
  {  // wholly covered by another window
    Process cover;
    cover.Start({kBin + "/x_helper", "popup", "0x102030", "1024", "768"}, dir / "id");
    idle("covered");
  }
  EXPECT_TRUE(drawing()) << "no frames once uncovered";
  // Unmapped from outside: nothing drawn either, and back when mapped again.
  const std::string id = std::to_string(FindWindowByCaption("Vantorel_Main"));
  Shell(kBin + "/x_helper unmap " + id);
  idle("unmapped");
  Shell(kBin + "/x_helper map " + id);
  EXPECT_TRUE(drawing()) << "no frames once mapped again";
  p.Kill(SIGTERM);
  EXPECT_TRUE(p.WaitForExit());
}

TEST(Display, EveryMonitorShowsABandAndChangesAreFollowed) {
  XServer x("3840x1080x24");
  ASSERT_TRUE(x.ok());
  ASSERT_EQ(Shell("xrandr --setmonitor A 1920/508x1080/286+0+0 screen && "
                  "xrandr --setmonitor B 1920/508x1080/286+1920+0 none"), 0);
  ProgramFolder folder;
  folder.WriteSettings("視点・回転=2\r\n");
  Process p = folder.Start({});
  ASSERT_TRUE(WaitFor([&] { return WindowShown("Vantorel_Main"); }));
  // Lit pixels in a monitor's band, and none above or below it.
  auto bandOn = [&](int left, int width) {
    QImage shot = x.Screenshot();
    int inside = 0, outside = 0;
    for (int y = 0; y < 1080; y += 6)
      for (int x0 = left; x0 < left + width; x0 += 6) {
        QColor c(shot.pixel(x0, y));
        const bool lit = c.red() + c.green() + c.blue() > 120;
        (y >= 270 && y < 810 ? inside : outside) += lit;
      }
    return inside > 20 && outside == 0;
  };
  EXPECT_TRUE(WaitFor([&] { return bandOn(0, 1920) && bandOn(1920, 1920); }));
  // The second monitor shows the picture of the first: the same scene, not its other half.
  auto sameOnBoth = [&] {
    QImage shot = x.Screenshot();
    int lit = 0, differ = 0;
    for (int y = 280; y < 800; y += 4)
      for (int x0 = 0; x0 < 1920; x0 += 4) {
        QColor a(shot.pixel(x0, y)), b(shot.pixel(x0 + 1920, y));
        lit += a.red() + a.green() + a.blue() > 120;
        differ += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) > 60;
      }
    return lit > 20 && differ < lit / 4;
  };
  EXPECT_TRUE(WaitFor(sameOnBoth));
  // A monitor removed during the run: followed within a second, nothing drawn where it was.
  Shell("xrandr --delmonitor B");
  EXPECT_TRUE(WaitFor([&] { return bandOn(0, 1920) && !bandOn(1920, 1920); }, std::chrono::seconds(3)));
  p.Kill(SIGTERM);
  EXPECT_TRUE(p.WaitForExit());
}

TEST(Display, XineramaHeadsWithoutRandrMonitorsEachShowABand) {
  // Three heads side by side that RandR does not tell of (it says one monitor, the first
  // head): the test mode and the saver without the lock cover all three, a band on each.
  XServer x("xinerama:3");
  ASSERT_TRUE(x.ok());
  Process magenta;  // the desktop: it must not be seen anywhere once the display runs
  testsupport::TempDir dir;
  magenta.Start({kBin + "/x_helper", "popup", "0xFF00FF", "1920", "480"}, dir / "id");
  auto magentaPixels = [](const QImage& shot) {
    int n = 0;
    for (int y = 0; y < shot.height(); y += 8)
      for (int x0 = 0; x0 < shot.width(); x0 += 8) n += QColor(shot.pixel(x0, y)) == QColor(255, 0, 255);
    return n;
  };
  ASSERT_TRUE(WaitFor([&] { return magentaPixels(x.Screenshot()) > 1000; }));
  for (const std::vector<std::string>& mode : {std::vector<std::string>{}, std::vector<std::string>{"/s"}}) {
    ProgramFolder folder;
    folder.WriteSettings("視点・回転=2\r\n");
    Process p = folder.Start(mode);
    ASSERT_TRUE(WaitFor([&] { return WindowShown("Vantorel_Main"); })) << mode.size();
    auto everyHeadHasItsBand = [&] {
      const QImage shot = x.Screenshot();
      if (shot.isNull() || magentaPixels(shot) > 0) return false;
      for (int head = 0; head < 3; ++head) {
        int lit = 0;
        for (int y = 120; y < 360; y += 4)
          for (int x0 = head * 640; x0 < head * 640 + 640; x0 += 4) {
            QColor c(shot.pixel(x0, y));
            lit += c.red() + c.green() + c.blue() > 120;
          }
        if (lit < 10) return false;
      }
      return true;
    };
    EXPECT_TRUE(WaitFor(everyHeadHasItsBand)) << (mode.empty() ? "test mode" : "/s");
    p.Kill(SIGTERM);
    EXPECT_TRUE(p.WaitForExit());
  }
}
