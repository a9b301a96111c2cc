// The password lock as an attacker and as everyday users meet it: a window manager, a
// client behind the lock that logs every key it gets, and the system's PAM reading files of
// the test's: the program runs in a mount namespace of its own where /etc/pam.d is a folder
// of the test (Debian's files, and a service "tessarin" with pam_matrix: the locking user's
// password is "secret"; the tests' own module, told by a file what to do: crash, hang, ask
// more, refuse the account, and last in the stack, noting the time of every password
// checked) and /etc/shadow gives root the password "secret" too.
// A test waits for what a user would see: a refused attempt is shown in red, and counted in
// the module's log; a lock that opens ends its process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <set>
#include <utility>
#include <vector>
#include <sstream>

#include "tests/integration/real_program.h"
#include "tests/support/debian_pam.h"

using namespace integration;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {
const std::string kPamMatrix = "/usr/lib/x86_64-linux-gnu/pam_wrapper/pam_matrix.so";
const std::string kTestModule = TESSARIN_BINARY_DIR "/test-modules/pam_tessarin_test.so";
// How long a test waits for its fixture's clients on a machine busy with other work (two
// fuzzers and a build beside the tests).
constexpr auto kBusyDeadline = std::chrono::seconds(60);

bool IsMagenta(QRgb p) {
  return QColor(p) == QColor(255, 0, 255);
}
bool IsRefusalRed(QRgb p) {
  return QColor(p) == QColor(255, 80, 80);
}

// Any pixel of the colour on the screenshot (every 8th pixel looked at).
bool Shows(const QImage& shot, bool (*colour)(QRgb)) {
  for (int y = 0; y < shot.height(); y += 8)
    for (int x = 0; x < shot.width(); x += 8)
      if (colour(shot.pixel(x, y))) return true;
  return false;
}

struct Lock {
  XServer x;
  ProgramFolder folder;
  testsupport::TempDir pam, logs;
  Process wm, behind, program;
  std::string keylog = logs / "keys";
  std::string checks = logs / "checks";
  std::string user = "root";

  explicit Lock(const std::string& screen = "1024x768x24") : x(screen) {
    testsupport::WriteDebianPamFiles(pam.path());
    SetShadowField(testsupport::kSecretHash);
    folder.SetPasswordFlag(1);
    SetPassword("secret");
    SetMode("normal");
    UsePam("auth requisite " + kTestModule + " mode=" + pam / "mode" + "\n" + MatrixAndLog() + "account required " +
           kTestModule + " mode=" + pam / "mode" + "\naccount required pam_permit.so\n");
    wm.Start({"openbox", "--sm-disable"});
    // The window manager first (it may take the focus as it starts): it has started once it
    // names itself on the root window.
    WaitFor([] { return Shell("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'") == 0; }, kBusyDeadline);
    behind.Start({kBin + "/x_helper", "keylog", keylog});
    // The client behind has the keyboard's focus before anything is locked: a key typed now
    // reaches it (else no test could see a key leak).
    // A window manager still starting may take the focus back once: it is asked for it again.
    behindHasFocus = WaitFor([&] {
      Shell("xdotool search --name '^keylog$' windowactivate 2>/dev/null; xdotool key z");
      return KeysBehind().find('z') != std::string::npos;
    }, kBusyDeadline);
    std::filesystem::remove(keylog);
  }
  bool behindHasFocus = false;
  void SetPassword(const std::string& password) {
    testsupport::WriteFile(pam / "passdb", user + ":" + password + ":tessarin\nother:otherpass:tessarin\n");
  }
  // What the tests' PAM module does at the next attempt.
  void SetMode(const std::string& word) { testsupport::WriteFile(pam / "mode", word); }
  void UsePam(const std::string& service) { testsupport::WriteFile(pam / "tessarin", service); }
  // The password file's check, then the line that notes every password checked.
  std::string MatrixAndLog() const {
    return "auth required " + kPamMatrix + " passdb=" + pam / "passdb" + "\nauth optional " + kTestModule + " log=" + checks + "\n";
  }
  // When each password was checked (milliseconds of the monotonic clock).
  std::vector<long long> Checks() const {
    std::vector<long long> times;
    std::istringstream lines(testsupport::ReadFile(checks));
    for (long long t; lines >> t;) times.push_back(t);
    return times;
  }
  // root's password field in the shadow file the program sees.
  void SetShadowField(const std::string& field) { testsupport::WriteFile(logs / "shadow", testsupport::ShadowLine(field)); }
  // The command, run in a mount namespace of its own with the test's /etc/pam.d and /etc/shadow.
  std::vector<std::string> WithTestsPam(const std::vector<std::string>& argv) const {
    return testsupport::WithPamFilesOf(pam.path(), logs / "shadow", argv);
  }
  // The program with that environment, as a screen saver, under the test's PAM.
  std::vector<std::string> Command(const std::vector<std::string>& env = {}, const std::vector<std::string>& args = {"/s"}) const {
    std::vector<std::string> argv = {"env"};
    argv.insert(argv.end(), env.begin(), env.end());
    argv.push_back(folder / "tessarin");
    argv.insert(argv.end(), args.begin(), args.end());
    return WithTestsPam(argv);
  }
  void Start(const std::vector<std::string>& env = {}) { program.Start(Command(env)); }
  bool GrabHeldByLock() const { return Shell(kBin + "/x_helper grab") == 1; }
  bool Locked() { return behindHasFocus && WaitFor([&] { return GrabHeldByLock(); }) && program.Running(); }
  // A window of the lock, searched in the Composite overlay window too, where the lock puts its cover.
  static uint32_t LockWindow(const std::string& caption) {
    return uint32_t(std::strtoul(Output(kBin + "/x_helper find '" + caption + "'").c_str(), nullptr, 10));
  }
  static bool Viewable(uint32_t window) { return window && Shell(kBin + "/x_helper viewable " + std::to_string(window)) == 0; }
  bool SceneShown(std::chrono::milliseconds deadline = kDeadline) {
    return WaitFor([&] { return Viewable(LockWindow("Vantorel_Main")); }, deadline);
  }
  void Type(const std::string& keys) { Shell("xdotool type --delay 30 '" + keys + "'"); }
  void Key(const std::string& key) { Shell("xdotool key " + key); }
  void Enter(const std::string& keys) {
    Type(keys);
    Key("Return");
  }
  std::string KeysBehind() const { return testsupport::ReadFile(keylog); }
  // The red of a refused attempt's line, looked for pixel by pixel (its letters are thin).
  bool RefusalShown() const {
    QImage shot = x.Screenshot();
    for (int y = 0; y < shot.height(); ++y)
      for (int xx = 0; xx < shot.width(); ++xx)
        if (IsRefusalRed(shot.pixel(xx, y))) return true;
    return false;
  }
  // The nth password has been checked, refused, and the lock holds. (An attempt begins only
  // after the wait of the one before, whose red has gone by then.)
  bool RefusedAfterChecks(size_t n) {
    return WaitFor([&] { return Checks().size() >= n && RefusalShown(); }) && program.Running() && GrabHeldByLock();
  }
  // An attempt refused before any password reached the password file's check.
  bool RefusedUnchecked() { return WaitFor([&] { return RefusalShown(); }) && program.Running() && GrabHeldByLock(); }
  bool Unlocks(seconds deadline = seconds(30)) { return program.WaitForExit(deadline) && program.exitCode() == 0; }
  bool CoverShown() const {
    QImage shot = x.Screenshot();
    return !shot.isNull() && !Shows(shot, IsMagenta);
  }
  void End() {
    program.Kill(SIGTERM);
    EXPECT_TRUE(program.WaitForExit());
  }
};

// The lock's children of this test's lock only: other lock tests may run at the same time.
std::string ChildPid(const Process& lock, const std::string& pattern) {
  return Output("pgrep -P " + std::to_string(lock.pid()) + " -f -- '" + pattern + "' | head -1");
}
std::string DrawingPid(const Process& lock) {
  return ChildPid(lock, "--draw-under-lock");
}

// A client that maps a magenta window above everything it can, and one that breaks grabs.
struct Intruder {
  Process popup;
  testsupport::TempDir dir;
  void MapWindow() { popup.Start({kBin + "/x_helper", "popup", "0xFF00FF", "1024", "768"}, dir / "id"); }
  // The XF86Ungrab key breaks every grab of the server (an XKB option, off by default); on
  // a key of its own, so that no modifier key reaches the lock before it.
  static bool EnableGrabBreakingKey() {
    return Shell("setxkbmap -option grab:break_actions && xmodmap -e 'keycode 106 = XF86Ungrab'") == 0;
  }
  // Keys typed at once after the break, 5 ms apart, for 50 ms.
  static void BreakGrabsAndType() { Shell("xdotool key --delay 5 XF86Ungrab a b c d e f g h i j"); }
};
}  // namespace

