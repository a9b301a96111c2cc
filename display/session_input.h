// Which inputs end a full-screen run, and the order in which a run ends.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace core {
class ProcessState;
}

namespace display {

// The first mouse-move point a window received; set once, never updated.
struct FirstMoveRecord {
  float firstMoveX = 0;
  float firstMoveY = 0;
  bool firstMoveSeen = false;
};

// True when this move ends the session: never in test mode, never the first move of a
// window, and only when both coordinates differ from that window's first point.
bool MouseMoveEndsSession(FirstMoveRecord& record, float x, float y, bool testMode);

constexpr int kVkLeft = 37;
constexpr int kVkRight = 39;
enum class KeyAction { PreviousCdTrack, NextCdTrack, EndSession };
KeyAction KeyDownAction(int keyCode, int16_t musicKind);

// What ending a run needs from the display and the music.
struct SessionExitServices {
  std::function<int(bool show)> showCursor;
  std::function<bool()> verifyPassword;  // true when the right password was given
  std::function<bool()> cdMonitorEnabled;
  std::function<void()> disableCdMonitor;
  std::function<void()> closeCd;
  std::function<void()> stopWav;
  std::function<void()> closeMp3;
  std::function<void(bool running)> setSaverRunning;
  std::function<void()> unloadForm;
  std::function<void()> endProcess;
};

// Ends the run, unless the password check fails (then the cursor is hidden again and
// false is returned).
bool EndSession(const core::ProcessState& state, const SessionExitServices& s);

// The music file's kind from its last three characters, upper-cased ("WAV", "MP3", other).
enum class MusicFileKind { Wav, Mp3, Other };
MusicFileKind MusicFileKindOf(const std::string& path);
}  // namespace display
