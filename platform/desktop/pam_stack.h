// Whether a PAM service can ever accept the user's password, found out before the screen is
// locked: a lock that nothing can open would shut its owner out, so it is refused; a lock
// that something may open locks.
//
// Provided: the configuration read as Debian's Linux-PAM reads it (pam_configuration.h) and
// walked as its dispatcher walks it (pam_dispatch_walk.h), for the auth stack and then the
// account stack (where "the password must be changed" counts as success). Each module is
// loaded (dlopen) as libpam loads it, from libpam's module folders: one that cannot be, or
// lacks the stack's function, returns PAM_MODULE_UNKNOWN, as in libpam. pam_deny always
// fails, pam_permit always succeeds, pam_unix fails for a local account whose password is
// locked, or empty without "nullok" (password_state.h); every other module may return
// anything. Where the reading cannot be sure of what libpam does, the verdict is Unsure,
// and the lock locks.
// Not provided: what modules decide from their own configuration (pam_faillock's,
// pam_access's): a stack that can succeed may still refuse everyone through them.
#pragma once
#include <optional>
#include <string>

#include "platform/desktop/pam_configuration.h"

namespace platform {

struct PamStackVerdict {
  enum class Kind {
    CanAccept,     // some password (or other answer) can pass
    NeverAccepts,  // nothing can: why says what
    Unsure,        // the configuration is read differently by libpam in some way: why says how
  };
  Kind kind = Kind::Unsure;
  std::string why;
};

// places is for tests (a private configuration folder, as pam_start_confdir takes); the
// program uses the system's.
PamStackVerdict JudgePamStack(const std::string& service, const std::string& user,
                              const pam::ConfigurationPlaces& places = {});

// Why no password can ever open a lock checked by this service for that user; nothing when one
// can, or when that cannot be known (written as a debug line).
std::optional<std::string> WhyPamCanNeverAccept(const std::string& service, const std::string& user,
                                                const pam::ConfigurationPlaces& places = {});
}  // namespace platform