TEST(Lock, OnlyTheRightPasswordOfTheLockingUserEndsIt) {
  Lock l;
  ASSERT_TRUE(l.x.ok());
  l.Start();
  ASSERT_TRUE(l.Locked());
  ASSERT_TRUE(l.SceneShown());
  size_t checked = 0;
  for (const char* wrong : {"otherpass", "secre", "secret2"}) {
    l.Enter(wrong);
    EXPECT_TRUE(l.RefusedAfterChecks(++checked)) << wrong;
  }
  l.Enter("secret");
  EXPECT_TRUE(l.Unlocks());
  EXPECT_EQ(l.folder.TextureFileCount(), 0);
  EXPECT_EQ(l.KeysBehind(), "");  // nothing typed reached the client behind the lock
}

TEST(Lock, GuessesGoAtThePaceOfTheStackAndOfTheLock) {
  // Guesses typed ahead in one burst, then the right password: each is checked only after the
  // wait of the one before. With pam_faildelay asking 6 s (PAM makes it 3 to 9 s) that wait is
  // the stack's; without, the lock's own: a second, then 2 s after the fourth failure.
  const std::string faildelay = "/usr/lib/x86_64-linux-gnu/security/pam_faildelay.so";
  struct Case {
    const char* what;
    std::string delay;
    std::vector<long long> leastGapsMs;  // between one check and the next
  } cases[] = {
      {"the stack's delay", "auth optional " + faildelay + " delay=6000000\n", {2950, 2950}},
      {"the lock's own pace", "", {950, 950, 950, 1950}},
  };
  for (const Case& c : cases) {
    Lock l;
    ASSERT_TRUE(l.x.ok());
    l.UsePam(c.delay + l.MatrixAndLog() + "account required pam_permit.so\n");
    l.Start();
    ASSERT_TRUE(l.Locked()) << c.what;
    std::string burst;
    for (size_t i = 0; i < c.leastGapsMs.size(); ++i) burst += "wrong" + std::to_string(i) + "\n";
    Shell("xdotool type --delay 1 '" + burst + "secret\n'");
    EXPECT_TRUE(l.Unlocks(seconds(60))) << c.what;
    const std::vector<long long> checks = l.Checks();
    ASSERT_EQ(checks.size(), c.leastGapsMs.size() + 1) << c.what;
    for (size_t i = 0; i < c.leastGapsMs.size(); ++i)
      EXPECT_GE(checks[i + 1] - checks[i], c.leastGapsMs[i]) << c.what << ": after check " << i + 1;
  }
}

TEST(Lock, EnterPressedToWakeItIsNoPassword) {
  Lock l;
  ASSERT_TRUE(l.x.ok());
  l.Start();
  ASSERT_TRUE(l.Locked());
  ASSERT_TRUE(l.SceneShown());
  Shell("xdotool key --delay 100 Return Return Return Return Return Return Return Return Return Return");
  l.Enter("secret");
  EXPECT_TRUE(l.Unlocks());
  EXPECT_EQ(l.Checks().size(), 1u);  // only the password was checked: no empty ones before it
}

TEST(Lock, KeysOtherClientsMakeUpAreNotTyped) {
  Lock l;
  ASSERT_TRUE(l.x.ok());
  l.Start();
  ASSERT_TRUE(l.Locked());
  ASSERT_TRUE(l.SceneShown());
  // The right password and Return sent as events, to the lock's cover and to the root window.
  const uint32_t cover = Lock::LockWindow("Tessarin lock");
  ASSERT_NE(cover, 0u);
  ASSERT_EQ(Shell(kBin + "/x_helper send-keys " + std::to_string(cover) + " secret"), 0);
  // A real attempt after them is the first one checked, and the lock holds.
  l.Enter("wrong");
  EXPECT_TRUE(l.RefusedAfterChecks(1));
  EXPECT_EQ(l.Checks().size(), 1u);
  l.Enter("secret");
  EXPECT_TRUE(l.Unlocks());
}

