// The screen-saver password check (VerifyScreenSavePwd) on PAM, service "tessarin", for the
// user who runs the program. It runs in the lock's authentication process only: a PAM module
// that crashes or hangs takes that process with it, never the lock.
//
// Provided: every message and question of the PAM stack passed to the caller in turn (a
// password, a one-time code, "place your finger ...", an expired password), answers kept in
// wiped buffers and never logged; account management asked after a right password; the user
// name PAM ends with must be the one it started with; credentials refreshed on success. It
// fails closed: PAM that cannot start, a module error, a question left unanswered are all a
// rejection. The delay the stack asks for after a failure is given back, not slept: the lock
// waits it out, letting typing go on.
// No environment variable changes the check.
// Not provided: changing an expired password (the lock is no place for it: it unlocks and says so).
#pragma once
#include <chrono>
#include <optional>
#include <string>

#include "platform/system/secret_buffer.h"
#include "platform/system/user_account.h"

namespace platform {

// What PAM asks of and tells the user, answered by whoever shows it.
class PamDialogue {
 public:
  virtual ~PamDialogue() = default;
  // A question; echo says whether the answer may be shown as typed. False leaves it
  // unanswered, which fails the check.
  virtual bool Ask(const std::string& question, bool echo, SecretBuffer& answer) = 0;
  virtual void Tell(const std::string& message, bool error) = 0;
};

enum class PamOutcome {
  Accepted,
  AcceptedPasswordExpired,  // the right password, which PAM says must be changed now
  Rejected,
};

struct PamResult {
  PamOutcome outcome = PamOutcome::Rejected;
  std::string message;         // PAM's reason for a rejection or an expired password
  bool accountRefused = false;  // the password was right, the account rules said no
  std::chrono::milliseconds failDelay{0};  // what the stack asked to wait before the next attempt
};

// Whether PAM can be started for the service and user (nothing is asked); why when not.
// confdir is for tests only (a private configuration folder); the program passes nullptr.
bool PamCanStart(const char* service, const std::string& user, const char* confdir, std::string* why);

// One attempt: PAM's authentication, then its account rules, for that user.
PamResult Authenticate(const char* service, const std::string& user, const char* confdir, PamDialogue& dialogue);
}  // namespace platform
