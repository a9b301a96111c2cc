// The password lock as an attacker meets it: a window manager, a client behind the lock
// that logs every key it gets, and PAM through a private configuration (pam_wrapper with
// pam_matrix: the locking user's password is "secret").
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>

#include "tests/integration/real_program.h"

using namespace integration;

namespace {
const std::string kPamWrapper = "/usr/lib/x86_64-linux-gnu/libpam_wrapper.so";
const std::string kPamMatrix = "/usr/lib/x86_64-linux-gnu/pam_wrapper/pam_matrix.so";

struct Lock {
  XServer x;
  ProgramFolder folder;
  testsupport::TempDir pam, logs;
  Process wm, behind, program;
  std::string keylog = logs / "keys";

  Lock() {
    folder.SetPasswordFlag(1);
    testsupport::WriteFile(pam / "passdb", "root:secret:tessarin\nother:otherpass:tessarin\n");
    UsePam("auth required " + kPamMatrix + " passdb=" + pam / "passdb" + "\naccount required pam_permit.so\n");
    wm.Start({"openbox", "--sm-disable"});
    behind.Start({kBin + "/x_helper", "keylog", keylog});
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
  }
  void UsePam(const std::string& service) { testsupport::WriteFile(pam / "tessarin", service); }
  std::vector<std::string> Env(std::vector<std::string> more = {}) const {
    std::vector<std::string> env = {"LD_PRELOAD=" + kPamWrapper, "PAM_WRAPPER=1", "PAM_WRAPPER_SERVICE_DIR=" + pam.path()};
    env.insert(env.end(), more.begin(), more.end());
    return env;
  }
  void Start(std::vector<std::string> more = {}) { program = folder.Start({"/s"}, Env(std::move(more))); }
  bool GrabHeldByLock() const { return Shell(kBin + "/x_helper grab") == 1; }
  bool Locked() { return WaitFor([&] { return GrabHeldByLock(); }) && program.Running(); }
  bool SceneShown() { return WaitFor([&] { return WindowShown("Vantorel_Main"); }); }
  void Type(const std::string& keys) { Shell("xdotool type --delay 30 '" + keys + "'"); }
  void Key(const std::string& key) { Shell("xdotool key " + key); }
  std::string KeysBehind() const { return testsupport::ReadFile(keylog); }
  bool StaysLockedFor(std::chrono::milliseconds wait) {
    std::this_thread::sleep_for(wait);
    return program.Running() && GrabHeldByLock();
  }
};

// The drawing child of this test's lock only: other lock tests may run at the same time.
std::string DrawingPid(const Process& lock) {
  return Output("pgrep -P " + std::to_string(lock.pid()) + " -f -- '--draw-under-lock' | head -1");
}
}  // namespace

TEST(Lock, OnlyTheRightPasswordOfTheLockingUserEndsIt) {
  Lock l;
  ASSERT_TRUE(l.x.ok());
  l.Start();
  ASSERT_TRUE(l.Locked());
  ASSERT_TRUE(l.SceneShown());
  for (const char* wrong : {"otherpass", "secre", "secret2"}) {
    l.Type(wrong);
    l.Key("Return");
    EXPECT_TRUE(l.StaysLockedFor(std::chrono::milliseconds(1800))) << wrong;
  }
  l.Type("secret");
  l.Key("Return");
  EXPECT_TRUE(l.program.WaitForExit());
  EXPECT_EQ(l.program.exitCode(), 0);
  EXPECT_EQ(l.folder.TextureFileCount(), 0);
  EXPECT_EQ(l.KeysBehind(), "");  // nothing typed reached the client behind the lock
}

TEST(Lock, KeysTypedDuringTheWaitAfterAFailureCount) {
  Lock l;
  ASSERT_TRUE(l.x.ok());
  l.Start();
  ASSERT_TRUE(l.Locked());
  // The key that wakes the prompt is the first character; the right password typed at once
  // after a wrong one is kept through the wait and checked when it ends.
  l.Type("wrong");
  l.Key("Return");
  l.Type("secret");
  l.Key("Return");
  EXPECT_TRUE(l.program.WaitForExit(std::chrono::seconds(8)));
  EXPECT_EQ(l.program.exitCode(), 0);
}

