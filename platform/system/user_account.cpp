/*
 * Looks up the account of the real user id in the password database; an empty name counts as none.
 */
#include "platform/system/user_account.h"

#include <pwd.h>
#include <unistd.h>

namespace platform {
std::optional<std::string> LockingUserName() {
  struct passwd* pw = getpwuid(getuid());
  if (pw == nullptr || pw->pw_name == nullptr || *pw->pw_name == '\0') return std::nullopt;
  return std::string(pw->pw_name);
}
}  // namespace platform