TEST(Lock, AnIdleLockSleeps) {
  // Locked, the prompt hidden, nothing happening: the locking process waits for events and
  // wakes for no timer (it is counted by the kernel's count of its voluntary sleeps).
  Lock l;
  ASSERT_TRUE(l.x.ok());
  l.Start();
  ASSERT_TRUE(l.Locked());
  ASSERT_TRUE(l.SceneShown());
  auto wakeups = [&] {
    const std::string status = testsupport::ReadFile("/proc/" + std::to_string(l.program.pid()) + "/status");
    const size_t at = status.find("voluntary_ctxt_switches:");
    return at == std::string::npos ? -1L : std::atol(status.c_str() + at + 24);
  };
  std::this_thread::sleep_for(seconds(1));  // the scene's first frames, the cover settled
  const long before = wakeups();
  ASSERT_GE(before, 0);
  std::this_thread::sleep_for(seconds(10));
  EXPECT_LT(wakeups() - before, 20) << "woke more than twice a second";
  l.End();
}

TEST(Lock, AStackThatCanNeverSayYesIsRefusedBeforeLocking) {
  const std::string installed = testsupport::ReadFile(TESSARIN_SOURCE_DIR "/packaging/tessarin.pam");
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;  // over Debian's (an empty text: no such file)
    std::string shadowField;
    const char* said;  // what the refusal says; nothing: it locks
  } cases[] = {
      {"no service, and other denies all", {{"tessarin", ""}, {"other", "auth required pam_deny.so\naccount required pam_deny.so\n"}},
       testsupport::kSecretHash, "can never succeed"},
      {"a module that does not exist", {{"tessarin", "auth required pam_no_such_module.so\naccount required pam_permit.so\n"}},
       testsupport::kSecretHash, "can never succeed"},
      {"the installed file, and a locked password", {{"tessarin", installed}}, "!" + testsupport::kSecretHash,
       "root's password is locked"},
      {"a stack that can say yes", {{"tessarin", "auth required pam_unix.so\naccount required pam_unix.so\n"}},
       testsupport::kSecretHash, nullptr},
  };
  for (const Case& c : cases) {
    Lock l;
    ASSERT_TRUE(l.x.ok());
    for (const auto& [name, text] : c.files) {
      std::filesystem::remove(l.pam / name);
      if (!text.empty()) testsupport::WriteFile(l.pam / name, text);
    }
    l.SetShadowField(c.shadowField);
    testsupport::TempDir out;
    l.program.Start(l.WithTestsPam({"sh", "-c", "exec \"$0\" /s 2>" + out / "err", l.folder / "tessarin"}));
    if (c.said == nullptr) {
      ASSERT_TRUE(l.Locked()) << c.what;
      l.Enter("secret");
      EXPECT_TRUE(l.Unlocks()) << c.what;
      continue;
    }
    ASSERT_TRUE(l.program.WaitForExit()) << c.what;
    EXPECT_EQ(l.program.exitCode(), 1) << c.what;
    const std::string said = testsupport::ReadFile(out / "err");
    EXPECT_NE(said.find("not locking the screen: PAM cannot check passwords"), std::string::npos) << c.what << ": " << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << c.what << ": " << said;
    EXPECT_EQ(Lock::LockWindow("Tessarin lock"), 0u) << c.what;  // nothing was shown
    EXPECT_FALSE(l.GrabHeldByLock()) << c.what;
  }
}

TEST(Lock, TheCheckBeforeLockingCanBeAskedFromATerminal) {
  Lock l;
  l.UsePam(testsupport::ReadFile(TESSARIN_SOURCE_DIR "/packaging/tessarin.pam"));
  testsupport::TempDir out;
  auto ask = [&] {
    Process p(l.WithTestsPam({"sh", "-c", "exec \"$0\" --check >" + out / "said" + " 3>&-", kBin + "/tessarin-auth"}));
    EXPECT_TRUE(p.WaitForExit());
    return p.exitCode();
  };
  EXPECT_EQ(ask(), 0);
  EXPECT_NE(testsupport::ReadFile(out / "said").find("The lock can start for root"), std::string::npos);
  l.SetShadowField("!" + testsupport::kSecretHash);
  EXPECT_EQ(ask(), 1);
  EXPECT_NE(testsupport::ReadFile(out / "said").find("root's password is locked"), std::string::npos);
}

TEST(Lock, TheServiceFileThePackageInstallsLocksAndUnlocks) {
  // As the package installs it, beside Debian's own files, and the file of older installs
  // (auth lines only: the account rules then come from "other").
  for (const std::string& service : {testsupport::ReadFile(TESSARIN_SOURCE_DIR "/packaging/tessarin.pam"),
                                    std::string("@include common-auth\n")}) {
    Lock l;
    ASSERT_TRUE(l.x.ok());
    l.UsePam(service);
    l.Start();
    ASSERT_TRUE(l.Locked()) << service;
    l.Enter("wrong");
    EXPECT_TRUE(l.RefusedUnchecked()) << service;
    l.Enter("secret");
    EXPECT_TRUE(l.Unlocks(seconds(20))) << service;
  }
}

TEST(Lock, EachEnterEndsOneAttemptHoweverFastTheKeysCome) {
  Lock l;
  ASSERT_TRUE(l.x.ok());
  l.Start();
  ASSERT_TRUE(l.Locked());
  // A wrong password and the right one, each with its Enter, typed in one burst: the wrong
  // one is one attempt, the right one the next (after the wait of a failure).
  Shell("xdotool type --delay 1 'wrong\nsecret\n'");
  EXPECT_TRUE(l.Unlocks(seconds(10)));

  // Longer than the lock keeps: refused with a message, never cut to its first part (which
  // here is the password).
  Lock tooLong;
  ASSERT_TRUE(tooLong.x.ok());
  const std::string longest(511, 's');
  tooLong.SetPassword(longest);
  tooLong.Start();
  ASSERT_TRUE(tooLong.Locked());
  Shell("xdotool type --delay 0 '" + longest + "sssss'");
  tooLong.Key("Return");
  Shell("xdotool type --delay 0 '" + longest + "'");
  tooLong.Key("Return");
  EXPECT_TRUE(tooLong.Unlocks());
  EXPECT_EQ(tooLong.Checks().size(), 1u);  // the line too long was never checked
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
  EXPECT_EQ(Lock::LockWindow("Tessarin lock"), 0u);
  EXPECT_EQ(Lock::LockWindow("Vantorel_Main"), 0u);
}

