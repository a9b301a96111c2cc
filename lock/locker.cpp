#include "lock/locker.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "lock/password_entry.h"
#include "platform/desktop/password_check.h"
#include "platform/x11/lock_screen.h"
#include "scene/texture_files.h"

namespace lock {
namespace {
constexpr const char* kPamService = "tessarin";
constexpr auto kGrabDeadline = std::chrono::seconds(3);
constexpr int kWatchMs = 100;  // grabs taken back and the cover kept on top this often

int signalPipe[2] = {-1, -1};

void NoteSignal(int signal) {
  const int saved = errno;
  const char c = char(signal);
  if (write(signalPipe[1], &c, 1) < 0) {
  }
  errno = saved;
}

void InstallSignals() {
  if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction a {};
  a.sa_handler = NoteSignal;
  sigemptyset(&a.sa_mask);
  a.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &a, nullptr);
  sigaction(SIGCHLD, &a, nullptr);
  // A closed terminal or Ctrl+C must not end a lock; a session manager's SIGTERM does.
  for (int s : {SIGHUP, SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE}) signal(s, SIG_IGN);
}

int Refuse(const std::string& why) {
  std::fprintf(stderr, "tessarin: not locking the screen: %s\n", why.c_str());
  return 1;
}

// xss-lock holds suspend until this descriptor is closed: the screen is locked now.
void ReleaseSleepLock() {
  const char* text = std::getenv("XSS_SLEEP_LOCK_FD");
  if (text == nullptr) return;
  char* end = nullptr;
  long fd = std::strtol(text, &end, 10);
  if (end != text && *end == '\0' && fd > 2 && fcntl(int(fd), F_GETFD) != -1) close(int(fd));
  unsetenv("XSS_SLEEP_LOCK_FD");
}

// The process that draws the scene inside the cover. Its standard input carries the
// arrows that step the CD's tracks.
class DrawingProcess {
 public:
  bool Start(const std::string& program, uint32_t cover) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);  // it never outlives the lock
      dup2(fds[0], 0);
      signal(SIGHUP, SIG_DFL);
      signal(SIGINT, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      const std::string window = std::to_string(cover);
      execl(program.c_str(), program.c_str(), kDrawUnderLockArgument, window.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[0]);
    control_ = fds[1];
    fcntl(control_, F_SETFL, O_NONBLOCK);
    return pid_ > 0;
  }
  void Send(char command) {
    if (control_ >= 0 && write(control_, &command, 1) < 0) {
    }
  }
  // True when it has ended since the last look.
  bool Ended() {
    if (pid_ <= 0) return false;
    if (waitpid(pid_, nullptr, WNOHANG) != pid_) return false;
    pid_ = -1;
    return true;
  }
  void Stop() {
    if (control_ >= 0) close(control_);
    control_ = -1;
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 60 && !Ended(); ++i) usleep(50000);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

 private:
  pid_t pid_ = -1;
  int control_ = -1;
};

// Waits for the X connection or a signal, at most one watch period; the signals noted.
std::string WaitForActivity(int xfd) {
  pollfd fds[2] = {{xfd, POLLIN, 0}, {signalPipe[0], POLLIN, 0}};
  poll(fds, 2, kWatchMs);
  std::string signals;
  char c;
  while (read(signalPipe[0], &c, 1) == 1) signals += c;
  return signals;
}
}  // namespace

int RunLock(const LockRequest& request) {
  std::optional<std::string> user = platform::LockingUserName();
  if (!user) return Refuse("the user running it has no account entry");
  std::string why;
  if (!platform::PamCanStart(kPamService, *user, request.pamConfigFolder, &why))
    return Refuse("PAM cannot check passwords (" + why + ")");
  InstallSignals();
  platform::LockScreen screen;
  if (!screen.Open(&why)) return Refuse(why);
  if (!screen.Grab(kGrabDeadline))
    return Refuse("another program holds the keyboard or the pointer (an open menu?)");
  screen.ShowCover();
  ReleaseSleepLock();

  const bool arrowsStepTracks = request.arrowsStepTracks && request.arrowsStepTracks();
  DrawingProcess drawing;
  if (!drawing.Start(request.program, screen.CoverWindow())) std::fprintf(stderr, "tessarin: the scene cannot be drawn\n");

  PasswordEntry entry(*user);
  auto finish = [&] {
    drawing.Stop();
    scene::DeleteTextureFiles(request.programFolder);
    screen.Close();
    return 0;
  };
  for (;;) {
    const std::string signals = WaitForActivity(screen.ConnectionFd());
    if (signals.find(char(SIGTERM)) != std::string::npos) return finish();
    if (drawing.Ended()) scene::DeleteTextureFiles(request.programFolder);  // the lock stays
    screen.Regrab();  // lost grabs are taken back at once, held ones stay
    const Clock::time_point now = Clock::now();
    for (platform::LockInput& input : screen.ReadInput()) {
      const bool arrow = input.kind == platform::LockInput::Kind::Left || input.kind == platform::LockInput::Kind::Right;
      if (arrow && arrowsStepTracks && !entry.Visible())
        drawing.Send(input.kind == platform::LockInput::Kind::Left ? 'L' : 'R');
      else
        entry.Take(input, now);
      explicit_bzero(input.text.data(), input.text.size());
    }
    entry.Tick(now);
    if (entry.ReadyToCheck(now)) {
      entry.Checking();
      screen.ShowPrompt(entry.Lines(now));
      std::string message;
      if (platform::Authenticate(kPamService, *user, request.pamConfigFolder, entry.Typed(), &message) ==
          platform::PamOutcome::Accepted)
        return finish();
      entry.Rejected(message, Clock::now());
    }
    screen.ShowPrompt(entry.Lines(Clock::now()));
  }
}
}  // namespace lock
