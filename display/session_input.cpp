/*
 * Decides which mouse moves and key presses end a full-screen run, and ends a run through the
 * callbacks in SessionExitServices, so the same order of steps serves every window system. Each
 * window keeps its own FirstMoveRecord.
 */
#include "display/session_input.h"

#include <cctype>
#include <string>

#include "core/process_state.h"

namespace display {

bool MouseMoveEndsSession(FirstMoveRecord& r, float x, float y, bool testMode) {
  if (testMode) return false;
  if (!r.firstMoveSeen) {
    r.firstMoveX = x;
    r.firstMoveY = y;
    r.firstMoveSeen = true;
    return false;
  }
  // A move along one axis alone does not end the run: first point (10,20), then (10,50), gives
  // false.
  return x != r.firstMoveX && y != r.firstMoveY;
}

KeyAction KeyDownAction(int keyCode, int16_t musicKind) {
  if (musicKind == core::music_kind::Cd && keyCode == kVkLeft) return KeyAction::PreviousCdTrack;
  if (musicKind == core::music_kind::Cd && keyCode == kVkRight) return KeyAction::NextCdTrack;
  return KeyAction::EndSession;
}

MusicFileKind MusicFileKindOf(const std::string& path) {
  if (path.size() < 3) return MusicFileKind::Other;
  std::string end = path.substr(path.size() - 3);
  for (char& c : end) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (end == "WAV") return MusicFileKind::Wav;
  if (end == "MP3") return MusicFileKind::Mp3;
  return MusicFileKind::Other;
}

bool EndSession(const core::ProcessState& state, const SessionExitServices& s) {
  // Calls showCursor(true) until its result is no longer negative, so the cursor shows before a
  // password is asked.
  do {
  } while (s.showCursor(true) < 0);
  if (state.IsSaverMode() && state.session.PasswordRequired != 0) {
    if (!s.verifyPassword()) {
      while (s.showCursor(false) >= 0) {
      }
      return false;
    }
  }
  if (s.cdMonitorEnabled()) {
    s.disableCdMonitor();
    s.closeCd();
  }
  // A path ending "mp3" in any case, such as "song.Mp3", closes MP3 playback; other endings stop
  // nothing.
  if (state.settings.MusicKind == core::music_kind::File) {
    MusicFileKind kind = MusicFileKindOf(state.settings.MusicFile);
    if (kind == MusicFileKind::Wav) s.stopWav();
    if (kind == MusicFileKind::Mp3) s.closeMp3();
  }
  s.setSaverRunning(false);
  s.unloadForm();
  s.endProcess();
  return true;
}
}  // namespace display