TEST(Lock, FailsClosedWhenPamCannotCheck) {
  // Stacks that fail only when asked (a password file that does not exist, a module that says
  // its information is unavailable), and a password file that goes away while locked: no
  // password opens the lock.
  for (const std::string& service : {"auth required " + kPamMatrix + " passdb=/no/such/file\naccount required pam_permit.so\n",
                                     "auth required " + kTestModule + " return=9\naccount required pam_permit.so\n"}) {
    Lock l;
    ASSERT_TRUE(l.x.ok());
    l.UsePam(service);
    l.Start();
    ASSERT_TRUE(l.Locked());
    l.Enter("secret");
    EXPECT_TRUE(l.RefusedUnchecked()) << service;
    l.End();
  }
  Lock l;
  ASSERT_TRUE(l.x.ok());
  l.Start();
  ASSERT_TRUE(l.Locked());
  std::filesystem::remove(l.pam / "passdb");
  l.Enter("secret");
  EXPECT_TRUE(l.RefusedAfterChecks(1));
  l.End();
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
  EXPECT_EQ(Lock::LockWindow("Tessarin lock"), 0u);
}

TEST(Lock, TheSceneIsDrawnAgainAfterACrashAFewTimesAMinute) {
  Lock l;
  ASSERT_TRUE(l.x.ok());
  l.Start();
  ASSERT_TRUE(l.Locked());
  ASSERT_TRUE(l.SceneShown());
  // Three crashes: each time the scene comes back in a new drawing process.
  std::set<std::string> drawings;
  for (int crash = 0; crash < 3; ++crash) {
    const std::string drawing = DrawingPid(l.program);
    ASSERT_FALSE(drawing.empty()) << crash;
    drawings.insert(drawing);
    Shell("kill -KILL " + drawing);
    ASSERT_TRUE(WaitFor([&] {
      const std::string next = DrawingPid(l.program);
      return !next.empty() && !drawings.count(next);
    })) << crash;
    EXPECT_TRUE(l.SceneShown()) << crash;
    EXPECT_TRUE(l.program.Running() && l.GrabHeldByLock()) << crash;
  }
  // A fourth within the minute: no more starts; black, locked, and the files are gone.
  Shell("kill -KILL " + DrawingPid(l.program));
  EXPECT_TRUE(WaitFor([&] { return l.folder.TextureFileCount() == 0; }));  // the budget is spent as the files go
  EXPECT_EQ(DrawingPid(l.program), "");
  l.Enter("typed after the crash");
  EXPECT_TRUE(l.RefusedAfterChecks(1));
  EXPECT_EQ(l.KeysBehind(), "");
  l.Enter("secret");
  EXPECT_TRUE(l.Unlocks());
}

TEST(Lock, NoOtherClientCanMoveHideDestroyOrComeAboveTheCover) {
  // With the Composite extension the cover lives in the overlay window; without it, at the
  // top of the stack, raised again whenever something comes above.
  for (const std::string server : {"1024x768x24", "1024x768x24 -extension Composite"}) {
    Lock l(server);
    ASSERT_TRUE(l.x.ok());
    Intruder magenta;
    magenta.MapWindow();  // behind the lock from the start: what must never be seen
    ASSERT_TRUE(WaitFor([&] { return Shows(l.x.Screenshot(), IsMagenta); })) << server;
    l.Start();
    ASSERT_TRUE(l.Locked()) << server;
    ASSERT_TRUE(l.SceneShown()) << server;
    EXPECT_TRUE(l.CoverShown()) << server;
    auto cover = [] { return std::to_string(Lock::LockWindow("Tessarin lock")); };
    ASSERT_NE(cover(), "0");
    Process host;
    testsupport::TempDir dir;
    host.Start({kBin + "/x_helper", "window", "foreign", "100", "100"}, dir / "host");
    ASSERT_TRUE(WaitFor([&] { return !Output("cat " + dir / "host").empty(); }));
    const std::string foreign = Output("cat " + dir / "host");
    // Every change another client can make to the cover is undone at once.
    const std::vector<std::string> attacks = {
        "move " + cover() + " 300 200 200 100", "unmap " + cover(), "reparent " + cover() + " " + foreign,
        "destroy " + cover()};
    for (const std::string& attack : attacks) {
      Shell(kBin + "/x_helper " + attack);
      if (attack.rfind("reparent", 0) == 0) Shell(kBin + "/x_helper unmap " + foreign);
      // Put back (a new cover for one destroyed): the cover is seen again, above everything.
      EXPECT_TRUE(WaitFor([&] { return l.CoverShown() && Lock::Viewable(Lock::LockWindow("Tessarin lock")); }))
          << server << ": " << attack;
    }
    EXPECT_TRUE(l.SceneShown()) << server;  // drawn again in the cover made anew
    Intruder later;
    later.MapWindow();
    ASSERT_TRUE(WaitFor([&] { return !testsupport::ReadFile(later.dir / "id").empty(); }));
    EXPECT_TRUE(WaitFor([&] { return l.CoverShown(); })) << server;
    if (server.find("Composite") == std::string::npos) {
      // A window raised every millisecond never shows through the overlay.
      Process storm;
      storm.Start({kBin + "/x_helper", "raise-storm", "0xFF00FF"}, dir / "storm");
      ASSERT_TRUE(WaitFor([&] { return !Output("cat " + dir / "storm").empty(); }));  // mapped, raising
      for (int i = 0; i < 15; ++i) EXPECT_TRUE(l.CoverShown()) << i;
    }
    EXPECT_EQ(l.KeysBehind(), "");
    l.End();
  }
}

