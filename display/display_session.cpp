/*
 * Runs one showing of the scene. Load prepares the texture files, device, scene, camera and music,
 * then starts the frame timer. The host then delivers timer ticks and input to the methods here,
 * and every way out goes through EndSession, which hands the shared exit steps callbacks bound to
 * the host and the player. Unload stops all three timers and releases the device once, and
 * RenderFrame does nothing after it.
 */
#include "display/display_session.h"

#include "platform/system/debug_log.h"
#include "platform/system/ticks.h"
#include "scene/scene_build.h"
#include "scene/texture_files.h"

namespace display {

DisplaySession::DisplaySession(core::ProcessState& state, music::MusicPlayer& music, scene::RandomSequence& random,
                               DisplayHost& host)
    : state_(state), music_(music), random_(random), host_(host),
      frame_(fields_, state.settings, [] { return platform::GetTickCount(); }) {}

bool DisplaySession::Load(bool playMusic) {
  // The texture files are claimed, written and marked for deletion at exit before the device and
  // scene exist, so each later step works with the files in place.
  scene::ClaimTextureFiles(state_.DataFolder());
  scene::WriteTextureFiles(state_.DataFolder());
  scene::DeleteTextureFilesAtExit(state_.DataFolder());
  // Without a device nothing else is made and no timer starts, and the caller gets false.
  if (!host_.CreateDevice(fields_)) return false;
  scene::BuildScene(fields_, random_, state_.ProgramFolder(), state_.DataFolder());
  if (fields_.D3DX && fields_.Device) {
    const d3d::FontHandle label{"Arial", 8, true};
    // A label font that cannot be made is only logged; Load still succeeds.
    if (d3d::FAILED(fields_.D3DX->CreateFont(fields_.Device, label, &fields_.LabelFont)))
      platform::DebugSkip("label font", "cannot be created");
  }
  const auto [width, height] = host_.AreaPixels();
  // The camera takes the area's size in pixels before the viewpoint is armed.
  frame_.SetupCamera(width, height);
  frame_.ArmViewpoint();
  if (playMusic) StartMusic();
  // The frame timer starts last, once everything it draws exists.
  host_.RunTimer(DisplayTimer::Frame, true);
  return true;
}

void DisplaySession::StartMusic() {
  const core::Settings& s = state_.settings;
  if (s.MusicKind == core::music_kind::Cd) {
    music_.OpenCd();
    host_.RunTimer(DisplayTimer::CdMonitor, true);
  } else if (s.MusicKind == core::music_kind::File) {
    const MusicFileKind kind = MusicFileKindOf(s.MusicFile);
    // A file kind other than WAV or MP3 plays nothing, and only MP3 gets the repeat timer that
    // calls RepeatMp3.
    if (kind == MusicFileKind::Wav) music_.PlayWav();
    if (kind == MusicFileKind::Mp3) {
      music_.PlayMp3();
      host_.RunTimer(DisplayTimer::Mp3Repeat, true);
    }
  }
}

void DisplaySession::RenderFrame() {
  if (!unloaded_) frame_.RenderFrame();
}

void DisplaySession::CdMonitorTick() {
  music_.MonitorCd();
  if (!music_.CdMonitorActive) host_.RunTimer(DisplayTimer::CdMonitor, false);  // the monitor switched itself off
}

void DisplaySession::Mp3RepeatTick() {
  music_.RepeatMp3();
}

void DisplaySession::ResizeView(int width, int height) {
  frame_.ResizeView(width, height);
}

void DisplaySession::KeyDown(int keyCode) {
  // The action depends on the music kind as well as the key.
  switch (KeyDownAction(keyCode, state_.settings.MusicKind)) {
    case KeyAction::PreviousCdTrack: music_.PreviousCdTrack(); break;
    case KeyAction::NextCdTrack: music_.NextCdTrack(); break;
    case KeyAction::EndSession: EndSession(); break;
  }
}

void DisplaySession::WindowMouseDown() {
  EndSession();
}

void DisplaySession::AreaMouseDown() {
  EndSession();
}

void DisplaySession::WindowMouseMove(float x, float y) {
  // The window and the area each pass their own move record, so a move on one is never compared
  // with a position seen on the other.
  if (MouseMoveEndsSession(formMove_, x, y, state_.IsTestMode())) EndSession();
}

void DisplaySession::AreaMouseMove(float x, float y) {
  if (MouseMoveEndsSession(areaMove_, x, y, state_.IsTestMode())) EndSession();
}

SessionExitServices DisplaySession::ExitServices() {
  SessionExitServices s;
  s.showCursor = [this](bool show) { return host_.ShowCursor(show); };
  s.verifyPassword = [this] { return host_.VerifyPassword(); };
  s.cdMonitorEnabled = [this] { return host_.TimerRunning(DisplayTimer::CdMonitor); };
  s.disableCdMonitor = [this] { host_.RunTimer(DisplayTimer::CdMonitor, false); };
  s.closeCd = [this] { music_.CloseCd(); };
  s.stopWav = [this] { music_.StopWav(); };
  s.closeMp3 = [this] { music_.CloseMp3(); };
  s.setSaverRunning = [this](bool running) { host_.SetSaverRunning(running); };
  s.unloadForm = [this] { Unload(); };
  s.endProcess = [this] { host_.EndProcess(0); };
  return s;
}

void DisplaySession::EndSession() {
  if (inEndSession_) return;  // the password prompt is open: nothing else starts the end
  inEndSession_ = true;
  display::EndSession(state_, ExitServices());
  // The flag is cleared when the shared end returns, so a later input can start the end again if
  // this one did not finish the process.
  inEndSession_ = false;
}

void DisplaySession::Unload() {
  if (unloaded_) return;
  // unloaded_ is set before anything else, so a second call, or a frame arriving meanwhile, does
  // nothing.
  unloaded_ = true;
  for (DisplayTimer t : {DisplayTimer::Frame, DisplayTimer::CdMonitor, DisplayTimer::Mp3Repeat}) host_.RunTimer(t, false);
  scene::DeleteTextureFiles(state_.DataFolder());
  fields_.LabelFont.reset();  // made on the device, so let go before it
  // The device goes last, after the texture files and the font made on it.
  host_.ReleaseDevice(fields_);
}
}  // namespace display