TEST(Lock, RefusesWithoutBothGrabsAndShowsNothingLocked) {
  Lock l;
  ASSERT_TRUE(l.x.ok());
  Process holder;
  testsupport::TempDir dir;
  holder.Start({kBin + "/x_helper", "hold-keyboard"}, dir / "held");
  ASSERT_TRUE(WaitFor([&] { return Output("cat " + dir / "held") == "held"; }));
  l.Start();
  ASSERT_TRUE(l.program.WaitForExit());
  EXPECT_NE(l.program.exitCode(), 0);
  EXPECT_EQ(FindWindowByCaption("Tessarin lock"), 0u);
  EXPECT_EQ(FindWindowByCaption("Vantorel_Main"), 0u);
}

TEST(Lock, FailsClosedWhenPamCannotCheck) {
  // A configuration that names a missing module or nothing at all, and a password file that
  // goes away while locked: no password opens the lock.
  for (const std::string& service : {std::string("auth required pam_no_such_module.so\n"), std::string("")}) {
    Lock l;
    ASSERT_TRUE(l.x.ok());
    l.UsePam(service);
    l.Start();
    ASSERT_TRUE(l.Locked());
    l.Type("secret");
    l.Key("Return");
    EXPECT_TRUE(l.StaysLockedFor(std::chrono::milliseconds(2000))) << service;
    l.program.Kill(SIGTERM);
    EXPECT_TRUE(l.program.WaitForExit());
  }
  Lock l;
  ASSERT_TRUE(l.x.ok());
  l.Start();
  ASSERT_TRUE(l.Locked());
  std::filesystem::remove(l.pam / "passdb");
  l.Type("secret");
  l.Key("Return");
  EXPECT_TRUE(l.StaysLockedFor(std::chrono::milliseconds(2000)));
  l.program.Kill(SIGTERM);
  EXPECT_TRUE(l.program.WaitForExit());
}

TEST(Lock, AUserWithoutAnAccountEntryIsNotLocked) {
  Lock l;
  ASSERT_TRUE(l.x.ok());
  // The program folder and the registry file are readable to that user, so the lock is asked for.
  const std::string config = std::getenv("XDG_CONFIG_HOME");
  for (const std::string& path : {l.folder.path(), config, config + "/tessarin", config + "/tessarin/user.reg"})
    std::filesystem::permissions(path, std::filesystem::perms::all);
  Process p({"setpriv", "--reuid=54321", "--regid=54321", "--clear-groups", "env",
             "XDG_CONFIG_HOME=" + std::string(std::getenv("XDG_CONFIG_HOME")), l.folder / "tessarin", "/s"});
  ASSERT_TRUE(p.WaitForExit());
  EXPECT_NE(p.exitCode(), 0);
  EXPECT_EQ(FindWindowByCaption("Tessarin lock"), 0u);
}

TEST(Lock, ACrashOfTheDrawingLeavesTheScreenLocked) {
  Lock l;
  ASSERT_TRUE(l.x.ok());
  l.Start();
  ASSERT_TRUE(l.Locked());
  ASSERT_TRUE(l.SceneShown());
  ASSERT_TRUE(WaitFor([&] { return l.folder.TextureFileCount() == 13; }));
  const std::string drawing = DrawingPid(l.program);
  ASSERT_FALSE(drawing.empty());
  Shell("kill -KILL " + drawing);
  EXPECT_TRUE(WaitFor([&] { return l.folder.TextureFileCount() == 0; }));  // removed by the lock
  EXPECT_TRUE(l.StaysLockedFor(std::chrono::milliseconds(500)));
  l.Type("typed after the crash");
  l.Key("Return");
  EXPECT_TRUE(l.StaysLockedFor(std::chrono::milliseconds(1800)));
  EXPECT_EQ(l.KeysBehind(), "");
  l.Type("secret");
  l.Key("Return");
  EXPECT_TRUE(l.program.WaitForExit(std::chrono::seconds(8)));
  EXPECT_EQ(l.program.exitCode(), 0);
}

