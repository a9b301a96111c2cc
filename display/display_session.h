// A full-screen run as every window system has it: the start's steps in their order (the
// texture files, the device, the scene, the label font, the camera, the viewpoint, the
// music), one frame per tick of the frame timer, the music's two monitors, the input rules
// and the end of the run. The window around it (Qt's on Linux, Win32's on Windows) supplies
// the device, the timers and the window system's flags through DisplayHost, and passes its
// input and timer ticks in.
#pragma once
#include <cstdint>
#include <utility>

#include "core/process_state.h"
#include "display/session_input.h"
#include "music/music_player.h"
#include "scene/catalogue.h"
#include "scene/scene_frame.h"

namespace display {

enum class DisplayTimer { Frame, CdMonitor, Mp3Repeat };

class DisplayHost {
 public:
  virtual ~DisplayHost() = default;
  // Makes the rendering device on the drawing area (fields.Device and fields.D3DX); false
  // when no device of any kind can be had.
  virtual bool CreateDevice(scene::DisplayFields& fields) = 0;
  virtual void ReleaseDevice(scene::DisplayFields& fields) = 0;
  // The drawing area's size in device pixels.
  virtual std::pair<int, int> AreaPixels() = 0;
  virtual void RunTimer(DisplayTimer timer, bool run) = 0;
  virtual bool TimerRunning(DisplayTimer timer) = 0;
  virtual int ShowCursor(bool show) = 0;
  virtual void SetSaverRunning(bool running) = 0;
  // A run with the password on ends only when this says the right password was given.
  virtual bool VerifyPassword() = 0;
  // Ends the process at once: no further event of the window is handled.
  virtual void EndProcess(int code) = 0;
};

class DisplaySession {
 public:
  static constexpr int kFrameIntervalMs = 10;
  static constexpr int kCdMonitorIntervalMs = 200;
  static constexpr int kMp3RepeatIntervalMs = 1000;

  DisplaySession(core::ProcessState& state, music::MusicPlayer& music, scene::RandomSequence& random, DisplayHost& host);

  // The start's steps after the window and its drawing area exist. False when no device can
  // be made: the caller ends the run (the files written are deleted by Unload).
  bool Load(bool playMusic);
  void RenderFrame();
  void CdMonitorTick();
  void Mp3RepeatTick();
  // The drawing area has a new size (device pixels).
  void ResizeView(int width, int height);

  // Input of the window and of its drawing area.
  void KeyDown(int keyCode);
  void WindowMouseDown();
  void AreaMouseDown();
  void WindowMouseMove(float x, float y);
  void AreaMouseMove(float x, float y);
  void EndSession();
  // The texture files deleted and the device released; once.
  void Unload();

  scene::DisplayFields& Fields() { return fields_; }
  bool Unloaded() const { return unloaded_; }

 private:
  void StartMusic();
  SessionExitServices ExitServices();

  core::ProcessState& state_;
  music::MusicPlayer& music_;
  scene::RandomSequence& random_;
  DisplayHost& host_;
  scene::DisplayFields fields_;
  scene::SceneFrame frame_;
  FirstMoveRecord formMove_, areaMove_;
  bool inEndSession_ = false;
  bool unloaded_ = false;
};
}  // namespace display
