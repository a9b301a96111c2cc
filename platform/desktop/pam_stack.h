// Whether a PAM service can ever accept a password, found out before the screen is locked,
// from the configuration as Linux-PAM reads it.
//
// Provided: the service's file in /etc/pam.d (or /usr/lib/pam.d), else the "other" service;
// /etc/pam.conf where there is no /etc/pam.d; "include", "@include" and "substack"; the four
// control words and the [value=action ...] form with jumps; modules named by path or by name
// (in PAM's own module folder), the "-" of a module that may be missing. Modules are loaded
// (dlopen) to see that they can be: a module that cannot is a failure, as PAM counts it.
// Every other module may answer anything. The auth stack must be able to succeed, and so must
// the account stack ("the password must be changed" counts as success there).
// Not provided: modules' own configuration (pam_faillock's, pam_access's); a stack that can
// succeed may still refuse everyone through them.
#pragma once
#include <optional>
#include <string>

namespace platform {
// Why no password can ever open a lock checked by this service; nothing when one can.
// configFolder is for tests only (a private configuration folder, as pam_start_confdir takes);
// the program passes an empty text for the system's.
std::optional<std::string> WhyPamCanNeverAccept(const std::string& service, const std::string& configFolder = "");
}  // namespace platform
