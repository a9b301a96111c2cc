// The lock's prompt state without a display: waking, typing, the wait after a failure.
#include <gtest/gtest.h>

#include "lock/password_entry.h"

using namespace lock;
using Kind = platform::LockInput::Kind;

namespace {
// Builds a Text event carrying t.
platform::LockInput Text(const std::string& t) {
  platform::LockInput in{Kind::Text};
  in.text = t;
  return in;
}
// Builds a key event of the given kind, with the Caps Lock state it reports.
platform::LockInput Key(Kind kind, bool caps = false) {
  platform::LockInput in{kind};
  in.capsLock = caps;
  return in;
}
// Copies the typed buffer through c_str and size.
std::string Typed(const PasswordEntry& e) {
  return std::string(e.Typed().c_str(), e.Typed().size());
}
}  // namespace

// Enter on a hidden prompt only shows it; in the second entry, "sex", then Backspace, then "c"
// leaves "sec".
TEST(PasswordEntry, TheWakingKeyIsTheFirstCharacterAndEnterOnlyWakes) {
  const Clock::time_point t0 = Clock::now();
  PasswordEntry e("ann");
  EXPECT_FALSE(e.Visible());
  e.Take(Key(Kind::Enter), t0);
  EXPECT_TRUE(e.Visible());
  EXPECT_FALSE(e.ReadyToCheck(t0));  // the key that woke the prompt checks nothing
  PasswordEntry f("ann");
  for (const char* c : {"s", "e", "x"}) f.Take(Text(c), t0);
  f.Take(Key(Kind::Backspace), t0);
  f.Take(Text("c"), t0);
  EXPECT_EQ(Typed(f), "sec");
  f.Take(Key(Kind::Enter), t0);
  EXPECT_TRUE(f.ReadyToCheck(t0));
  EXPECT_EQ(f.Lines(t0)[1], "Password: ***_");  // the count only, never the text
  // Escape wipes everything typed so far.
  f.Take(Key(Kind::Escape), t0);
  EXPECT_EQ(Typed(f), "");
}

TEST(PasswordEntry, TypingGoesOnThroughTheWaitAfterAFailure) {
  const Clock::time_point t0 = Clock::now();
  PasswordEntry e("ann");
  e.Take(Text("x"), t0);
  e.Take(Key(Kind::Enter), t0);
  // Checking and then Rejected is the order a failed check goes through.
  e.Checking();
  e.Rejected("Authentication failure", t0);
  EXPECT_EQ(Typed(e), "");  // the wrong text is wiped
  EXPECT_EQ(e.Lines(t0)[2], "Wrong password (Authentication failure) - wait a moment");
  // Typing and Enter during the wait are kept, and the check waits until kFailureDelay has passed
  // since the rejection; at 1000 ms it is still waiting.
  for (const char* c : {"o", "k"}) e.Take(Text(c), t0 + std::chrono::milliseconds(100));
  e.Take(Key(Kind::Enter), t0 + std::chrono::milliseconds(200));
  EXPECT_FALSE(e.ReadyToCheck(t0 + std::chrono::milliseconds(1000)));
  EXPECT_TRUE(e.ReadyToCheck(t0 + PasswordEntry::kFailureDelay));
  EXPECT_EQ(Typed(e), "ok");
}

TEST(PasswordEntry, CapsLockPointerAndIdle) {
  const Clock::time_point t0 = Clock::now();
  PasswordEntry e("ann");
  // The first motion only records the pointer; moving to a different position shows the prompt.
  platform::LockInput move{Kind::Motion};
  move.x = 10, move.y = 10;
  e.Take(move, t0);
  EXPECT_FALSE(e.Visible());  // the first position is only noted
  move.x = 20, move.y = 30;
  e.Take(move, t0);
  EXPECT_TRUE(e.Visible());
  // A key reporting Caps Lock adds the warning as the last line.
  e.Take(Key(Kind::OtherKey, true), t0);
  EXPECT_EQ(e.Lines(t0).back(), "Caps Lock is on");
  e.Take(Text("a"), t0);
  // After kIdleHide with no input, Tick hides the prompt and wipes what was typed.
  e.Tick(t0 + PasswordEntry::kIdleHide);
  EXPECT_FALSE(e.Visible());
  EXPECT_EQ(Typed(e), "");
}
