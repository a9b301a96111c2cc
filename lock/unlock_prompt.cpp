/*
 * Drives the unlock prompt through one authentication attempt at a time, using the Authenticator
 * it was given (Begin, Answer, Abandon). Take collects typed lines into the queue entered_, and
 * AnswerIfTyped sends the front line whenever a question is pending. FromAuth moves the attempt on
 * for each packet, and AuthEnded fails an attempt whose process went away. Tick fails a silent
 * check, hides an idle prompt and begins the next attempt; NextDeadline tells the caller's poll
 * when Tick is next due.
 */
#include "lock/unlock_prompt.h"

namespace lock {
using Kind = platform::LockInput::Kind;
using Line = platform::PromptLine;

namespace {
std::string WithoutTrailingBlanks(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

// Whole seconds still to wait, rounded up: what the countdown shows.
long SecondsLeft(Clock::time_point until, Clock::time_point now) {
  const auto left = until - now;
  // Rounds up by adding one second less one tick before the integer division: 2.3 s left gives 3,
  // exactly 2 s gives 2.
  return long((left + std::chrono::seconds(1) - Clock::duration(1)) / std::chrono::seconds(1));
}

// The delay the stack asked for, in milliseconds; anything else asks for none.
Clock::duration DelayFrom(const std::string& text) {
  long long ms = 0;
  for (char c : text) {
    // A non-digit, or a value already above a billion, yields zero; checking before the multiply
    // keeps the count from overflowing. "2000" gives 2 s, and an empty text gives zero.
    if (c < '0' || c > '9' || ms > 1'000'000'000) return {};
    ms = ms * 10 + (c - '0');
  }
  return std::chrono::milliseconds(ms);
}
}  // namespace

Clock::duration UnlockPrompt::PaceAfter(int failures) {
  if (failures <= 3) return std::chrono::seconds(1);
  // Doubles from the fourth failure: 4 gives 2 s, 5 gives 4 s and 7 gives 16 s. The shift stops at
  // 5, so from the eighth failure on, 32 s is cut to 30 s.
  return std::chrono::seconds(std::min(30, 1 << std::min(failures - 3, 5)));
}

void UnlockPrompt::Wake(Clock::time_point now) {
  visible_ = true;
  lastInput_ = now;
}

void UnlockPrompt::Hide() {
  if (AttemptRunning()) auth_.Abandon();
  attempt_ = Attempt::None;
  visible_ = false;
  line_.Clear();
  lineTooLong_ = false;
  entered_.clear();  // each buffer wipes itself
  question_.clear();
  messages_.clear();
  status_.clear();
}

void UnlockPrompt::Take(const platform::LockInput& input, Clock::time_point now) {
  switch (input.kind) {
    case Kind::Motion:
      // The pointer's first position is only noted; a move away from it wakes the prompt.
      if (MouseMoveEndsSession(firstMove_, float(input.x), float(input.y), false) || visible_) Wake(now);
      return;
    case Kind::Button: Wake(now); return;
    default: break;
  }
  const bool wasVisible = visible_;
  Wake(now);
  switch (input.kind) {
    case Kind::Text:
      // Once a line overflows the buffer it is marked too long, and typing and Backspace leave it
      // alone until Enter, Escape or ClearLine drops it, so no cut-off password is ever sent.
      if (!lineTooLong_ && !line_.Append(input.text.data(), input.text.size())) lineTooLong_ = true;
      break;
    case Kind::Backspace:
      if (!lineTooLong_) line_.RemoveLastCharacter();
      break;
    case Kind::ClearLine:
      line_.Clear();
      lineTooLong_ = false;
      break;
    case Kind::Escape:
      // Everything typed goes, the lines typed ahead too.
      line_.Clear();
      lineTooLong_ = false;
      entered_.clear();
      if (attempt_ == Attempt::Checking || attempt_ == Attempt::Starting) {
        // A check that takes too long (a module that hangs) is given up. One that had an
        // answer was a guess: it costs the wait of a failure. One that had none begins anew.
        auth_.Abandon();
        if (answered_ > 0) {
          Fail("Check given up", now);
        } else {
          attempt_ = Attempt::None;
          status_ = "Check given up";
        }
      }
      break;
    case Kind::Enter:
      if (wasVisible) EndLine();  // the key that wakes the prompt ends nothing
      break;
    default: break;
  }
  AnswerIfTyped(now);
}

void UnlockPrompt::EndLine() {
  if (lineTooLong_) {
    status_ = "Too long: at most " + std::to_string(platform::SecretBuffer::kCapacity - 1) + " bytes; nothing was checked";
  } else if (entered_.size() >= kQueuedLines) {
    status_ = "Too much typed ahead; that line was dropped";
  } else {
    entered_.push_back(std::make_unique<platform::SecretBuffer>());
    // Each ended line goes into a buffer of its own, so lines can be typed ahead while a check
    // runs.
    entered_.back()->TakeFrom(line_);
  }
  line_.Clear();
  lineTooLong_ = false;
}

void UnlockPrompt::AnswerIfTyped(Clock::time_point now) {
  if (attempt_ != Attempt::Asking) return;
  // Enter pressed to wake the screen, or again while nothing is typed, is no password.
  while (!entered_.empty() && entered_.front()->empty() && answered_ == 0) entered_.pop_front();
  if (entered_.empty()) return;
  auth_.Answer(*entered_.front());
  entered_.pop_front();  // wiped as it goes
  ++answered_;
  attempt_ = Attempt::Checking;
  status_.clear();
  // The silence limit counts from the moment the answer went out.
  lastFromAuth_ = now;
}

void UnlockPrompt::Begin(Clock::time_point now) {
  attempt_ = Attempt::Starting;
  question_.clear();
  echo_ = false;
  answered_ = 0;
  stackDelay_ = {};
  lastFromAuth_ = now;
  // The per-attempt state is reset before the new process starts, so no question or stack delay of
  // the last attempt carries over.
  auth_.Begin();
}

void UnlockPrompt::Fail(const std::string& status, Clock::time_point now) {
  // Only an attempt that got an answer counts towards the pace.
  if (answered_ > 0) ++failures_;
  attempt_ = Attempt::Waiting;
  status_ = status;
  question_.clear();
  // The longer of the pace and the stack's delay applies: at the fifth failure (4 s) with a 2000
  // ms stack delay, the wait is 4 s.
  waitUntil_ = now + std::max(PaceAfter(failures_), stackDelay_);
  // Idle time counts from the failure at the earliest, so the prompt is not hidden as soon as the
  // next question comes.
  lastInput_ = std::max(lastInput_, now);
}

void UnlockPrompt::AddMessage(const std::string& message) {
  // Empty messages and a repeat of the last one are dropped; only the newest kShownMessages stay.
  if (message.empty() || (!messages_.empty() && messages_.back() == message)) return;
  messages_.push_back(message);
  if (messages_.size() > kShownMessages) messages_.erase(messages_.begin());
}

void UnlockPrompt::FromAuth(const auth::Packet& packet, Clock::time_point now) {
  if (!AttemptRunning()) return;  // an attempt given up may still have had words in the pipe
  lastFromAuth_ = now;
  switch (packet.type) {
    case auth::kSecretQuestion:
    case auth::kVisibleQuestion:
      attempt_ = Attempt::Asking;
      question_ = WithoutTrailingBlanks(packet.text);
      echo_ = packet.type == auth::kVisibleQuestion;
      AnswerIfTyped(now);
      break;
    case auth::kInfo:
    case auth::kError: AddMessage(packet.text); break;
    case auth::kFailDelay:
      // The stack's delay only takes effect when Fail takes the longer of it and the pace.
      stackDelay_ = std::min<Clock::duration>(DelayFrom(packet.text), kLongestStackDelay);
      break;
    case auth::kAccepted: unlocked_ = true; break;
    case auth::kAcceptedExpired:
      unlocked_ = true;
      unlockNotice_ = "Your password has expired (" + packet.text + "): change it with passwd";
      break;
    case auth::kAccountRefused:
      Fail("Not unlocked: " + (packet.text.empty() ? std::string("the account is refused") : packet.text), now);
      break;
    case auth::kRejected:
    // Any other type is taken as a rejection.
    default:
      Fail(packet.text.empty() ? "Wrong password" : "Wrong password (" + packet.text + ")", now);
      break;
  }
}

void UnlockPrompt::AuthEnded(Clock::time_point now) {
  if (AttemptRunning()) Fail("The password could not be checked", now);
}

void UnlockPrompt::Tick(Clock::time_point now) {
  if (!visible_ || unlocked_) return;
  // Silence counts only while the process owes a packet; a question waiting for the user is no
  // silence.
  if (AttemptRunning() && attempt_ != Attempt::Asking && now - lastFromAuth_ >= kSilenceLimit) {
    auth_.Abandon();
    Fail("The password check did not answer", now);
  }
  const bool waitingForUser = attempt_ == Attempt::Asking || attempt_ == Attempt::None;
  // The prompt is hidden only while the user has the next move and nothing is queued; Hide
  // abandons the waiting process too.
  if (waitingForUser && entered_.empty() && now - lastInput_ >= kIdleHide) {
    Hide();
    return;
  }
  // An attempt begins as soon as the prompt is up, before any line is entered.
  if (attempt_ == Attempt::None || (attempt_ == Attempt::Waiting && now >= waitUntil_)) Begin(now);
}

std::optional<Clock::time_point> UnlockPrompt::NextDeadline(Clock::time_point now) const {
  if (!visible_ || unlocked_) return std::nullopt;
  std::optional<Clock::time_point> next;
  auto consider = [&](Clock::time_point t) { next = next ? std::min(*next, t) : t; };
  if (attempt_ == Attempt::Waiting) {
    // The countdown shows whole seconds: the next change, and at last the end of the wait.
    const long left = SecondsLeft(waitUntil_, now);
    // Wakes when the shown seconds drop: with 2.4 s left it shows 3, and the next deadline comes
    // 0.4 s later, when 2 s are left.
    consider(left > 1 ? waitUntil_ - std::chrono::seconds(left - 1) : waitUntil_);
  }
  if (AttemptRunning() && attempt_ != Attempt::Asking) consider(lastFromAuth_ + kSilenceLimit);
  if ((attempt_ == Attempt::Asking || attempt_ == Attempt::None) && entered_.empty()) consider(lastInput_ + kIdleHide);
  if (attempt_ == Attempt::None) consider(now);
  return next;
}

std::vector<Line> UnlockPrompt::View(Clock::time_point now) const {
  // This notice is shown even while the prompt is hidden.
  if (unlocked_ && !unlockNotice_.empty()) return {{Line::Kind::Title, "Unlocked"}, {Line::Kind::Notice, unlockNotice_}};
  if (!visible_) return {};
  std::vector<Line> lines = {
      {Line::Kind::Title, "Locked by " + user_},
      {Line::Kind::Text, echo_ ? "Type the answer, then Enter" : "Type your password, then Enter"},
  };
  const std::string question = question_.empty() ? "Password:" : question_;
  std::string field = lineTooLong_ ? "(too long)" : echo_ ? std::string(line_.c_str(), line_.size()) : std::string(line_.Characters(), '*');
  lines.push_back({Line::Kind::Field, question + " " + field + "_"});
  for (const std::string& m : messages_) lines.push_back({Line::Kind::Text, m});
  if (attempt_ == Attempt::Checking) lines.push_back({Line::Kind::Notice, "Checking..."});
  else if (attempt_ == Attempt::Waiting && now < waitUntil_)
    lines.push_back({Line::Kind::Refusal, status_ + " - wait " + std::to_string(SecondsLeft(waitUntil_, now)) + " s"});
  else if (!status_.empty()) lines.push_back({Line::Kind::Notice, status_});
  if (keyboard_.capsLock) lines.push_back({Line::Kind::Notice, "Caps Lock is on"});
  if (keyboard_.layouts > 1) lines.push_back({Line::Kind::Text, "Keyboard layout: " + keyboard_.layout});
  return lines;
}
}  // namespace lock