TEST(Lock, ASecondScreenIsCoveredToo) {
  Lock l("1024x768x24 -screen 1 800x600x24");
  ASSERT_TRUE(l.x.ok());
  const std::string second = l.x.display() + ".1";
  Process popup;
  testsupport::TempDir dir;
  popup.Start({"env", "DISPLAY=" + second, kBin + "/x_helper", "popup", "0xFF00FF", "800", "600"}, dir / "id");
  auto secondShot = [&] {
    Shell("import -display " + second + " -window root " + dir / "second.png" + " 2>/dev/null");
    return QImage(QString::fromStdString(dir / "second.png"));
  };
  ASSERT_TRUE(WaitFor([&] {
    QImage shot = secondShot();
    return !shot.isNull() && Shows(shot, IsMagenta);
  }));
  l.Start();
  ASSERT_TRUE(l.Locked());
  EXPECT_TRUE(WaitFor([&] {
    QImage shot = secondShot();
    return !shot.isNull() && !Shows(shot, IsMagenta);
  }));
  l.End();
}

TEST(Lock, LostGrabsAreTakenBackOnTheEventThatSaysSo) {
  Lock l;
  ASSERT_TRUE(l.x.ok());
  // Keys typed right after the grabs are broken must not reach the window behind.
  ASSERT_TRUE(Intruder::EnableGrabBreakingKey());
  l.Start();
  ASSERT_TRUE(l.Locked());
  ASSERT_TRUE(l.SceneShown());
  for (int i = 0; i < 3; ++i) {
    Intruder::BreakGrabsAndType();
    EXPECT_TRUE(WaitFor([&] { return l.GrabHeldByLock(); })) << i;
  }
  EXPECT_EQ(l.KeysBehind(), "");
  l.End();
}

TEST(Lock, WindowsOfOtherClientsOrASecondStartDoNotStopIt) {
  Lock l;
  ASSERT_TRUE(l.x.ok());
  // Windows with the display's caption, claiming to belong to the next processes to start.
  Process impostor, forger;
  testsupport::TempDir dir;
  impostor.Start({kBin + "/x_helper", "window", "Vantorel_Main", "100", "100"}, dir / "id");
  forger.Start({kBin + "/x_helper", "forge", "3000", "Vantorel_Main"}, dir / "forged");
  ASSERT_TRUE(WaitFor([&] { return Output("cat " + dir / "forged") == "made"; }));
  l.Start();
  Process second(l.Command());
  ASSERT_TRUE(WaitFor([&] { return l.GrabHeldByLock(); }));
  // Exactly one of the two starts locks (either may win); the other ends, and not with success.
  ASSERT_TRUE(WaitFor([&] { return !l.program.Running() || !second.Running(); }));
  Process& refused = l.program.Running() ? second : l.program;
  Process& locking = l.program.Running() ? l.program : second;
  EXPECT_NE(refused.exitCode(), 0);
  EXPECT_TRUE(locking.Running() && l.GrabHeldByLock());
  l.Enter("secret");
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
  l.End();
}

TEST(Lock, OnlyTerminateEndsIt) {
  Lock l;
  ASSERT_TRUE(l.x.ok());
  l.Start();
  ASSERT_TRUE(l.Locked());
  ASSERT_TRUE(l.SceneShown());
  for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGRTMIN + 1})
    l.program.Kill(signal);
  // An attempt after them is checked and refused: the signals came first, and changed nothing.
  l.Enter("wrong");
  EXPECT_TRUE(l.RefusedAfterChecks(1));
  l.program.Kill(SIGTERM);
  ASSERT_TRUE(l.program.WaitForExit());
  EXPECT_EQ(l.program.exitCode(), 0);
  EXPECT_EQ(l.folder.TextureFileCount(), 0);
  EXPECT_FALSE(l.GrabHeldByLock());
}

TEST(Lock, PasswordsOutsideAsciiUnlockAsTheKeyboardTypesThem) {
  struct Case {
    const char* what;
    const char* password;  // UTF-8, as set with passwd in a UTF-8 locale
    const char* keyboard;  // setxkbmap arguments
    std::function<void(Lock&)> type;
  } cases[] = {
      // Keyboards that have the letters (a letter the layout lacks, xdotool maps for a
      // moment only, and a client may read the key after the map is back).
      {"Latin-1", "pässa", "-layout de", [](Lock& l) { l.Type("pässa"); }},
      {"Cyrillic", "пароль", "-layout ru", [](Lock& l) { l.Type("пароль"); }},
      {"dead key", "café", "-layout us -variant intl", [](Lock& l) { l.Type("caf"), l.Key("dead_acute e"); }},
      {"Compose", "bär", "-layout us -option compose:ralt", [](Lock& l) { l.Key("b Multi_key quotedbl a r"); }},
      {"layout switched while locked", "aпр", "-layout us,ru",
       [](Lock& l) {
         l.Key("a");
         Shell(kBin + "/x_helper lock-group 1");  // as the layout-switching key does
         Shell(kBin + "/x_helper press 42 43");   // the keys marked g and h: п and р in the second layout
       }},
  };
  for (const Case& c : cases) {
    Lock l;
    ASSERT_TRUE(l.x.ok());
    ASSERT_EQ(Shell(std::string("setxkbmap -option '' ") + c.keyboard), 0) << c.what;
    l.SetPassword(c.password);
    l.Start({"LANG=C.UTF-8"});
    ASSERT_TRUE(l.Locked()) << c.what;
    c.type(l);
    l.Key("Return");
    EXPECT_TRUE(l.Unlocks()) << c.what;
    if (l.program.Running()) l.End();
  }
}

