#include "lock/locker.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>

#include "lock/auth_protocol.h"
#include "lock/child_process.h"
#include "lock/lock_refusal.h"
#include "lock/unlock_prompt.h"
#include "platform/system/instance_lock.h"
#include "platform/system/user_account.h"
#include "platform/x11/lock_screen.h"
#include "scene/texture_file_names.h"

namespace lock {
namespace {
constexpr auto kGrabDeadline = std::chrono::seconds(3);
constexpr auto kPamCheckDeadline = std::chrono::seconds(10);
constexpr auto kDrawingStopGrace = std::chrono::seconds(3);
constexpr auto kNoticeShown = std::chrono::seconds(3);

int signalPipe[2] = {-1, -1};

void NoteSignal(int signal) {
  const int saved = errno;
  const char c = char(signal);
  // A full pipe already holds a signal for the loop to read; nothing else may be done here.
  [[maybe_unused]] const ssize_t written = write(signalPipe[1], &c, 1);
  errno = saved;
}

// Only SIGTERM ends a lock (the session's way); SIGCHLD tells of the children. Every other
// signal that would end the process (a closed terminal, Ctrl+C, SIGUSR1, SIGALRM ...) is
// ignored. Those of a crash keep their default.
void InstallSignals() {
  if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  for (int s = 1; s < NSIG; ++s) {
    switch (s) {
      case SIGKILL: case SIGSTOP: case SIGCONT:
      case SIGSEGV: case SIGBUS: case SIGFPE: case SIGILL: case SIGABRT: case SIGTRAP: case SIGSYS:
        continue;
      default: signal(s, SIG_IGN);
    }
  }
  struct sigaction a {};
  a.sa_handler = NoteSignal;
  sigemptyset(&a.sa_mask);
  a.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &a, nullptr);
  sigaction(SIGCHLD, &a, nullptr);
}

// A poll timeout that ends at the deadline (rounded up, so the wait is never cut short);
// -1, no timeout, when there is none.
int MillisecondsUntil(std::optional<Clock::time_point> deadline, Clock::time_point now) {
  if (!deadline) return -1;
  if (*deadline <= now) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now).count();
  return int(std::min<long long>(ms, 24 * 3600 * 1000));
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

// Reads what a child's channel holds now; false at its end.
bool ReadChannel(int fd, std::string& into) {
  char buffer[512];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

// One authentication process per attempt, talking the packets of auth_protocol.h.
class AuthProcess : public Authenticator {
 public:
  explicit AuthProcess(std::string program) : program_(std::move(program)) {}
  void Begin() override {
    reader_ = auth::PacketReader();
    startFailed_ = !child_.Start({program_}, 3, SIGKILL);
  }
  void Answer(const platform::SecretBuffer& answer) override {
    if (child_.Started()) auth::WritePacket(child_.Channel(), auth::kAnswer, answer.c_str(), answer.size());
  }
  void Abandon() override { child_.Kill(); }
  int Channel() const { return child_.Channel(); }
  // What has arrived; ended tells that the process is gone (or broke the protocol and was
  // ended) and will say nothing more.
  std::vector<auth::Packet> Read(bool* ended) {
    std::vector<auth::Packet> packets;
    *ended = std::exchange(startFailed_, false);
    if (!child_.Started()) return packets;
    // What it wrote before ending is still in the channel: read first, then look whether it lives.
    const bool exited = !child_.Alive();
    std::string bytes;
    const bool open = ReadChannel(child_.Channel(), bytes);
    reader_.Add(bytes.data(), bytes.size());
    while (std::optional<auth::Packet> p = reader_.Next()) packets.push_back(std::move(*p));
    if (!open || exited || reader_.Broken()) {
      *ended = true;
      child_.Kill();
    }
    return packets;
  }
  // For the start-up check: PAM can be started for this user; why not when it cannot.
  std::optional<std::string> CheckPamStarts() {
    const auto end = std::chrono::steady_clock::now() + kPamCheckDeadline;
    std::string why = "the check did not answer";
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{child_.Channel(), POLLIN, 0};
      poll(&p, 1, MillisecondsUntil(end, std::chrono::steady_clock::now()));
      bool ended = false;
      for (const auth::Packet& packet : Read(&ended)) {
        if (packet.type == auth::kAccepted) return std::nullopt;
        why = packet.text.empty() ? "PAM could not be started" : packet.text;
        ended = true;
      }
      if (ended) return why;
    }
    child_.Kill();
    return why;
  }
  bool StartCheck() { return child_.Start({program_, "--check"}, 3, SIGKILL); }

 private:
  std::string program_;
  ChildProcess child_;
  auth::PacketReader reader_;
  bool startFailed_ = false;
};

// The process that draws the scene inside the cover; started again after it ends, a few
// times a minute at most.
class DrawingProcess {
 public:
  explicit DrawingProcess(const LockOptions& options) : options_(options) {}
  void Start(uint32_t cover) {
    if (!child_.Start({options_.drawingProgram, kDrawUnderLockArgument, std::to_string(cover)}, 0, SIGTERM))
      std::fprintf(stderr, "tessarin: the scene cannot be drawn\n");
  }
  // An arrow for the music; lost when the process has just ended (it is started again).
  void Send(char command) {
    if (!child_.Started()) return;
    [[maybe_unused]] const ssize_t written = write(child_.Channel(), &command, 1);
  }
  int Channel() const { return child_.Channel(); }
  bool ArrowsStepTracks() const { return arrowsStepTracks_; }
  void ReadMessages() {
    std::string bytes;
    if (child_.Started()) ReadChannel(child_.Channel(), bytes);
    if (bytes.find(kArrowsStepTracks) != std::string::npos) arrowsStepTracks_ = true;
  }
  // After it ended: its texture files go, and it starts again in the cover while the budget lasts.
  void FollowEnd(uint32_t cover, Clock::time_point now) {
    if (!child_.Started() || child_.Alive()) return;
    child_.Kill();
    arrowsStepTracks_ = false;
    scene::DeleteTextureFiles(options_.programFolder);
    if (restarts_.Allow(now)) Start(cover);
    else std::fprintf(stderr, "tessarin: the scene ended too often; the lock stays black\n");
  }
  void Stop() {
    child_.Stop(kDrawingStopGrace);
    scene::DeleteTextureFiles(options_.programFolder);
  }

