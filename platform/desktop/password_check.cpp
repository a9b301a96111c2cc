#include "platform/desktop/password_check.h"

#include <pwd.h>
#include <security/pam_appl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/system/debug_log.h"

namespace platform {

SecretBuffer::SecretBuffer() {
  explicit_bzero(data_, sizeof data_);
}
SecretBuffer::~SecretBuffer() {
  Clear();
}
bool SecretBuffer::Append(const char* utf8, size_t n) {
  if (size_ + n + 1 > kCapacity) return false;
  std::memcpy(data_ + size_, utf8, n);
  size_ += n;
  data_[size_] = '\0';
  return true;
}
void SecretBuffer::RemoveLastCharacter() {
  while (size_ > 0) {
    unsigned char c = static_cast<unsigned char>(data_[--size_]);
    data_[size_] = '\0';
    if ((c & 0xC0) != 0x80) break;  // stop at the first byte of a UTF-8 character
  }
}
void SecretBuffer::Clear() {
  explicit_bzero(data_, sizeof data_);
  size_ = 0;
}

namespace {
// Answers PAM with the text the user typed; a second question (a module asking for more
// than the password) has no answer and fails the check. Messages are kept to be shown.
struct Conversation {
  const SecretBuffer* password;
  std::string* message;
  int questions = 0;
};

int Converse(int count, const struct pam_message** messages, struct pam_response** responses, void* data) {
  auto* c = static_cast<Conversation*>(data);
  if (count <= 0 || count > PAM_MAX_NUM_MSG) return PAM_CONV_ERR;
  auto* out = static_cast<pam_response*>(std::calloc(size_t(count), sizeof(pam_response)));
  if (out == nullptr) return PAM_BUF_ERR;
  for (int i = 0; i < count; ++i) {
    const pam_message* m = messages[i];
    if (m->msg_style == PAM_PROMPT_ECHO_OFF || m->msg_style == PAM_PROMPT_ECHO_ON) {
      if (++c->questions > 1) {
        for (int k = 0; k < i; ++k)
          if (out[k].resp) {
            explicit_bzero(out[k].resp, std::strlen(out[k].resp));
            std::free(out[k].resp);
          }
        std::free(out);
        return PAM_CONV_ERR;
      }
      out[i].resp = strndup(c->password->c_str(), c->password->size());  // PAM takes and frees this copy
    } else if (m->msg && c->message) {
      *c->message = m->msg;
    }
  }
  *responses = out;
  return PAM_SUCCESS;
}

// The lock keeps its own delay after a failure, during which typing goes on.
void NoDelay(int, unsigned, void*) {}

// The program's PAM service starts through pam_start; tests name a private configuration.
int StartPam(const char* service, const std::string& user, const char* confdir, pam_conv* conv, pam_handle_t** h) {
  if (confdir == nullptr) return pam_start(service, user.c_str(), conv, h);
  return pam_start_confdir(service, user.c_str(), conv, confdir, h);
}
}  // namespace

std::optional<std::string> LockingUserName() {
  struct passwd* pw = getpwuid(getuid());
  if (pw == nullptr || pw->pw_name == nullptr || *pw->pw_name == '\0') return std::nullopt;
  return std::string(pw->pw_name);
}

bool PamCanStart(const char* service, const std::string& user, const char* confdir, std::string* why) {
  SecretBuffer none;
  Conversation c{&none, nullptr};
  struct pam_conv conv {Converse, &c};
  pam_handle_t* handle = nullptr;
  int r = StartPam(service, user, confdir, &conv, &handle);
  if (r != PAM_SUCCESS || handle == nullptr) {
    if (why) *why = handle ? pam_strerror(handle, r) : "PAM could not be started";
    if (handle) pam_end(handle, r);
    return false;
  }
  pam_end(handle, PAM_SUCCESS);
  return true;
}

PamOutcome Authenticate(const char* service, const std::string& user, const char* confdir,
                        const SecretBuffer& password, std::string* message) {
  Conversation c{&password, message};
  struct pam_conv conv {Converse, &c};
  pam_handle_t* handle = nullptr;
  int r = StartPam(service, user, confdir, &conv, &handle);
  if (r != PAM_SUCCESS || handle == nullptr) {
    // Failing closed: a check that cannot be made is a wrong password.
    DebugSkip("password check", "PAM cannot be started; the lock stays");
    if (handle) pam_end(handle, r);
    return PamOutcome::Rejected;
  }
  pam_set_item(handle, PAM_FAIL_DELAY, reinterpret_cast<const void*>(&NoDelay));
  r = pam_authenticate(handle, 0);
  // The name PAM ended up with must still be the locking user's.
  const void* item = nullptr;
  if (r == PAM_SUCCESS && (pam_get_item(handle, PAM_USER, &item) != PAM_SUCCESS || item == nullptr ||
                           user != static_cast<const char*>(item)))
    r = PAM_AUTH_ERR;
  if (r == PAM_SUCCESS) pam_setcred(handle, PAM_REFRESH_CRED);  // renews Kerberos tickets and the like
  if (r != PAM_SUCCESS && message && message->empty()) *message = pam_strerror(handle, r);
  pam_end(handle, r);
  if (r != PAM_SUCCESS) DebugSkip("password check", "not accepted");
  return r == PAM_SUCCESS ? PamOutcome::Accepted : PamOutcome::Rejected;
}
}  // namespace platform
