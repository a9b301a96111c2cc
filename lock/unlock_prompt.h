// What the lock's prompt holds, decides and shows: the lines typed, PAM's questions and
// messages as the authentication process sends them, one attempt after another, the wait
// after a failure (typing goes on), and hiding after a while without input.
//
// Each Enter ends one line, and each line answers one question: keys typed after an Enter
// belong to the next question or the next attempt, however fast they come. An empty line
// (Enter pressed to wake the screen) answers nothing until the stack has had an answer in
// this attempt: only a later question of the same conversation may be answered empty. A
// line longer than the secret buffer is refused with a message, never cut. An attempt ends
// with PAM's verdict; a crash, a malformed packet or 60 s of silence from the authentication
// process are a failed attempt, and Escape gives up one that is being checked.
//
// The pace: after a failed attempt the next one waits, the time shown counting down. The
// wait is the longer of the delay the PAM stack asked for (pam_faildelay, pam_unix's own)
// and the lock's own pace: a second for each of the first three failures, then twice as
// long for each further one, at most 30 s. The lock keeps the wait itself, so it holds
// whatever becomes of the process that ran the check.
#pragma once
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/session_input.h"
#include "lock/auth_protocol.h"
#include "platform/system/secret_buffer.h"
#include "platform/x11/lock_screen.h"

namespace lock {
using Clock = std::chrono::steady_clock;

// The locker's side of the attempts: it starts and ends the authentication process.
class Authenticator {
 public:
  virtual ~Authenticator() = default;
  virtual void Begin() = 0;  // a new attempt; PAM's messages follow through FromAuth
  virtual void Answer(const platform::SecretBuffer& answer) = 0;
  virtual void Abandon() = 0;  // the attempt is given up: its process is ended
};

class UnlockPrompt {
 public:
  static constexpr auto kIdleHide = std::chrono::seconds(30);
  static constexpr auto kLongestStackDelay = std::chrono::seconds(60);  // a stack cannot shut its owner out
  static constexpr auto kSilenceLimit = std::chrono::seconds(60);
  static constexpr size_t kQueuedLines = 8;
  static constexpr size_t kShownMessages = 3;

  UnlockPrompt(std::string user, Authenticator& authenticator) : user_(std::move(user)), auth_(authenticator) {}

  // Input while locked. The input that wakes the prompt counts too: a character typed is
  // its first character; an Enter that wakes it ends nothing.
  void Take(const platform::LockInput& input, Clock::time_point now);
  // What the authentication process sent.
  void FromAuth(const auth::Packet& packet, Clock::time_point now);
  // The authentication process ended, broke the protocol or could not start, before a verdict.
  void AuthEnded(Clock::time_point now);
  // Starts attempts, ends the wait, gives up a silent attempt, hides after idle time.
  void Tick(Clock::time_point now);
  // When Tick or View next has something to do: the end of a second of the wait, of the
  // wait, of the silence allowed, of the idle time; nothing while there is nothing to wait for.
  std::optional<Clock::time_point> NextDeadline(Clock::time_point now) const;
  // The lock's own wait after the given number of failed attempts.
  static Clock::duration PaceAfter(int failures);
  void SetKeyboard(const platform::KeyboardState& keyboard) { keyboard_ = keyboard; }

  bool Visible() const { return visible_; }
  bool Unlocked() const { return unlocked_; }
  // Shown for a moment as the lock opens (an expired password); empty for none.
  const std::string& UnlockNotice() const { return unlockNotice_; }
  std::vector<platform::PromptLine> View(Clock::time_point now) const;

 private:
  enum class Attempt { None, Starting, Asking, Checking, Waiting };
  void Wake(Clock::time_point now);
  void Hide();
  void EndLine();
  void AnswerIfTyped(Clock::time_point now);
  void Begin(Clock::time_point now);
  void Fail(const std::string& status, Clock::time_point now);
  void AddMessage(const std::string& message);
  bool AttemptRunning() const { return attempt_ == Attempt::Starting || attempt_ == Attempt::Asking || attempt_ == Attempt::Checking; }

  std::string user_;
  Authenticator& auth_;
  display::FirstMoveRecord firstMove_;
  bool visible_ = false;
  bool unlocked_ = false;
  std::string unlockNotice_;
  Attempt attempt_ = Attempt::None;
  platform::SecretBuffer line_;
  bool lineTooLong_ = false;
  std::deque<std::unique_ptr<platform::SecretBuffer>> entered_;  // lines ended by Enter, not yet asked for
  std::string question_;
  bool echo_ = false;
  std::vector<std::string> messages_;
  std::string status_;
  int answered_ = 0;                  // answers sent in this attempt
  int failures_ = 0;                  // failed attempts that checked an answer
  Clock::duration stackDelay_{};      // the delay the stack asked for in this attempt
  platform::KeyboardState keyboard_;
  Clock::time_point lastInput_{}, lastFromAuth_{}, waitUntil_{};
};
}  // namespace lock
