#include "tests/support/pam_oracle.h"

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/desktop/password_check.h"

namespace testsupport {
namespace {
// Answers every question with the password, as a user typing it would.
class Typist : public platform::PamDialogue {
 public:
  explicit Typist(const std::string& password) : password_(password) {}
  bool Ask(const std::string&, bool, platform::SecretBuffer& answer) override {
    return answer.Append(password_.data(), password_.size());
  }
  void Tell(const std::string&, bool) override {}

 private:
  std::string password_;
};

constexpr int kTimedOut = -2;

// Runs body in a child process; its exit status, -1 when it crashed, kTimedOut when it did
// not end in time.
template <typename Body>
int InChild(std::chrono::milliseconds deadline, Body body) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // A crash here is libpam's answer, not the caller's: it ends this process plainly (a
    // fuzzer's or sanitizer's handlers would report it as the caller's).
    for (int s : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) signal(s, SIG_DFL);
    _exit(body());
  }
  const auto end = std::chrono::steady_clock::now() + deadline;
  int status = 0;
  for (;;) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return kTimedOut;
    }
    poll(nullptr, 0, 2);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Accepts(const std::string& service, const std::string& user, const std::string& password) {
  Typist typist(password);
  return platform::Authenticate(service.c_str(), user, nullptr, typist).outcome != platform::PamOutcome::Rejected;
}
}  // namespace

LibpamAnswer AskLibpam(const std::string& service, const std::string& user, const std::string& rightPassword,
                       const std::string& wrong, std::chrono::milliseconds deadline) {
  // One process for the three questions (pam_start, the right password, a wrong one), each
  // with a PAM handle of its own; a crash or a hang fails what is left.
  // The answers are told from a crash by their base (a sanitizer ends a crashed process with
  // a status of its own).
  constexpr int kBase = 100;
  const int said = InChild(deadline, [&] {
    if (!platform::PamCanStart(service.c_str(), user, nullptr, nullptr)) return kBase;
    return kBase + (1 | (Accepts(service, user, rightPassword) ? 2 : 0) | (Accepts(service, user, wrong) ? 4 : 0));
  }) - kBase;
  LibpamAnswer answer;
  answer.timedOut = said == kTimedOut - kBase;
  if (said < 0 || said > 7) return answer;
  answer.starts = said & 1;
  answer.acceptsRight = said & 2;
  answer.acceptsWrong = said & 4;
  return answer;
}

bool UsePrivatePamFiles(const std::string& pamFolder, const std::string& shadowFile, std::string* why) {
  auto fail = [&](const char* what) {
    *why = std::string(what) + ": " + std::strerror(errno);
    return false;
  };
  if (unshare(CLONE_NEWNS) != 0) return fail("no mount namespace of its own");
  // Mounts made here must not reach the system's namespace.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return fail("mounts cannot be made private");
  if (mount(pamFolder.c_str(), "/etc/pam.d", nullptr, MS_BIND, nullptr) != 0) return fail("/etc/pam.d cannot be replaced");
  if (mount(shadowFile.c_str(), "/etc/shadow", nullptr, MS_BIND, nullptr) != 0) return fail("/etc/shadow cannot be replaced");
  return true;
}

}  // namespace testsupport
