#include "lock/lock_refusal.h"

#include <cstring>

namespace lock {
std::optional<std::string> ReasonNotToLock(const std::function<const char*(const char*)>& env) {
  auto set = [&](const char* name) {
    const char* value = env(name);
    return value != nullptr && *value != '\0';
  };
  const char* session = env("XDG_SESSION_TYPE");
  // Under Wayland the X server is only Xwayland: its grabs hold X programs, not the desktop.
  if (set("WAYLAND_DISPLAY") || (session && std::strcmp(session, "wayland") == 0))
    return "this is a Wayland session, where an X11 lock holds only X11 programs; lock with your desktop's own "
           "locker instead (loginctl lock-session)";
  return std::nullopt;
}
}  // namespace lock
