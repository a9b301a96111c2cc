// Ending a run: keys, clicks, mouse movement, and the saver-running grab.
#include <gtest/gtest.h>

#include "tests/integration/real_program.h"
#include "tests/support/debian_pam.h"

using namespace integration;

namespace {
struct Session {
  XServer x;
  ProgramFolder folder;
  Process program;
  void Start(const std::vector<std::string>& args) {
    ASSERT_TRUE(x.ok());
    folder.WriteSettings("視点・回転=2\r\n");
    Shell("xdotool mousemove 100 100");
    program = folder.Start(args);
    ASSERT_TRUE(WaitFor([&] { return WindowShown("Vantorel_Main"); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  bool StillRunningAfter(std::chrono::milliseconds wait) {
    std::this_thread::sleep_for(wait);
    return program.Running();
  }
};
}  // namespace

TEST(Session, KeysAndClicksEndTheRun) {
  for (const char* input : {"key --clearmodifiers space", "click 1", "click 3"}) {
    for (const char* mode : {"", "/s"}) {
      Session s;
      s.Start(mode[0] ? std::vector<std::string>{mode} : std::vector<std::string>{});
      Shell(std::string("xdotool ") + input);
      EXPECT_TRUE(s.program.WaitForExit()) << input << " " << mode;
      EXPECT_EQ(s.folder.TextureFileCount(), 0);
    }
  }
}

TEST(Session, OnlyADiagonalMoveEndsASaverRun) {
  Session s;
  s.Start({"/s"});
  Shell("xdotool mousemove 300 300");  // the first move is only recorded
  EXPECT_TRUE(s.StillRunningAfter(std::chrono::milliseconds(800)));
  Shell("xdotool mousemove 500 300");  // along x only
  EXPECT_TRUE(s.StillRunningAfter(std::chrono::milliseconds(800)));
  Shell("xdotool mousemove 300 450");  // along y only, back at the first x
  EXPECT_TRUE(s.StillRunningAfter(std::chrono::milliseconds(800)));
  Shell("xdotool mousemove 420 520");  // both differ from the first point
  EXPECT_TRUE(s.program.WaitForExit());
}

TEST(Session, TheSaverHidesThePointerFromItsFirstFrame) {
  for (const char* mode : {"/s", ""}) {
    Session s;
    s.Start(mode[0] ? std::vector<std::string>{mode} : std::vector<std::string>{});
    const bool saver = mode[0] != 0;
    // A saver run hides it at once; a test run keeps it.
    EXPECT_EQ(Shell(kBin + "/x_helper pointer-visible"), saver ? 1 : 0) << mode;
    Shell("xdotool key --clearmodifiers space");
    EXPECT_TRUE(s.program.WaitForExit()) << mode;
  }
}

TEST(Session, TestModeIgnoresMovement) {
  Session s;
  s.Start({});
  for (int i = 0; i < 4; ++i) Shell("xdotool mousemove " + std::to_string(200 + 90 * i) + " " + std::to_string(250 + 70 * i));
  EXPECT_TRUE(s.StillRunningAfter(std::chrono::milliseconds(1000)));
  Shell("xdotool key --clearmodifiers Escape");
  EXPECT_TRUE(s.program.WaitForExit());
}

namespace {
// A test-mode run with CD music chosen (the drive need not answer for the key rules).
bool StartWithCdMusic(Session& s) {
  s.folder.WriteSettings("BGM区分=1\r\n視点・回転=2\r\n");
  if (!s.x.ok()) return false;
  s.program = s.folder.Start({}, {"TESSARIN_CDROM=/nonexistent-drive"});
  if (!WaitFor([&] { return WindowShown("Vantorel_Main"); })) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  return true;
}
}  // namespace

TEST(Session, ArrowKeysWithCdMusicDoNotEndTheRun) {
  Session s;
  ASSERT_TRUE(StartWithCdMusic(s));
  Shell("xdotool key --clearmodifiers Left Right Right");
  EXPECT_TRUE(s.StillRunningAfter(std::chrono::milliseconds(800)));
  Shell("xdotool key --clearmodifiers Up");
  EXPECT_TRUE(s.program.WaitForExit());
}

TEST(Session, KeysThatShareTheArrowsLowBitsEndACdMusicRun) {
  for (const char* key : {"apostrophe", "percent", "Num_Lock"}) {
    Session s;
    ASSERT_TRUE(StartWithCdMusic(s));
    Shell(std::string("xdotool key --clearmodifiers ") + key);
    EXPECT_TRUE(s.program.WaitForExit()) << key;
  }
}

TEST(Session, ALockedRunHoldsTheKeyboard) {
  Session s;
  ASSERT_TRUE(s.x.ok());
  s.folder.SetPasswordFlag(1);
  testsupport::RootPasswordIsSecret pam;  // a lock its owner can open, whatever this machine's root has
  s.program.Start(pam.Wrap({s.folder / "tessarin", "/s"}));  // its scene is drawn inside the lock's cover
  const std::string grab = kBin + "/x_helper grab";
  EXPECT_TRUE(WaitFor([&] { return Shell(grab) == 1; })) << "another client could still grab the keyboard";
  s.program.Kill(SIGTERM);
  ASSERT_TRUE(s.program.WaitForExit());
  EXPECT_EQ(Shell(grab), 0);  // released with the run
}
