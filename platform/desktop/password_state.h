// Whether the user's own password can be checked at all, as the system's passwd -S tells a
// user of their own account (it is set-user-ID: the shadow file is not readable otherwise).
//
// Provided: local accounts, those in /etc/passwd with an entry of their own in the shadow
// file: a locked password field ("!" or "*" before it, as useradd leaves a new account, or
// passwd -l), an empty one, or a usable one.
// Not provided: accounts the system knows from elsewhere (LDAP, SSSD, NIS): passwd reports what
// those services show, not what their modules check, so they are Unknown. Also Unknown when
// passwd is missing, fails or says anything else.
#pragma once
#include <string>

namespace platform {
enum class PasswordState { Unknown, Usable, Locked, Empty };

PasswordState LocalPasswordState(const std::string& user);

// The state passwd -S reports in its output for that user (the part above that reads the
// system's answer).
PasswordState PasswordStateFromReport(const std::string& user, const std::string& report);
}  // namespace platform
