// A full-screen run's steps, timers, input and end, without a window: the host records
// what the window system is asked, the device records the drawing.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "display/display_session.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"

using namespace display;

namespace {
// Answers every music command; records them.
struct SilentMedia : platform::media::MediaControl {
  std::vector<std::string> sent;
  int32_t mciSendStringA(const std::string& command, char* reply, uint32_t capacity) override {
    sent.push_back(command);
    if (reply && capacity) reply[0] = '\0';
    // Each reply buffer that is given is emptied. A prefix test, `rfind` at position 0, sends 276
    // back for any "status cdaudio…" query and 0 for every other command.
    return command.rfind("status cdaudio", 0) == 0 ? 276 : 0;  // no disc answers
  }
  bool mciGetErrorStringA(int32_t, char*, uint32_t) override { return false; }
  bool PlaySoundA(const char* name, uint32_t) override {
    sent.push_back(name ? std::string("sound ") + name : "sound stop");
    return true;
  }
  uint32_t waveOutGetNumDevs() override { return 1; }
};

// Answers the session's requests to the window system and records them: timer states in a map,
// spoken requests in `said`, a running cursor count and the exit code.
struct Host : DisplayHost {
  testsupport::CallLog log;
  testsupport::RecordingDevice device{log};
  testsupport::RecordingD3DX d3dx{log};
  bool deviceAvailable = true;
  // Captured inside ReleaseDevice, so it tells whether `LabelFont` was still set at the moment the
  // device went away.
  bool fontHeldAtRelease = false;
  std::map<DisplayTimer, bool> timers;
  std::vector<std::string> said;
  // Starts at -1. `ShowCursor` adds or takes one and returns the new count, so a single show
  // brings it to 0.
  int cursor = -1;
  // -1 means EndProcess was never called; the tests expect 0 once a run ends.
  int ended = -1;
  Host() {
    d3dx.meshFiles["Vantorel1.x"] = {};
    d3dx.meshFiles["Vantorel2.x"] = {};
  }
  // With `deviceAvailable` false it fails and leaves the fields untouched. Otherwise it points
  // them at the recording device and D3DX.
  bool CreateDevice(scene::DisplayFields& f) override {
    if (!deviceAvailable) return false;
    f.Device = &device;
    f.D3DX = &d3dx;
    return true;
  }
  void ReleaseDevice(scene::DisplayFields& f) override {
    said.push_back("release");
    fontHeldAtRelease = f.LabelFont != nullptr;
    f.Device = nullptr;
    f.D3DX = nullptr;
  }
  // Matches the band of a 1024x768 monitor: 1024 wide, half of 768 high.
  std::pair<int, int> AreaPixels() override { return {1024, 384}; }
  void RunTimer(DisplayTimer t, bool run) override { timers[t] = run; }
  // `operator[]` inserts false for a timer never set, so an unstarted timer reads as not running.
  bool TimerRunning(DisplayTimer t) override { return timers[t]; }
  int ShowCursor(bool show) override { return cursor += show ? 1 : -1; }
  void SetSaverRunning(bool running) override { said.push_back(running ? "saver on" : "saver off"); }
  bool VerifyPassword() override { return false; }
  void EndProcess(int code) override { ended = code; }
};

// Members are built in declaration order, and that order matters. The folder exists before `state`
// is built from its path, and `media` and `state` exist before `music`. All of them exist before
// `session`, which takes references to them.
struct FullScreenRun {
  testsupport::TempDir folder;
  core::ProcessState state;
  SilentMedia media;
  music::MusicPlayer music{media, state.settings};
  scene::RandomSequence random;
  Host host;
  DisplaySession session{state, music, random, host};
  // "/s" is the default; an empty text gives the test mode used later.
  explicit FullScreenRun(const std::string& argumentText = "/s") : state(folder.path(), argumentText) {}
  int TextureFiles() const {
    int n = 0;
    // Counts the .bmp texture files in the folder: 13 are expected after a load and none after an
    // unload.
    for (const auto& e : std::filesystem::directory_iterator(folder.path())) n += e.path().extension() == ".bmp";
    return n;
  }
};
}  // namespace

