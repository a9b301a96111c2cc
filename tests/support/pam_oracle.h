// Linux-PAM's own answer on a configuration, to hold a reading of that configuration against:
// the lock's password check (platform::Authenticate) run on the system's PAM, each attempt in
// a process of its own (a module that crashes or hangs fails that attempt, as in the lock).
#pragma once
#include <chrono>
#include <string>

#include "tests/support/debian_pam.h"

namespace testsupport {

struct LibpamAnswer {
  bool starts = false;        // pam_start succeeds
  bool acceptsRight = false;  // the right password passes the auth and account stacks
  bool acceptsWrong = false;  // so does a wrong one
  bool timedOut = false;      // an attempt did not end within the deadline (and counts as refused)
};

// Asks libpam, with the configuration this process sees in /etc/pam.d.
LibpamAnswer AskLibpam(const std::string& service, const std::string& user, const std::string& right,
                       const std::string& wrong, std::chrono::milliseconds deadline = std::chrono::seconds(10));

// Gives this process (and the processes it starts) /etc/pam.d and /etc/shadow of the caller's
// in a mount namespace of its own: nothing outside sees them. False, with why, where the
// system does not allow it (not root, no namespaces); nothing is changed then.
bool UsePrivatePamFiles(const std::string& pamFolder, const std::string& shadowFile, std::string* why);

}  // namespace testsupport
