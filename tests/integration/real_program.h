// Runs the real program as a user meets it: its own X server, its own program folder
// of links, its own registry folder; waits for outcomes with generous deadlines.
#pragma once
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

namespace integration {
namespace fs = std::filesystem;

inline const std::string kBin = TESSARIN_BINARY_DIR "/bin";
constexpr auto kDeadline = std::chrono::seconds(20);

// Waits until the predicate holds or the deadline passes; true when it held.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds deadline = kDeadline) {
  auto end = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

inline int Shell(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// A private X server, 1024 x 768, for one test; DISPLAY points at it. A screen text
// "xinerama:N" gives N monitors of 640 x 480 side by side as Xinerama heads without RandR
// monitors (as older drivers give them): Xephyr inside an Xvfb of the same size, since Xvfb
// alone cannot place heads side by side.
class XServer {
 public:
  explicit XServer(const std::string& screen = "1024x768x24") {
    if (screen.rfind("monitors:", 0) == 0) {
      StartWithMonitors(std::atoi(screen.c_str() + 9));
      return;
    }
    if (screen.rfind("xinerama:", 0) == 0) {
      const int heads = std::atoi(screen.c_str() + 9);
      outer_ = std::make_unique<XServer>(std::to_string(640 * heads) + "x480x24");
      if (!outer_->ok()) return;
      std::vector<std::string> args = {"Xephyr", "-nolisten", "tcp", "-noreset", "+xinerama"};
      for (int i = 0; i < heads; ++i) args.insert(args.end(), {"-screen", "640x480"});
      Start(args);
      return;
    }
    // The screen text may carry further server options after the geometry ("1024x768x24 -extension GLX").
    std::vector<std::string> args = {"Xvfb", "-nolisten", "tcp", "-noreset", "-screen", "0"};
    size_t space = screen.find(' ');
    args.push_back(screen.substr(0, space));
    for (size_t at = space; at != std::string::npos;) {
      size_t next = screen.find(' ', at + 1);
      args.push_back(screen.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
      at = next;
    }
    Start(args);
  }
  ~XServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }
  bool ok() const { return !display_.empty(); }
  // A screenshot of the whole screen.
  QImage Screenshot() const {
    testsupport::TempDir dir;
    std::string file = dir / "shot.png";
    Shell("import -display " + display_ + " -window root " + file + " 2>/dev/null");
    return QImage(QString::fromStdString(file));
  }

  // Turns a monitor of a "monitors:N" server (0 the first) on, right of the one before it, or
  // off; the screen grows or shrinks to fit the monitors that are on. True when done.
  bool SetMonitor(int index, bool on) const {
    const std::string output = " --output DUMMY" + std::to_string(index);
    const std::string command = on ? "xrandr --fb " + std::to_string(1024 * (index + 1)) + "x768" + output +
                                         " --mode 1024x768" + (index > 0 ? " --right-of DUMMY" + std::to_string(index - 1) : "")
                                   : "xrandr" + output + " --off && xrandr --fb " + std::to_string(1024 * index) + "x768";
    // The query after it has the server poll its outputs again: until something asks, the
    // screen's size as RandR 1.0 clients (Wine) read it stays the first monitor's.
    return Shell("DISPLAY=" + display_ + " sh -c '" + command + " && xrandr -q' >/dev/null 2>&1") == 0;
  }

 private:
  // Xorg with its dummy video driver: monitors side by side as a real X server has them
  // (RandR outputs, Xinerama heads, the screen as large as all of them), 1024 x 768 each,
  // which Xvfb cannot give. It needs root, as Xorg does.
  void StartWithMonitors(int count) {
    config_ = std::make_unique<testsupport::TempDir>();
    testsupport::WriteFile(*config_ / "xorg.conf", R"(Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 131072
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1024x768"
    Virtual 8192 768
  EndSubSection
EndSection
)");
    Start({"Xorg", "-nolisten", "tcp", "-noreset", "-config", *config_ / "xorg.conf", "-logfile", *config_ / "Xorg.log",
           "-sharevts", "-novtswitch", "-keeptty"});
    if (!ok()) return;
    // The first output is on with the first mode; the others get the mode and are turned on.
    if (!SetMonitor(0, true)) display_.clear();
    for (int i = 1; i < count && ok(); ++i) {
      Shell("xrandr --addmode DUMMY" + std::to_string(i) + " 1024x768 2>/dev/null");
      if (!SetMonitor(i, true)) display_.clear();
    }
  }

  // Starts the server (its arguments but -displayfd) and points DISPLAY at it.
  void Start(std::vector<std::string> args) {
    int fds[2];
    if (pipe(fds) != 0) return;
    args.insert(args.begin() + 1, {"-displayfd", std::to_string(fds[1])});
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test that crashes leaves no server behind
      close(fds[0]);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    close(fds[1]);
    // Read up to the end of the line: the server writes the number and the newline apart,
    // and dies if the pipe is closed in between.
    std::string number;
    char c = 0;
    while (true) {
      ssize_t n = read(fds[0], &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
  }

  std::unique_ptr<XServer> outer_;  // the server Xephyr shows its heads in
  std::unique_ptr<testsupport::TempDir> config_;  // Xorg's configuration and log
  pid_t pid_ = -1;
  std::string display_;
};

// A background process of the test (a helper window, a window manager).
class Process {
 public:
  Process() = default;
  explicit Process(const std::vector<std::string>& argv, const std::string& stdoutFile = "") { Start(argv, stdoutFile); }
  Process(Process&& o) noexcept : pid_(o.pid_) { o.pid_ = -1; }
  Process& operator=(Process&& o) noexcept {
    if (this != &o) {
      Kill(SIGKILL);
      pid_ = o.pid_;
      exitCode_ = o.exitCode_;
      o.pid_ = -1;
    }
    return *this;
  }
  ~Process() { Kill(SIGKILL); }
  void Start(const std::vector<std::string>& argv, const std::string& stdoutFile = "") {
    pid_ = fork();
    if (pid_ == 0) {
      if (!stdoutFile.empty()) {
        FILE* f = std::freopen(stdoutFile.c_str(), "w", stdout);
        (void)f;
      }
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
  }
  bool Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      pid_ = -1;
      return false;
    }
    return true;
  }
  void Kill(int sig = SIGTERM) {
    if (pid_ > 0) {
      kill(pid_, sig);
      if (sig == SIGKILL) {
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
      }
    }
  }
  bool WaitForExit(std::chrono::milliseconds deadline = kDeadline) {
    return WaitFor([this] { return !Running(); }, deadline);
  }
  int exitCode() const { return exitCode_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int exitCode_ = -1;
};

// A program folder of links to the built program and its mesh files, with the settings
// file and registry folder of the test.
class ProgramFolder {
 public:
  ProgramFolder() {
    for (const char* f : {"tessarin", "Vantorel1.x", "Vantorel2.x", "Tessarin.html"})
      if (fs::exists(kBin + "/" + f)) fs::create_symlink(kBin + "/" + f, dir_ / f);
    fs::create_directories(config_ / "tessarin");
    setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);  // the one-copy lock file of this test
  }
  std::string path() const { return dir_.path(); }
  std::string operator/(const std::string& name) const { return dir_ / name; }
  // Writes Tessarin.ini from UTF-8 lines (stored in code page 932).
  void WriteSettings(const std::string& linesUtf8) const;
  void SetPasswordFlag(int value) const {
    testsupport::WriteFile(config_ / "tessarin/user.reg",
                           "REGEDIT4\n\n[HKEY_CURRENT_USER\\Control Panel\\desktop]\n\"ScreenSaveUsePassword\"=dword:0000000" +
                               std::to_string(value) + "\n");
  }
  int TextureFileCount() const {
    int n = 0;
    for (int i = 0; i <= 12; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "Vantorel%02d.bmp", i);
      n += fs::is_regular_file(dir_ / name);
    }
    return n;
  }
  Process Start(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) const {
    std::vector<std::string> argv = {"env"};
    for (const std::string& e : env) argv.push_back(e);
    argv.push_back(dir_ / "tessarin");
    for (const std::string& a : args) argv.push_back(a);
    return Process(argv);
  }

 private:
  testsupport::TempDir dir_;
  testsupport::TempDir config_;
  testsupport::TempDir runtime_;
};

// The X window id with that exact caption, or 0.
uint32_t FindWindowByCaption(const std::string& caption);

// True once a window with that caption is mapped and viewable (its load has finished).
inline bool WindowShown(const std::string& caption) {
  uint32_t id = FindWindowByCaption(caption);
  return id != 0 && Shell(kBin + "/x_helper viewable " + std::to_string(id)) == 0;
}
}  // namespace integration
