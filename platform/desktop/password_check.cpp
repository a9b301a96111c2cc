#include "platform/desktop/password_check.h"

#include <security/pam_appl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/system/debug_log.h"

namespace platform {
namespace {
void FreeResponses(pam_response* out, int count) {
  for (int k = 0; k < count; ++k)
    if (out[k].resp) {
      explicit_bzero(out[k].resp, std::strlen(out[k].resp));
      std::free(out[k].resp);
    }
  std::free(out);
}

// What PAM's callbacks are given: the dialogue, and where the stack's delay is noted.
struct Conversation {
  PamDialogue* dialogue;
  unsigned delayMicroseconds = 0;
};

// Passes each of PAM's messages to the dialogue in turn; a question without an answer ends
// the conversation with an error, which fails the check.
int Converse(int count, const struct pam_message** messages, struct pam_response** responses, void* data) {
  PamDialogue* dialogue = static_cast<Conversation*>(data)->dialogue;
  if (count <= 0 || count > PAM_MAX_NUM_MSG) return PAM_CONV_ERR;
  auto* out = static_cast<pam_response*>(std::calloc(size_t(count), sizeof(pam_response)));
  if (out == nullptr) return PAM_BUF_ERR;
  for (int i = 0; i < count; ++i) {
    const pam_message* m = messages[i];
    const std::string text = m->msg ? m->msg : "";
    switch (m->msg_style) {
      case PAM_PROMPT_ECHO_OFF:
      case PAM_PROMPT_ECHO_ON: {
        SecretBuffer answer;
        if (!dialogue->Ask(text, m->msg_style == PAM_PROMPT_ECHO_ON, answer)) {
          FreeResponses(out, count);
          return PAM_CONV_ERR;
        }
        out[i].resp = strndup(answer.c_str(), answer.size());  // PAM takes and frees this copy
        if (out[i].resp == nullptr) {
          FreeResponses(out, count);
          return PAM_BUF_ERR;
        }
        break;
      }
      case PAM_ERROR_MSG: dialogue->Tell(text, true); break;
      case PAM_TEXT_INFO: dialogue->Tell(text, false); break;
      default:  // a kind of message we cannot answer
        FreeResponses(out, count);
        return PAM_CONV_ERR;
    }
  }
  *responses = out;
  return PAM_SUCCESS;
}

// The delay the stack asks for after a failure (pam_faildelay, pam_unix's own) is noted, not
// slept here: the lock waits it out itself, typing going on meanwhile, and keeps the wait
// whatever becomes of this process.
void NoteDelay(int status, unsigned microseconds, void* data) {
  if (status != PAM_SUCCESS) static_cast<Conversation*>(data)->delayMicroseconds = microseconds;
}

// The program's PAM service starts through pam_start; tests name a private configuration.
int StartPam(const char* service, const std::string& user, const char* confdir, pam_conv* conv, pam_handle_t** h) {
  if (confdir == nullptr) return pam_start(service, user.c_str(), conv, h);
  return pam_start_confdir(service, user.c_str(), conv, confdir, h);
}

class SilentDialogue : public PamDialogue {
 public:
  bool Ask(const std::string&, bool, SecretBuffer&) override { return false; }
  void Tell(const std::string&, bool) override {}
};

bool SameUser(pam_handle_t* handle, const std::string& user) {
  const void* item = nullptr;
  return pam_get_item(handle, PAM_USER, &item) == PAM_SUCCESS && item != nullptr &&
         user == static_cast<const char*>(item);
}
}  // namespace

bool PamCanStart(const char* service, const std::string& user, const char* confdir, std::string* why) {
  SilentDialogue silent;
  Conversation conversation{&silent};
  struct pam_conv conv {Converse, &conversation};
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

PamResult Authenticate(const char* service, const std::string& user, const char* confdir, PamDialogue& dialogue) {
  PamResult result;
  Conversation conversation{&dialogue};
  struct pam_conv conv {Converse, &conversation};
  pam_handle_t* handle = nullptr;
  int r = StartPam(service, user, confdir, &conv, &handle);
  if (r != PAM_SUCCESS || handle == nullptr) {
    // Failing closed: a check that cannot be made is a rejection.
    DebugSkip("password check", "PAM cannot be started; the lock stays");
    result.message = "PAM cannot be started";
    if (handle) pam_end(handle, r);
    return result;
  }
  pam_set_item(handle, PAM_FAIL_DELAY, reinterpret_cast<const void*>(&NoteDelay));
  r = pam_authenticate(handle, 0);
  result.failDelay = std::chrono::milliseconds((conversation.delayMicroseconds + 999) / 1000);
  if (r == PAM_SUCCESS && !SameUser(handle, user)) r = PAM_AUTH_ERR;  // a module changed the user
  bool expired = false;
  if (r == PAM_SUCCESS) {
    // The account rules too: an expired or locked account stays locked out. A password that
    // must be changed is still the right password: the lock opens and says so.
    const int account = pam_acct_mgmt(handle, 0);
    if (account == PAM_NEW_AUTHTOK_REQD) expired = true;
    else r = account;
    result.accountRefused = r != PAM_SUCCESS;
  }
  if (r == PAM_SUCCESS) pam_setcred(handle, PAM_REFRESH_CRED);  // renews Kerberos tickets and the like
  if (r != PAM_SUCCESS) result.message = pam_strerror(handle, r);
  else if (expired) result.message = pam_strerror(handle, PAM_NEW_AUTHTOK_REQD);
  pam_end(handle, r);
  if (r != PAM_SUCCESS) DebugSkip("password check", "not accepted");
  result.outcome = r != PAM_SUCCESS ? PamOutcome::Rejected : expired ? PamOutcome::AcceptedPasswordExpired : PamOutcome::Accepted;
  return result;
}
}  // namespace platform
