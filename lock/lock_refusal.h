// Every reason to refuse a lock before anything is shown, in one place: a lock that could
// not hold must say so and end with a failure, so that whatever asked for it knows the
// screen is not locked.
#pragma once
#include <functional>
#include <optional>
#include <string>

namespace lock {
// env looks up an environment variable (nullptr when unset). Nothing when locking can hold.
std::optional<std::string> ReasonNotToLock(const std::function<const char*(const char*)>& env);
}  // namespace lock
