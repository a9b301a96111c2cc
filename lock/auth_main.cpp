// tessarin-auth: the lock's authentication process. It talks PAM for the user who runs it
// and passes every message and question to the lock over descriptor 3 (auth_protocol.h).
// Each attempt is a process of its own, so a PAM module that crashes or hangs ends or
// stalls only this attempt; the lock keeps its grabs and cover whatever happens here.
//   tessarin-auth           one attempt: questions, answers, then the verdict
//   tessarin-auth --check   only whether PAM can be started for this user, and whether its
//                           stack can ever accept a password; run from a terminal (no
//                           channel), it says so there, and ends with 0 when it can
#include <signal.h>
#include <fcntl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "lock/auth_protocol.h"
#include "platform/desktop/pam_stack.h"
#include "platform/desktop/password_check.h"
#include "platform/system/process_guard.h"

namespace {
constexpr int kChannel = 3;
constexpr const char* kPamService = "tessarin";

class LockDialogue : public platform::PamDialogue {
 public:
  bool Ask(const std::string& question, bool echo, platform::SecretBuffer& answer) override {
    if (!lock::auth::WritePacket(kChannel, echo ? lock::auth::kVisibleQuestion : lock::auth::kSecretQuestion, question))
      return false;
    return lock::auth::ReadAnswer(kChannel, answer) == lock::auth::kAnswer;
  }
  void Tell(const std::string& message, bool error) override {
    lock::auth::WritePacket(kChannel, error ? lock::auth::kError : lock::auth::kInfo, message);
  }
};

int Verdict(lock::auth::Type type, const std::string& message) {
  const bool accepted = type == lock::auth::kAccepted || type == lock::auth::kAcceptedExpired;
  return lock::auth::WritePacket(kChannel, type, message) && accepted ? 0 : 1;
}

// Whether PAM can be started for the user and its stack can ever accept a password; why not.
std::optional<std::string> WhyNoPasswordCanPass(const std::string& user) {
  std::string why;
  if (!platform::PamCanStart(kPamService, user, nullptr, &why)) return why;
  // A stack that can never say yes would lock its owner out for good: refused before locking.
  return platform::WhyPamCanNeverAccept(kPamService, user);
}

// The check asked from a terminal: its verdict in words.
int TellCheck(const std::optional<std::string>& user) {
  if (!user) {
    std::fprintf(stderr, "tessarin-auth: the user running it has no account entry: the lock would refuse to start\n");
    return 1;
  }
  if (std::optional<std::string> why = WhyNoPasswordCanPass(*user)) {
    std::printf("The lock would refuse to start for %s: PAM cannot check passwords: %s\n", user->c_str(), why->c_str());
    return 1;
  }
  std::printf("The lock can start for %s: the PAM service %s can accept a password.\n", user->c_str(), kPamService);
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  platform::KeepMemoryPrivate();
  signal(SIGPIPE, SIG_IGN);  // a lock that has gone makes writes fail, nothing more
  const bool check = argc == 2 && std::strcmp(argv[1], "--check") == 0;
  const std::optional<std::string> user = platform::LockingUserName();
  if (fcntl(kChannel, F_GETFD) == -1) return check ? TellCheck(user) : 2;  // not started by the lock
  if (!user) return Verdict(lock::auth::kRejected, "the user has no account entry");
  if (check) {
    if (std::optional<std::string> why = WhyNoPasswordCanPass(*user)) return Verdict(lock::auth::kRejected, *why);
    return Verdict(lock::auth::kAccepted, "");
  }
  LockDialogue dialogue;
  const platform::PamResult result = platform::Authenticate(kPamService, *user, nullptr, dialogue);
  switch (result.outcome) {
    case platform::PamOutcome::Accepted: return Verdict(lock::auth::kAccepted, "");
    case platform::PamOutcome::AcceptedPasswordExpired: return Verdict(lock::auth::kAcceptedExpired, result.message);
    case platform::PamOutcome::Rejected: break;
  }
  if (result.failDelay.count() > 0)
    lock::auth::WritePacket(kChannel, lock::auth::kFailDelay, std::to_string(result.failDelay.count()));
  return Verdict(result.accountRefused ? lock::auth::kAccountRefused : lock::auth::kRejected, result.message);
}