TEST(Lock, DeadKeysAndComposeWorkInEveryLocale) {
  // The user's locale unset, the C locales, and a UTF-8 locale made for the test (as
  // locale-gen makes one; LOCPATH finds it): é typed with a dead key (us intl: ' then e) and
  // ä with Compose. (setxkbmap takes effect once the fixture has typed its first key.)
  testsupport::TempDir locales;
  const bool generated =
      Shell("localedef -i en_US -f UTF-8 " + locales / "en_US.UTF-8" + " > /dev/null 2>&1") == 0;
  struct Locale {
    const char* what;
    std::vector<std::string> env;
  } cases[] = {{"unset", {}}, {"C", {"LANG=C"}}, {"POSIX", {"LC_ALL=POSIX"}}, {"C.UTF-8", {"LANG=C.UTF-8"}},
               {"en_US.UTF-8", {"LOCPATH=" + locales.path(), "LANG=en_US.UTF-8"}}};
  for (const Locale& locale : cases) {
    if (!generated && std::string(locale.what) == "en_US.UTF-8") {
      ADD_FAILURE() << "localedef could not make en_US.UTF-8";
      continue;
    }
    for (const char* keyboard : {"-layout us -variant intl", "-layout us -option compose:ralt"}) {
      const bool dead = std::string(keyboard).find("intl") != std::string::npos;
      Lock l;
      ASSERT_TRUE(l.x.ok());
      ASSERT_EQ(Shell(std::string("setxkbmap -option '' ") + keyboard), 0);
      l.SetPassword(dead ? "café" : "bär");
      std::vector<std::string> env = {"-u", "LANG", "-u", "LANGUAGE", "-u", "LC_ALL", "-u", "LC_CTYPE"};
      env.insert(env.end(), locale.env.begin(), locale.env.end());
      l.program.Start(l.Command(env));
      ASSERT_TRUE(l.Locked()) << locale.what;
      if (dead) {  // the apostrophe key, a dead acute in this layout, then e
        l.Key("c a f");
        Shell(kBin + "/x_helper press 48 26");
        l.Key("Return");
      } else {
        l.Key("b Multi_key quotedbl a r Return");
      }
      EXPECT_TRUE(l.Unlocks()) << locale.what << ": " << keyboard;
      if (l.program.Running()) l.End();
    }
  }
}

TEST(Lock, AFaultyPamModuleNeverOpensItNorLetsItsHoldGo) {
  Lock l;
  ASSERT_TRUE(l.x.ok());
  ASSERT_TRUE(Intruder::EnableGrabBreakingKey());
  l.Start();
  ASSERT_TRUE(l.Locked());
  // A module that crashes: a failed attempt, the lock stays.
  l.SetMode("crash");
  l.Enter("secret");
  EXPECT_TRUE(l.RefusedUnchecked());
  // A module that hangs: meanwhile another client maps a window and breaks the grabs; the
  // cover stays above, the grabs come back, no key reaches the window behind.
  l.SetMode("hang");
  l.Enter("secret");
  std::string hanging;  // the attempt under way
  ASSERT_TRUE(WaitFor([&] { return !(hanging = ChildPid(l.program, "tessarin-auth")).empty(); }));
  Intruder intruder;
  intruder.MapWindow();
  Intruder::BreakGrabsAndType();
  EXPECT_TRUE(WaitFor([&] { return l.GrabHeldByLock(); }));
  EXPECT_TRUE(l.CoverShown());
  l.SetMode("normal");
  l.Key("Escape");  // gives up the attempt that hangs
  ASSERT_TRUE(WaitFor([&] { return kill(pid_t(std::stol(hanging)), 0) != 0; }));
  l.Enter("secret");
  EXPECT_TRUE(l.Unlocks());
  EXPECT_EQ(l.KeysBehind(), "");

  // A module that answers after 5 s: the lock holds meanwhile, then opens.
  Lock slow;
  ASSERT_TRUE(slow.x.ok());
  ASSERT_TRUE(Intruder::EnableGrabBreakingKey());
  slow.SetMode("slow");
  slow.Start();
  ASSERT_TRUE(slow.Locked());
  slow.Enter("secret");
  ASSERT_TRUE(WaitFor([&] { return !ChildPid(slow.program, "tessarin-auth").empty(); }));  // the attempt is under way
  Intruder other;
  other.MapWindow();
  Intruder::BreakGrabsAndType();
  EXPECT_TRUE(WaitFor([&] { return slow.GrabHeldByLock(); }));
  EXPECT_TRUE(slow.CoverShown());
  EXPECT_TRUE(slow.Unlocks(seconds(12)));
  EXPECT_EQ(slow.KeysBehind(), "");
}

TEST(Lock, EveryQuestionOfThePamStackIsAsked) {
  // An info message, a one-time code (shown as typed), then the password.
  Lock l;
  ASSERT_TRUE(l.x.ok());
  l.SetMode("questions");
  l.Start();
  ASSERT_TRUE(l.Locked());
  l.Enter("1234");  // a wrong code: refused before the password is asked
  EXPECT_TRUE(l.RefusedUnchecked());
  l.Enter("4711");
  l.Enter("secret");
  EXPECT_TRUE(l.Unlocks());
}

TEST(Lock, TheAccountRulesAreAskedAfterTheRightPassword) {
  Lock expired;
  ASSERT_TRUE(expired.x.ok());
  expired.SetMode("expired");
  expired.Start();
  ASSERT_TRUE(expired.Locked());
  expired.Enter("secret");
  EXPECT_TRUE(expired.RefusedAfterChecks(1));  // the right password, but an expired account stays locked
  expired.End();

  Lock change;
  ASSERT_TRUE(change.x.ok());
  change.SetMode("newtok");
  change.Start();
  ASSERT_TRUE(change.Locked());
  change.Enter("secret");
  EXPECT_TRUE(change.Unlocks());  // a password that must be changed: unlocked, and said so
}

