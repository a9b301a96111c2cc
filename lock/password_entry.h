// What the lock's prompt holds and shows: the typed text, whether it is up, what the last
// check said, and the wait after a wrong password, during which typing goes on.
#pragma once
#include <chrono>
#include <string>
#include <vector>

#include "display/session_input.h"
#include "platform/desktop/password_check.h"
#include "platform/x11/lock_screen.h"

namespace lock {
using Clock = std::chrono::steady_clock;

class PasswordEntry {
 public:
  static constexpr auto kFailureDelay = std::chrono::milliseconds(1500);
  static constexpr auto kIdleHide = std::chrono::seconds(30);

  explicit PasswordEntry(std::string user) : user_(std::move(user)) {}

  // Input while locked. The input that wakes the prompt counts too: a character typed is
  // its first character.
  void Take(const platform::LockInput& input, Clock::time_point now);
  // True when Enter was pressed and the wait after a wrong password is over.
  bool ReadyToCheck(Clock::time_point now) const;
  const platform::SecretBuffer& Typed() const { return typed_; }
  void Checking();
  // A wrong password: the text is wiped, PAM's message shown, and the wait begins.
  void Rejected(const std::string& message, Clock::time_point now);
  // Hides the prompt and wipes the text after a while without input.
  void Tick(Clock::time_point now);

  bool Visible() const { return visible_; }
  std::vector<std::string> Lines(Clock::time_point now) const;

 private:
  void Wake(Clock::time_point now);

  std::string user_;
  platform::SecretBuffer typed_;
  display::FirstMoveRecord firstMove_;
  bool visible_ = false;
  bool submitted_ = false;
  bool checking_ = false;
  bool capsLock_ = false;
  std::string status_;
  Clock::time_point waitUntil_{};
  Clock::time_point lastInput_{};
};
}  // namespace lock