TEST(DisplaySession, TheStartsStepsAndTheTimersForEachKindOfMusic) {
  struct Case {
    int16_t kind;
    std::string file;
    bool cd, mp3;
  } cases[] = {{0, "", false, false}, {1, "", true, false}, {2, "/m/a.MP3", false, true}, {2, "/m/a.wav", false, false}};
  for (const Case& c : cases) {
    FullScreenRun r;
    r.state.settings.MusicKind = c.kind;
    r.state.settings.MusicFile = c.file;
    ASSERT_TRUE(r.session.Load(true));
    EXPECT_EQ(r.TextureFiles(), 13);
    EXPECT_TRUE(r.host.timers[DisplayTimer::Frame]);
    EXPECT_EQ(r.host.timers[DisplayTimer::CdMonitor], c.cd) << c.kind;
    EXPECT_EQ(r.host.timers[DisplayTimer::Mp3Repeat], c.mp3) << c.file;
    EXPECT_TRUE(r.session.Fields().LabelFont);
    EXPECT_EQ(r.session.Fields().Bodies.size(), size_t(scene::kBodyCount));
    EXPECT_GE(r.host.log.Count("SetTransform 3"), 1u);  // the camera's projection is set
    r.session.Unload();
    EXPECT_FALSE(r.host.fontHeldAtRelease) << "the label font outlived its device";
  }
  // No music for a run inside another program's window, even when the settings name some.
  FullScreenRun quiet;
  quiet.state.settings.MusicKind = 1;
  ASSERT_TRUE(quiet.session.Load(false));
  EXPECT_FALSE(quiet.host.timers[DisplayTimer::CdMonitor]);
  // Not a single music command was sent, not even a status query.
  EXPECT_TRUE(quiet.media.sent.empty());
}

TEST(DisplaySession, NoDeviceLeavesTheEndToTheWindowAndTheFilesToUnload) {
  FullScreenRun r;
  r.host.deviceAvailable = false;
  EXPECT_FALSE(r.session.Load(true));
  EXPECT_FALSE(r.host.timers[DisplayTimer::Frame]);
  // Even after a failed load, Unload still leaves no texture files behind.
  r.session.Unload();
  EXPECT_EQ(r.TextureFiles(), 0);
}

TEST(DisplaySession, InputEndsTheRunAsTheRulesSay) {
  FullScreenRun cd;
  cd.state.settings.MusicKind = 1;
  ASSERT_TRUE(cd.session.Load(true));
  cd.session.CdMonitorTick();  // no disc: the monitor switches itself off
  EXPECT_FALSE(cd.host.timers[DisplayTimer::CdMonitor]);
  cd.session.KeyDown(kVkLeft);  // with CD music the arrows step tracks
  cd.session.KeyDown(kVkRight);
  EXPECT_EQ(cd.host.ended, -1);
  cd.session.AreaMouseMove(10, 10);  // the first move is only noted
  cd.session.AreaMouseMove(10, 50);  // one coordinate the same: no end
  EXPECT_EQ(cd.host.ended, -1);
  // Both coordinates now differ from the first point (10,10), so the run ends. Ending also
  // released the device, removed the textures and stopped the frame timer.
  cd.session.AreaMouseMove(30, 50);
  EXPECT_EQ(cd.host.ended, 0);
  EXPECT_EQ(cd.TextureFiles(), 0);
  EXPECT_EQ(cd.host.said.back(), "release");
  EXPECT_FALSE(cd.host.timers[DisplayTimer::Frame]);

  FullScreenRun test("");  // test mode: movement never ends it, a key does
  ASSERT_TRUE(test.session.Load(true));
  test.session.WindowMouseMove(1, 1);
  test.session.WindowMouseMove(500, 500);
  EXPECT_EQ(test.host.ended, -1);
  test.session.KeyDown(kVkLeft);
  EXPECT_EQ(test.host.ended, 0);
  // Ending showed the cursor, taking the count from -1 to at least 0.
  EXPECT_GE(test.host.cursor, 0);
}
