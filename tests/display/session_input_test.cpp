/*
 * Exercises the session's input rules in isolation: mouse movement measured against a first point
 * recorded per surface, key actions by key code and music kind, music file kinds by path ending,
 * and the ordered steps of ending a run. `ExitRecorder` supplies each exit step as a lambda that
 * appends its name to one vector. Each case can then compare the exact sequence EndSession calls
 * and the value it returns.
 */
#include <gtest/gtest.h>

#include "core/process_state.h"
#include "display/session_input.h"

using namespace display;

TEST(SessionInput, MouseMoveRules) {
  struct Move {
    float x, y;
    bool ends;
  };
  struct Case {
    const char* what;
    bool testMode;
    std::vector<Move> moves;
  } cases[] = {
      {"first move never ends", false, {{5000, -300, false}}},
      {"x only and y only never end", false, {{10, 10, false}, {50, 10, false}, {10, 90, false}, {10, 10, false}}},
      {"both differ from the first point", false, {{10, 10, false}, {50, 10, false}, {11, 11, true}}},
      {"compared with the first point, not the previous", false, {{10, 10, false}, {20, 30, true}}},
      {"test mode ignores movement", true, {{10, 10, false}, {200, 300, false}, {-5, 7, false}}},
  };
  // A fresh record per case, so one case's first point never carries into the next.
  for (const Case& c : cases) {
    FirstMoveRecord record;
    for (const Move& m : c.moves) EXPECT_EQ(MouseMoveEndsSession(record, m.x, m.y, c.testMode), m.ends) << c.what;
  }
  // The form and the drawing area keep records of their own.
  FirstMoveRecord form, area;
  EXPECT_FALSE(MouseMoveEndsSession(form, 1, 1, false));
  EXPECT_FALSE(MouseMoveEndsSession(area, 100, 100, false));
  EXPECT_FALSE(MouseMoveEndsSession(area, 100, 2, false));
  EXPECT_TRUE(MouseMoveEndsSession(form, 100, 2, false));
}

TEST(SessionInput, KeysAndMusicKinds) {
  EXPECT_EQ(KeyDownAction(kVkLeft, 1), KeyAction::PreviousCdTrack);
  EXPECT_EQ(KeyDownAction(kVkRight, 1), KeyAction::NextCdTrack);
  EXPECT_EQ(KeyDownAction(38, 1), KeyAction::EndSession);
  // The arrows step tracks only with kind 1; kinds 0, 2 and -1 turn every key into an end.
  for (int16_t kind : {0, 2, -1})
    for (int key : {kVkLeft, kVkRight, 65}) EXPECT_EQ(KeyDownAction(key, kind), KeyAction::EndSession);
  struct Ending {
    const char* path;
    MusicFileKind kind;
  } endings[] = {{"/a/b.wav", MusicFileKind::Wav}, {"/a/B.Mp3", MusicFileKind::Mp3}, {"/a/bmp3", MusicFileKind::Mp3},
                 {"/a/b.ogg", MusicFileKind::Other}, {"wa", MusicFileKind::Other}, {"", MusicFileKind::Other}};
  for (const Ending& e : endings) EXPECT_EQ(MusicFileKindOf(e.path), e.kind) << e.path;
}

namespace {
struct ExitRecorder {
  std::vector<std::string> calls;
  int cursor = -1;
  bool passwordRight = true;
  bool cdTimer = false;
  // Every lambda captures `this`, so the recorder must outlive the services it returns.
  SessionExitServices Services() {
    SessionExitServices s;
    s.showCursor = [this](bool show) {
      cursor += show ? 1 : -1;
      calls.push_back("cursor " + std::to_string(cursor));
      return cursor;
    };
    s.verifyPassword = [this] {
      calls.push_back("password");
      return passwordRight;
    };
    // Only read, never logged, so it appears in no expected sequence.
    s.cdMonitorEnabled = [this] { return cdTimer; };
    s.disableCdMonitor = [this] {
      cdTimer = false;
      calls.push_back("cd monitor off");
    };
    s.closeCd = [this] { calls.push_back("close cd"); };
    s.stopWav = [this] { calls.push_back("stop wav"); };
    s.closeMp3 = [this] { calls.push_back("close mp3"); };
    s.setSaverRunning = [this](bool r) { calls.push_back(r ? "saver on" : "saver off"); };
    s.unloadForm = [this] { calls.push_back("unload"); };
    s.endProcess = [this] { calls.push_back("end"); };
    return s;
  }
};
using V = std::vector<std::string>;
}  // namespace

TEST(EndSession, StepsInOrder) {
  struct Case {
    const char* args;
    int16_t password;
    int16_t kind;
    const char* file;
    bool cdTimer;
    bool passwordRight;
    V calls;
  } cases[] = {
      {"", 1, 0, "", false, true, {"cursor 0", "saver off", "unload", "end"}},
      {"/s", 0, 2, "/m/a.WAV", false, true, {"cursor 0", "stop wav", "saver off", "unload", "end"}},
      {"/s", 1, 2, "/m/a.mp3", false, true, {"cursor 0", "password", "close mp3", "saver off", "unload", "end"}},
      {"/s", 1, 1, "", true, false, {"cursor 0", "password", "cursor -1"}},
      {"/s", 1, 1, "", true, true, {"cursor 0", "password", "cd monitor off", "close cd", "saver off", "unload", "end"}},
      {"/s", 0, 2, "/m/a.ogg", false, true, {"cursor 0", "saver off", "unload", "end"}},
      {"/s", 0, 1, "/m/a.wav", false, true, {"cursor 0", "saver off", "unload", "end"}},
  };
  for (const Case& c : cases) {
    core::ProcessState state("/prog", c.args);
    state.session.PasswordRequired = c.password;
    state.settings.MusicKind = c.kind;
    state.settings.MusicFile = c.file;
    ExitRecorder r;
    r.cdTimer = c.cdTimer;
    r.passwordRight = c.passwordRight;
    EXPECT_EQ(EndSession(state, r.Services()), c.passwordRight) << c.args << " " << c.file;
    EXPECT_EQ(r.calls, c.calls) << c.args << " " << c.file;
  }
}

// The cursor is shown until the count reaches 0 or more: from -3 that takes three calls, and from
// 2 one call is still made, giving 3.
TEST(EndSession, ShowsTheCursorWhateverTheCount) {
  core::ProcessState state("/prog", "/s");
  ExitRecorder r;
  r.cursor = -3;
  EndSession(state, r.Services());
  EXPECT_EQ(r.cursor, 0);
  ExitRecorder shown;
  shown.cursor = 2;  // at least one call is made
  EndSession(state, shown.Services());
  EXPECT_EQ(shown.calls.front(), "cursor 3");
}
