#include "platform/desktop/password_check.h"

#include <pwd.h>
#include <security/pam_appl.h>
#include <unistd.h>

#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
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
struct Conversation {
  PamPrompter* prompter;
  bool cancelled = false;
};

int Converse(int count, const struct pam_message** messages, struct pam_response** responses, void* data) {
  auto* c = static_cast<Conversation*>(data);
  if (count <= 0 || count > PAM_MAX_NUM_MSG) return PAM_CONV_ERR;
  auto* out = static_cast<pam_response*>(std::calloc(size_t(count), sizeof(pam_response)));
  if (out == nullptr) return PAM_BUF_ERR;
  for (int i = 0; i < count; ++i) {
    const pam_message* m = messages[i];
    std::string text = m->msg ? m->msg : "";
    if (m->msg_style == PAM_PROMPT_ECHO_OFF || m->msg_style == PAM_PROMPT_ECHO_ON) {
      SecretBuffer answer;
      if (!c->prompter->Ask(text, m->msg_style == PAM_PROMPT_ECHO_ON, answer)) {
        c->cancelled = true;
        for (int k = 0; k < i; ++k)
          if (out[k].resp) {
            explicit_bzero(out[k].resp, std::strlen(out[k].resp));
            std::free(out[k].resp);
          }
        std::free(out);
        return PAM_CONV_ERR;
      }
      out[i].resp = strndup(answer.c_str(), answer.size());  // PAM takes and frees this copy
    } else {
      c->prompter->Tell(text);
    }
  }
  *responses = out;
  return PAM_SUCCESS;
}

// PAM's delay after a failure would freeze the frames: the prompt waits instead.
void NoDelay(int, unsigned, void*) {}

std::string CurrentUserName() {
  struct passwd* pw = getpwuid(getuid());
  return pw && pw->pw_name ? pw->pw_name : "";
}

// The prompt in the display's style: black, green text, the typed text shown as bullets.
class PasswordPrompt : public QDialog {
 public:
  PasswordPrompt(QWidget* over, SecretBuffer& answer) : QDialog(over, Qt::FramelessWindowHint), answer_(answer) {
    setModal(true);
    setStyleSheet("background: black; color: #00ff00; border: 1px solid #00ff00;");
    auto* layout = new QVBoxLayout(this);
    message_ = new QLabel(this);
    field_ = new QLabel(this);
    field_->setMinimumWidth(280);
    layout->addWidget(message_);
    layout->addWidget(field_);
    field_->setStyleSheet("border: 1px solid #00aa00; padding: 4px;");
  }
  bool Ask(const std::string& message, bool echo) {
    echo_ = echo;
    message_->setText(QString::fromStdString(message.empty() ? "Password:" : message));
    Refresh();
    if (parentWidget()) move(parentWidget()->geometry().center() - QPoint(width() / 2, height() / 2));
    return exec() == QDialog::Accepted;
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    switch (e->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter: accept(); return;
      case Qt::Key_Escape: reject(); return;
      case Qt::Key_Backspace: answer_.RemoveLastCharacter(); break;
      default: {
        QByteArray utf8 = e->text().toUtf8();
        if (!utf8.isEmpty() && static_cast<unsigned char>(utf8[0]) >= 0x20) answer_.Append(utf8.constData(), size_t(utf8.size()));
        explicit_bzero(utf8.data(), size_t(utf8.size()));
      }
    }
    Refresh();
  }

 private:
  void Refresh() {
    // Only the count of characters is shown, never the text (unless PAM asks with echo on).
    QString shown = echo_ ? QString::fromUtf8(answer_.c_str()) : QString(CharacterCount(), QChar(0x25CF));
    field_->setText(shown + "_");
  }
  int CharacterCount() const {
    int n = 0;
    for (size_t i = 0; i < answer_.size(); ++i) n += (static_cast<unsigned char>(answer_.c_str()[i]) & 0xC0) != 0x80;
    return n;
  }
  SecretBuffer& answer_;
  QLabel* message_;
  QLabel* field_;
  bool echo_ = false;
};

class DialogPrompter : public PamPrompter {
 public:
  explicit DialogPrompter(QWidget* over) : over_(over) {}
  bool Ask(const std::string& message, bool echo, SecretBuffer& answer) override {
    PasswordPrompt prompt(over_, answer);
    return prompt.Ask(message, echo);
  }
  void Tell(const std::string& message) override { lastMessage = message; }
  std::string lastMessage;

 private:
  QWidget* over_;
};

void WaitWithoutBlocking(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}
}  // namespace

PamOutcome AuthenticateCurrentUser(const char* service, const char* confdir, PamPrompter& prompter) {
  Conversation c{&prompter};
  struct pam_conv conv {Converse, &c};
  pam_handle_t* handle = nullptr;
  std::string user = CurrentUserName();
  int r = pam_start_confdir(service, user.empty() ? nullptr : user.c_str(), &conv, confdir, &handle);
  if (r != PAM_SUCCESS || handle == nullptr) {
    DebugSkip("password check", "PAM cannot be used; the check is skipped");
    return PamOutcome::Unavailable;
  }
  pam_set_item(handle, PAM_FAIL_DELAY, reinterpret_cast<const void*>(&NoDelay));
  r = pam_authenticate(handle, 0);
  pam_end(handle, r);
  if (r != PAM_SUCCESS) DebugSkip("password check", c.cancelled ? "cancelled" : "not accepted");
  return r == PAM_SUCCESS ? PamOutcome::Accepted : PamOutcome::Rejected;
}

bool VerifyScreenSavePwd(QWidget* over) {
  DialogPrompter prompter(over);
  PamOutcome outcome = AuthenticateCurrentUser("tessarin", nullptr, prompter);
  if (outcome == PamOutcome::Rejected) WaitWithoutBlocking(1500);  // instead of PAM's own delay
  return outcome != PamOutcome::Rejected;
}
}  // namespace platform
