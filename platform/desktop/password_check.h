// The screen-saver password check (VerifyScreenSavePwd): PAM (service "tessarin") started
// for the locking user by name, checking the text typed into the lock's prompt.
//
// Provided: the typed text held in a fixed buffer of ours and wiped after use, never
// logged; no environment variable changes the check; PAM's messages for the prompt to
// show. It fails closed: PAM that cannot be started, a module error, a second question or
// a changed user name are all a wrong password. PAM's own delay after a failure is replaced
// by the lock's, during which typing goes on.
// Not provided: changing the password, smart cards or modules that ask more than once.
#pragma once
#include <cstddef>
#include <optional>
#include <string>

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

enum class PamOutcome { Accepted, Rejected };

// The name of the user who runs the program; nothing when the account has no entry.
std::optional<std::string> LockingUserName();

// Whether PAM can be started for the service and user (nothing is asked); why when not.
// confdir is for tests only (a private configuration folder); the program passes nullptr.
bool PamCanStart(const char* service, const std::string& user, const char* confdir, std::string* why);

// Checks the typed password for that user. Accepted only when PAM says so for that same
// user; any failure, PAM's own included, is a rejection. The credentials are refreshed on
// success. message receives what PAM said, for the prompt to show.
PamOutcome Authenticate(const char* service, const std::string& user, const char* confdir,
                        const SecretBuffer& password, std::string* message);
}  // namespace platform