 private:
  const LockOptions& options_;
  ChildProcess child_;
  RestartBudget restarts_{3, std::chrono::minutes(1)};
  bool arrowsStepTracks_ = false;
};

std::string SignalsNoted() {
  std::string signals;
  char c;
  while (read(signalPipe[0], &c, 1) == 1) signals += c;
  return signals;
}

// Shows a notice for a moment while the lock still holds (an expired password).
void ShowNotice(platform::LockScreen& screen, const std::vector<platform::PromptLine>& lines) {
  screen.ShowPrompt(lines);
  const auto end = Clock::now() + kNoticeShown;
  for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
    pollfd p{screen.ConnectionFd(), POLLIN, 0};
    poll(&p, 1, screen.EventsQueued() ? 0 : MillisecondsUntil(end, now));
    screen.ReadInput();
  }
}
}  // namespace

int RunLock(const LockOptions& options) {
  InstallSignals();
  std::optional<std::string> user = platform::LockingUserName();
  if (!user) return Refuse("the user running it has no account entry");
  if (std::optional<std::string> why = ReasonNotToLock([](const char* name) { return std::getenv(name); }))
    return Refuse(*why);
  platform::InstanceLock oneLock(platform::InstanceLock::kScreenLock);
  if (!oneLock.Take(true)) return Refuse("the screen is already locked");
  // PAM is asked, while the keyboard is being taken, whether it can start and whether its
  // stack can ever accept a password: a lock it could never open is refused before anything
  // is shown.
  AuthProcess auth(options.authProgram);
  if (!auth.StartCheck()) return Refuse(options.authProgram + " cannot be started");

  std::string why;
  platform::LockScreen screen;
  if (!screen.Open(&why)) return Refuse(why);
  if (!screen.Grab(kGrabDeadline))
    return Refuse("another program holds the keyboard or the pointer (an open menu?)");
  if (std::optional<std::string> pamProblem = auth.CheckPamStarts()) {
    screen.Close();
    return Refuse("PAM cannot check passwords: " + *pamProblem);
  }
  screen.ShowCovers();
  screen.PrepareInput();
  ReleaseSleepLock();

  DrawingProcess drawing(options);
  drawing.Start(screen.CoverWindow());
  UnlockPrompt prompt(*user, auth);
  std::vector<platform::PromptLine> shown;
  for (;;) {
    // Nothing is looked at on a timer: the lock wakes for an event (X, a child, a signal) or
    // for a deadline of the prompt. A grab lost is told by an event, and taken back on it.
    pollfd fds[4] = {{screen.ConnectionFd(), POLLIN, 0}, {signalPipe[0], POLLIN, 0},
                     {auth.Channel(), POLLIN, 0}, {drawing.Channel(), POLLIN, 0}};
    // Events Xlib read while waiting for a reply are in its queue, not on the connection.
    poll(fds, 4, screen.EventsQueued() ? 0 : MillisecondsUntil(prompt.NextDeadline(Clock::now()), Clock::now()));
    const Clock::time_point now = Clock::now();
    const std::string signals = SignalsNoted();
    if (signals.find(char(SIGTERM)) != std::string::npos) break;

    std::vector<platform::LockInput> input = screen.ReadInput();
    if (screen.KeyboardChanged() || !input.empty()) prompt.SetKeyboard(screen.Keyboard());
    drawing.ReadMessages();
    for (platform::LockInput& in : input) {
      const bool arrow = in.kind == platform::LockInput::Kind::Left || in.kind == platform::LockInput::Kind::Right;
      if (arrow && drawing.ArrowsStepTracks() && !prompt.Visible())
        drawing.Send(in.kind == platform::LockInput::Kind::Left ? kPreviousTrack : kNextTrack);
      else
        prompt.Take(in, now);
      explicit_bzero(in.text.data(), in.text.size());
    }
    bool authEnded = false;
    for (const auth::Packet& packet : auth.Read(&authEnded)) prompt.FromAuth(packet, now);
    if (authEnded) prompt.AuthEnded(now);
    prompt.Tick(now);
    // A cover made anew (another client destroyed the old one) took the scene's window with
    // it: the drawing process ends by itself and is started again in the new cover.
    drawing.FollowEnd(screen.CoverWindow(), now);
    if (prompt.Unlocked()) {
      if (!prompt.UnlockNotice().empty()) ShowNotice(screen, prompt.View(now));
      break;
    }
    std::vector<platform::PromptLine> lines = prompt.View(now);
    if (lines != shown) {
      screen.ShowPrompt(lines);
      shown = std::move(lines);
    }
  }
  auth.Abandon();
  drawing.Stop();
  screen.Close();
  return 0;
}
}  // namespace lock
