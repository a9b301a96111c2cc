// PAM's files as Debian 12 ships them (pam-auth-update's common-* and other), and a shadow
// file line for root, for tests that give a process PAM files of their own.
#pragma once
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace testsupport {
// A SHA-512 hash of "secret".
inline const std::string kSecretHash =
    "$6$tessarinsalt$ttslcIltzQKXiNvYCk1vFtflTWcUZjPKl.B.nXDTELtqafl4dlmSnhC4Sf5DxfB4e/6nNEXNWZNFoqGknrMoX1";

// root's line with that password field (a hash, a locked one, or nothing).
inline std::string ShadowLine(const std::string& passwordField) {
  return "root:" + passwordField + ":20000:0:99999:7:::\n";
}

inline const char* const kDebianCommonAuth =
    "auth\t[success=1 default=ignore]\tpam_unix.so nullok\n"
    "auth\trequisite\t\t\tpam_deny.so\n"
    "auth\trequired\t\t\tpam_permit.so\n"
    "auth\toptional\t\t\tpam_cap.so \n";
inline const char* const kDebianCommonAccount =
    "account\t[success=1 new_authtok_reqd=done default=ignore]\tpam_unix.so \n"
    "account\trequisite\t\t\tpam_deny.so\n"
    "account\trequired\t\t\tpam_permit.so\n";
inline const char* const kDebianCommonPassword =
    "password\t[success=1 default=ignore]\tpam_unix.so obscure yescrypt\n"
    "password\trequisite\t\t\tpam_deny.so\n"
    "password\trequired\t\t\tpam_permit.so\n";
inline const char* const kDebianCommonSession =
    "session\t[default=1]\t\t\tpam_permit.so\n"
    "session\trequisite\t\t\tpam_deny.so\n"
    "session\trequired\t\t\tpam_permit.so\n"
    "session\trequired\tpam_unix.so \n"
    "session\toptional\tpam_systemd.so \n";
inline const char* const kDebianOther =
    "#\n# /etc/pam.d/other - specify the PAM fallback behaviour\n#\n\n"
    "@include common-auth\n@include common-account\n@include common-password\n@include common-session\n";

// Writes Debian's files into a folder that stands for /etc/pam.d.
inline void WriteDebianPamFiles(const std::string& folder) {
  WriteFile(folder + "/common-auth", kDebianCommonAuth);
  WriteFile(folder + "/common-account", kDebianCommonAccount);
  WriteFile(folder + "/common-password", kDebianCommonPassword);
  WriteFile(folder + "/common-session", kDebianCommonSession);
  WriteFile(folder + "/other", kDebianOther);
}

// The command run in a mount namespace of its own where /etc/pam.d is the folder given and
// /etc/shadow the file given: PAM as the test wants it, whatever this machine's own files
// say (a CI machine's root often has a locked password, and a lock that nobody could open
// is refused).
inline std::vector<std::string> WithPamFilesOf(const std::string& pamFolder, const std::string& shadowFile,
                                               const std::vector<std::string>& argv) {
  std::vector<std::string> wrapped = {"unshare", "-m", "sh", "-c",
                                      "mount --bind \"$0\" /etc/pam.d && mount --bind \"$1\" /etc/shadow && shift && exec \"$@\"",
                                      pamFolder, shadowFile};
  wrapped.insert(wrapped.end(), argv.begin(), argv.end());
  return wrapped;
}

// Debian's PAM files, and root's password "secret", for commands wrapped by Wrap.
struct RootPasswordIsSecret {
  TempDir pam, etc;
  RootPasswordIsSecret() {
    WriteDebianPamFiles(pam.path());
    WriteFile(etc / "shadow", ShadowLine(kSecretHash));
  }
  std::vector<std::string> Wrap(const std::vector<std::string>& argv) const {
    return WithPamFilesOf(pam.path(), etc / "shadow", argv);
  }
};
}  // namespace testsupport
