/*
 * Keeps a password prompt's state. Take turns input into typed text, a wake-up or a submission.
 * ReadyToCheck, Checking and Rejected carry a check from Enter to its verdict, and Rejected opens
 * a 1.5 s wait. Tick hides and wipes the prompt after 30 s without input, and Lines renders it
 * with one asterisk per typed character.
 */
#include "lock/password_entry.h"

namespace lock {
using Kind = platform::LockInput::Kind;

void PasswordEntry::Wake(Clock::time_point now) {
  // The last verdict is cleared only when the prompt comes back from hidden, not on each key.
  if (!visible_) status_.clear();
  visible_ = true;
  lastInput_ = now;
}

void PasswordEntry::Take(const platform::LockInput& input, Clock::time_point now) {
  switch (input.kind) {
    case Kind::Motion:
      // The pointer's first position is only noted; a move away from it wakes the prompt.
      if (!display::MouseMoveEndsSession(firstMove_, float(input.x), float(input.y), false)) return;
      if (visible_) lastInput_ = now;
      else Wake(now);
      return;
    case Kind::Button: Wake(now); return;
    default: break;
  }
  const bool wasVisible = visible_;
  Wake(now);
  capsLock_ = input.capsLock;
  switch (input.kind) {
    case Kind::Text: typed_.Append(input.text.data(), input.text.size()); break;
    case Kind::Backspace: typed_.RemoveLastCharacter(); break;
    case Kind::Escape: typed_.Clear(); break;
    case Kind::Enter:
      if (wasVisible) submitted_ = true;  // the key that wakes the prompt checks nothing
      break;
    default: break;
  }
}

bool PasswordEntry::ReadyToCheck(Clock::time_point now) const {
  return submitted_ && now >= waitUntil_;
}

void PasswordEntry::Checking() {
  submitted_ = false;
  checking_ = true;
  status_ = "Checking...";
}

void PasswordEntry::Rejected(const std::string& message, Clock::time_point now) {
  checking_ = false;
  typed_.Clear();
  status_ = message.empty() ? "Wrong password" : "Wrong password (" + message + ")";
  // Enter still sets submitted_ during this wait, but ReadyToCheck stays false until waitUntil_
  // passes.
  waitUntil_ = now + kFailureDelay;
  lastInput_ = now;
}

void PasswordEntry::Tick(Clock::time_point now) {
  // A prompt with a submission pending or a check running is never hidden, however long it sits
  // idle.
  if (visible_ && !submitted_ && !checking_ && now - lastInput_ >= kIdleHide) {
    visible_ = false;
    typed_.Clear();
    status_.clear();
  }
}

std::vector<std::string> PasswordEntry::Lines(Clock::time_point now) const {
  if (!visible_) return {};
  int characters = 0;
  // Counts UTF-8 characters, not bytes: continuation bytes (top bits 10) are skipped, so the two
  // bytes of é give one asterisk.
  for (size_t i = 0; i < typed_.size(); ++i) characters += (static_cast<unsigned char>(typed_.c_str()[i]) & 0xC0) != 0x80;
  std::vector<std::string> lines = {"Locked by " + user_, "Password: " + std::string(size_t(characters), '*') + "_"};
  if (now < waitUntil_ && !checking_) lines.push_back(status_ + " - wait a moment");
  else if (!status_.empty()) lines.push_back(status_);
  if (capsLock_) lines.push_back("Caps Lock is on");
  return lines;
}
}  // namespace lock