TEST(Lock, TheLockingProcessMapsOnlyLibcAndXlib) {
  // Debian's PAM files with the service file the package installs: the lock runs as it would for users.
  Lock l;
  ASSERT_TRUE(l.x.ok());
  l.UsePam(testsupport::ReadFile(TESSARIN_SOURCE_DIR "/packaging/tessarin.pam"));
  l.Start();
  Process& program = l.program;
  ASSERT_TRUE(l.Locked());
  ASSERT_TRUE(WaitFor([&] { return Lock::Viewable(Lock::LockWindow("Vantorel_Main")); }));  // wholly started
  const std::string maps = testsupport::ReadFile("/proc/" + std::to_string(program.pid()) + "/maps");
  const std::string status = testsupport::ReadFile("/proc/" + std::to_string(program.pid()) + "/status");
  program.Kill(SIGTERM);
  EXPECT_TRUE(program.WaitForExit());
  // Xlib's own dependencies, the extensions the lock uses, and the cursor library Xlib
  // loads to make a cursor.
  const std::set<std::string> allowed = {"ld-linux-x86-64.so.2", "libc.so.6", "libm.so.6", "libX11.so.6", "libxcb.so.1",
                                         "libXau.so.6", "libXdmcp.so.6", "libbsd.so.0", "libmd.so.0", "libXext.so.6",
                                         "libXrandr.so.2", "libXrender.so.1", "libXcomposite.so.1", "libXcursor.so.1",
                                         "libXfixes.so.3", "libXinerama.so.1"};
  // Each mapped shared object by its name and major version (libX11.so.6.4.0 is libX11.so.6).
  auto soname = [](const std::string& file) {
    const size_t so = file.find(".so");
    const size_t major = file.find('.', so + 4);
    return file.substr(0, major == std::string::npos ? std::string::npos : major);
  };
  std::istringstream lines(maps);
  int libraries = 0;
  for (std::string line; std::getline(lines, line);) {
    const size_t slash = line.rfind('/');
    if (slash == std::string::npos || line.find(".so", slash) == std::string::npos) continue;
    ++libraries;
    EXPECT_TRUE(allowed.count(soname(line.substr(slash + 1)))) << line;
  }
  EXPECT_GT(libraries, 0);
  // The typed text's storage is locked in memory.
  const size_t locked = status.find("VmLck:");
  ASSERT_NE(locked, std::string::npos);
  EXPECT_GT(std::atoi(status.c_str() + locked + 6), 0) << status.substr(locked, 30);
}

TEST(Lock, AFolderAnotherUserMadeCannotKeepItFromStarting) {
  Lock l;
  ASSERT_TRUE(l.x.ok());
  // The victim is "nobody", locking with XDG_RUNTIME_DIR unset; root, as another user, has
  // made the folder the temporary folder would give and holds lock files in it.
  const std::string victimFolder = "/tmp/tessarin-65534";
  std::filesystem::remove_all(victimFolder);
  std::filesystem::create_directory(victimFolder);
  std::filesystem::permissions(victimFolder, std::filesystem::perms(0777));
  std::vector<int> held;
  for (const char* name : {"tessarin.lock", "tessarin-lock.lock"}) {
    const int fd = open((victimFolder + "/" + name).c_str(), O_RDWR | O_CREAT, 0666);
    ASSERT_GE(fd, 0);
    fchmod(fd, 0666);  // open to the victim, and held
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    held.push_back(fd);
  }
  testsupport::TempDir home;
  ASSERT_EQ(chown(home.path().c_str(), 65534, 65534), 0);
  const std::string config = std::getenv("XDG_CONFIG_HOME");
  for (const std::string& path : {l.folder.path(), config, config + "/tessarin", config + "/tessarin/user.reg", l.pam.path(),
                                  l.pam / "passdb", l.pam / "tessarin", l.pam / "mode"})
    std::filesystem::permissions(path, std::filesystem::perms(0755));
  testsupport::WriteFile(l.pam / "passdb", "nobody:secret:tessarin\n");
  std::vector<std::string> argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "env", "-u", "XDG_RUNTIME_DIR",
                                   "HOME=" + home.path(), "XDG_CONFIG_HOME=" + config};
  argv.push_back(l.folder / "tessarin");
  argv.push_back("/s");
  l.program.Start(l.WithTestsPam(argv));
  ASSERT_TRUE(l.Locked());
  l.Enter("secret");
  EXPECT_TRUE(l.Unlocks());
  for (int fd : held) close(fd);
  std::filesystem::remove_all(victimFolder);
}

TEST(Lock, NothingOnTheDisplayOrInTheSettingsDelaysTheCover) {
  Lock l;
  ASSERT_TRUE(l.x.ok());
  // 30 000 windows of another client, and a settings file of 300 MB.
  Process forger;
  testsupport::TempDir dir;
  forger.Start({kBin + "/x_helper", "forge", "30000", "window"}, dir / "forged");
  ASSERT_TRUE(WaitFor([&] { return Output("cat " + dir / "forged") == "made"; }, seconds(60)));
  {
    std::ofstream big(l.folder / "Tessarin.ini", std::ios::binary);
    big << "[Section]\r\n";
    const std::string line(1023, 'x');
    for (int i = 0; i < 300 * 1024; ++i) big << line << '\n';
  }
  const auto start = std::chrono::steady_clock::now();
  l.Start();
  ASSERT_TRUE(l.Locked());
  // The grabs and the cover come first (the search of the windows took 4 to 8 s here), and
  // the prompt answers at once: the lock reads nothing of the settings.
  EXPECT_LT(std::chrono::steady_clock::now() - start, seconds(3));
  l.Enter("secret");
  EXPECT_TRUE(l.Unlocks(seconds(10)));
}

TEST(Lock, ThePromptIsOnTheMonitorUnderThePointerSizedForItsDensity) {
  // Two monitors side by side; the box is found by its frame: long runs of bright green
  // (the names of the scene are green too, but short).
  auto promptBox = [](const QImage& shot) {
    QRect box;
    for (int y = 0; y < shot.height(); ++y) {
      int run = 0;
      for (int x = 0; x < shot.width(); ++x) {
        run = QColor(shot.pixel(x, y)) == QColor(0, 255, 0) ? run + 1 : 0;
        if (run >= 80) box |= QRect(x - run + 1, y, run, 1);
      }
    }
    return box;
  };
  int heights[2] = {0, 0};
  for (int dpi : {96, 192}) {
    Lock l("2048x768x24");
    ASSERT_TRUE(l.x.ok());
    ASSERT_EQ(Shell("xrandr --setmonitor A 1024/271x768/203+0+0 screen && xrandr --setmonitor B 1024/271x768/203+1024+0 none"), 0);
    ASSERT_EQ(Shell("echo 'Xft.dpi: " + std::to_string(dpi) + "' | xrdb -merge"), 0);
    Shell("xdotool mousemove 1500 400");
    l.Start();
    ASSERT_TRUE(l.Locked());
    Shell("xdotool type --delay 1 '" + std::string(300, 'x') + "'");  // a long field: the box still fits its monitor
    QRect box, before;
    ASSERT_TRUE(WaitFor([&] {  // the box drawn, and no longer growing with the field
      before = std::exchange(box, promptBox(l.x.Screenshot()));
      return !box.isEmpty() && box == before;
    }));
    EXPECT_GE(box.left(), 1024) << dpi;
    EXPECT_LE(box.right(), 2047) << dpi;
    EXPECT_LT(box.width(), 1024) << dpi;
    heights[dpi == 192] = box.height();
    l.End();
  }
  EXPECT_GT(heights[1], heights[0] * 17 / 10);  // twice the density: about twice as high
}