TEST(Lock, StaysAboveWindowsMappedLaterAndComesBackWhenUnmapped) {
  Lock l;
  ASSERT_TRUE(l.x.ok());
  l.Start();
  ASSERT_TRUE(l.Locked());
  Process popup;
  testsupport::TempDir dir;
  popup.Start({kBin + "/x_helper", "popup", "0xFF00FF"}, dir / "id");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  auto magentaShown = [&] {
    QImage shot = l.x.Screenshot();
    return !shot.isNull() && QColor(shot.pixel(100, 100)) == QColor(255, 0, 255);
  };
  EXPECT_FALSE(magentaShown());
  const uint32_t cover = FindWindowByCaption("Tessarin lock");
  ASSERT_NE(cover, 0u);
  Shell(kBin + "/x_helper unmap " + std::to_string(cover));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(Shell(kBin + "/x_helper viewable " + std::to_string(cover)), 0);
  EXPECT_FALSE(magentaShown());
  l.program.Kill(SIGTERM);
  EXPECT_TRUE(l.program.WaitForExit());
}

TEST(Lock, LostGrabsAreTakenBackAtOnce) {
  Lock l;
  ASSERT_TRUE(l.x.ok());
  // The XF86Ungrab key breaks every grab of the server.
  ASSERT_EQ(Shell("setxkbmap -option grab:break_actions 2>/dev/null"), 0);
  l.Start();
  ASSERT_TRUE(l.Locked());
  for (int i = 0; i < 3; ++i) {
    l.Key("XF86Ungrab");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(l.GrabHeldByLock()) << i;
    l.Type("abc");
  }
  EXPECT_EQ(l.KeysBehind(), "");
  l.program.Kill(SIGTERM);
  EXPECT_TRUE(l.program.WaitForExit());
}

TEST(Lock, AForeignWindowWithTheCaptionOrASecondStartDoesNotStopIt) {
  Lock l;
  ASSERT_TRUE(l.x.ok());
  Process impostor;
  testsupport::TempDir dir;
  impostor.Start({kBin + "/x_helper", "window", "Vantorel_Main", "100", "100"}, dir / "id");
  ASSERT_TRUE(WaitFor([&] { return FindWindowByCaption("Vantorel_Main") != 0; }));
  l.Start();
  Process second = l.folder.Start({"/s"}, l.Env());
  ASSERT_TRUE(WaitFor([&] { return l.GrabHeldByLock(); }));
  // Exactly one of the two starts locks (either may win); the other ends, and not with success.
  ASSERT_TRUE(WaitFor([&] { return !l.program.Running() || !second.Running(); }));
  Process& refused = l.program.Running() ? second : l.program;
  Process& locking = l.program.Running() ? l.program : second;
  EXPECT_NE(refused.exitCode(), 0);
  EXPECT_TRUE(l.StaysLockedFor(std::chrono::milliseconds(300)) || locking.Running());
  l.Type("secret");
  l.Key("Return");
  EXPECT_TRUE(locking.WaitForExit());
  EXPECT_EQ(locking.exitCode(), 0);
}

TEST(Lock, LetsSuspendGoOnOnceLocked) {
  Lock l;
  ASSERT_TRUE(l.x.ok());
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);  // inherited by the program; the lock closes its end once locked
  l.Start({"XSS_SLEEP_LOCK_FD=" + std::to_string(fds[1])});
  close(fds[1]);
  pollfd p{fds[0], POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 10000), 1);
  char c;
  EXPECT_EQ(read(fds[0], &c, 1), 0);  // closed, not written
  EXPECT_TRUE(l.GrabHeldByLock());
  close(fds[0]);
  l.program.Kill(SIGTERM);
  EXPECT_TRUE(l.program.WaitForExit());
}

TEST(Lock, HangupAndInterruptAreIgnoredAndTerminateEndsIt) {
  Lock l;
  ASSERT_TRUE(l.x.ok());
  l.Start();
  ASSERT_TRUE(l.Locked());
  ASSERT_TRUE(l.SceneShown());
  l.program.Kill(SIGHUP);
  l.program.Kill(SIGINT);
  EXPECT_TRUE(l.StaysLockedFor(std::chrono::milliseconds(800)));
  l.program.Kill(SIGTERM);
  ASSERT_TRUE(l.program.WaitForExit());
  EXPECT_EQ(l.program.exitCode(), 0);
  EXPECT_EQ(l.folder.TextureFileCount(), 0);
  EXPECT_FALSE(l.GrabHeldByLock());
}
