// The screen-saver password check (VerifyScreenSavePwd): a modal prompt over the display
// window, and PAM (service "tessarin") authenticating the user who runs the program.
//
// Provided: PAM's own prompts and messages shown in the prompt, echo off; the typed
// text held in a fixed buffer of ours and wiped after use, never logged; no environment
// variable changes the check. When PAM cannot be started at all the check is skipped
// (so a run can always end); any other PAM failure is a wrong password. PAM's delay after
// a failure is taken without blocking the event loop.
// Not provided: changing the password, smart cards that need more than text prompts.
#pragma once
#include <cstddef>
#include <string>

class QWidget;

namespace platform {

// Text that must not outlive its use: fixed storage, wiped on clear and destruction.
class SecretBuffer {
 public:
  static constexpr size_t kCapacity = 512;
  SecretBuffer();
  ~SecretBuffer();
  SecretBuffer(const SecretBuffer&) = delete;
  SecretBuffer& operator=(const SecretBuffer&) = delete;
  bool Append(const char* utf8, size_t n);
  void RemoveLastCharacter();
  void Clear();
  const char* c_str() const { return data_; }
  size_t size() const { return size_; }

 private:
  char data_[kCapacity];
  size_t size_ = 0;
};

// Asks for one answer; false when cancelled.
class PamPrompter {
 public:
  virtual ~PamPrompter() = default;
  virtual bool Ask(const std::string& message, bool echo, SecretBuffer& answer) = 0;
  virtual void Tell(const std::string& message) = 0;
};

enum class PamOutcome { Accepted, Rejected, Unavailable };

// confdir is for tests only (a private configuration folder); the program passes nullptr.
PamOutcome AuthenticateCurrentUser(const char* service, const char* confdir, PamPrompter& prompter);

// The prompt over the given window; true when the right password was given (or the
// check cannot be made at all).
bool VerifyScreenSavePwd(QWidget* over);
}  // namespace platform