TEST(Lock, ThePromptIsWholeOnTheXineramaHeadUnderThePointer) {
  // Three heads without RandR monitors: the prompt on the last, not across a seam.
  Lock l("xinerama:3");
  ASSERT_TRUE(l.x.ok());
  Shell("xdotool mousemove 1500 240");
  l.Start();
  ASSERT_TRUE(l.Locked());
  l.Type("x");
  QRect box;
  ASSERT_TRUE(WaitFor([&] {
    box = QRect();
    const QImage shot = l.x.Screenshot();
    for (int y = 0; y < shot.height(); ++y) {
      int run = 0;
      for (int x = 0; x < shot.width(); ++x) {
        run = QColor(shot.pixel(x, y)) == QColor(0, 255, 0) ? run + 1 : 0;
        if (run >= 80) box |= QRect(x - run + 1, y, run, 1);
      }
    }
    return !box.isEmpty();
  }));
  EXPECT_GE(box.left(), 1280);
  EXPECT_LE(box.right(), 1919);
  l.End();
}

TEST(Lock, ThePromptIsReadableOnAScreenOfFewColours) {
  // An 8-bit PseudoColor screen: the prompt's colours are allocated in its colormap, so its
  // green frame and letters show (the scene cannot be shown there: the cover stays black).
  Lock l("1024x768x8");
  ASSERT_TRUE(l.x.ok());
  l.Start();
  ASSERT_TRUE(l.Locked());
  l.Type("x");
  EXPECT_TRUE(WaitFor([&] {
    const QImage shot = l.x.Screenshot();
    int green = 0;
    for (int y = 0; y < shot.height(); y += 2)
      for (int x = 0; x < shot.width(); x += 2) green += QColor(shot.pixel(x, y)) == QColor(0, 255, 0);
    return green > 200;
  }));
  l.Key("Escape");  // clears the x
  l.Enter("secret");
  EXPECT_TRUE(l.Unlocks());
}

TEST(Lock, LocksWhileTheSettingsDialogIsOpen) {
  Lock l;
  ASSERT_TRUE(l.x.ok());
  Process dialog = l.folder.Start({"/c"});
  ASSERT_TRUE(WaitFor([&] { return WindowShown("Tessarinの設定"); }));
  l.Start();
  ASSERT_TRUE(l.Locked());
  EXPECT_TRUE(dialog.Running());  // under the cover
  l.Enter("secret");
  EXPECT_TRUE(l.Unlocks());
  EXPECT_TRUE(dialog.Running());
}

TEST(Lock, RefusesInAWaylandSession) {
  Lock l;
  ASSERT_TRUE(l.x.ok());
  testsupport::TempDir dir;
  Process p;
  p.Start(l.WithTestsPam({"env", "WAYLAND_DISPLAY=wayland-0", "sh", "-c", "exec \"$0\" /s 2>" + dir / "err", l.folder / "tessarin"}));
  ASSERT_TRUE(p.WaitForExit());
  EXPECT_NE(p.exitCode(), 0);
  EXPECT_FALSE(l.GrabHeldByLock());
  EXPECT_NE(testsupport::ReadFile(dir / "err").find("Wayland"), std::string::npos);
}

TEST(Lock, TextureFilesReplaceLinksInsteadOfWritingThroughThem) {
  Lock l;
  ASSERT_TRUE(l.x.ok());
  testsupport::TempDir elsewhere;
  testsupport::WriteFile(elsewhere / "victim", "precious");
  std::filesystem::create_symlink(elsewhere / "victim", l.folder / "Vantorel03.bmp");
  l.Start();
  ASSERT_TRUE(l.Locked());
  ASSERT_TRUE(WaitFor([&] { return l.folder.TextureFileCount() == 13; }));
  EXPECT_FALSE(std::filesystem::is_symlink(l.folder / "Vantorel03.bmp"));
  EXPECT_EQ(testsupport::ReadFile(elsewhere / "victim"), "precious");
  l.Enter("secret");
  EXPECT_TRUE(l.Unlocks());
  EXPECT_EQ(testsupport::ReadFile(elsewhere / "victim"), "precious");
}

TEST(Lock, TheSwitchTurnsItOnWhateverTheRegistryFileHolds) {
  // Files as people and Windows' regedit leave them; the switch says "on" only when the next
  // start will lock, and the next start locks.
  const std::string desktop = "[HKEY_CURRENT_USER\\Control Panel\\desktop]";
  std::string utf16 = "\xFF\xFE";
  for (char c : "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Other]\r\n\"Mode\"=dword:00000003\r\n")
    if (c) utf16 += c, utf16 += '\0';
  const std::string files[] = {
      "REGEDIT4\n# my settings\n" + desktop + "\n\x01\n\"Wallpaper\"=hex:01,02,\\\n  03\n\n\"ScreenSaveUsePassword\"=dword:00000000\n",
      utf16,
  };
  auto registryFile = [] { return std::string(std::getenv("XDG_CONFIG_HOME")) + "/tessarin/user.reg"; };  // the fixture's
  for (const std::string& file : files) {
    Lock l;
    ASSERT_TRUE(l.x.ok());
    testsupport::WriteFile(registryFile(), file);
    EXPECT_EQ(Shell(l.folder / "tessarin" + " --password-lock on | grep -q 'Password lock on'"), 0);
    l.Start();
    ASSERT_TRUE(l.Locked());
    l.Enter("secret");
    EXPECT_TRUE(l.Unlocks());
  }
  // A registry file that cannot be read (a folder in its place): the switch says so and fails.
  Lock l;
  std::filesystem::remove(registryFile());
  std::filesystem::create_directory(registryFile());
  EXPECT_NE(Shell(l.folder / "tessarin" + " --password-lock on 2>/dev/null"), 0);
}
