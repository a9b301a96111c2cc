// The lock's prompt without a display or PAM: attempts, questions, lines typed ahead, the
// wait after a failure, silence and crashes of the authentication process, idle hiding.
#include <gtest/gtest.h>

#include "lock/unlock_prompt.h"

using namespace lock;
using Kind = platform::LockInput::Kind;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {
// Records what the prompt asks of the authentication process.
struct FakeAuth : Authenticator {
  std::vector<std::string> calls;
  void Begin() override { calls.push_back("begin"); }
  void Answer(const platform::SecretBuffer& a) override { calls.push_back("answer " + std::string(a.c_str(), a.size())); }
  void Abandon() override { calls.push_back("abandon"); }
};

platform::LockInput Key(Kind kind) {
  return platform::LockInput{kind};
}

struct Prompt {
  FakeAuth auth;
  UnlockPrompt p{"ann", auth};
  Clock::time_point t = Clock::now();

  void Type(const std::string& text) {
    for (char c : text) {
      platform::LockInput in{Kind::Text};
      in.text = std::string(1, c);
      p.Take(in, t);
    }
  }
  void Press(Kind kind) { p.Take(Key(kind), t); }
  void Said(auth::Type type, const std::string& text = "") { p.FromAuth({type, text}, t); }
  void Pass(Clock::duration d) {
    t += d;
    p.Tick(t);
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const platform::PromptLine& l : p.View(t)) out.push_back(l.text);
    return out;
  }
  bool Shows(const std::string& text) const {
    for (const std::string& l : Texts())
      if (l == text) return true;
    return false;
  }
};
}  // namespace

TEST(UnlockPrompt, AnAttemptBeginsOnWakingAndEachLineAnswersOneQuestion) {
  Prompt x;
  EXPECT_FALSE(x.p.Visible());
  x.Type("s");  // the waking key is the first character
  x.Pass(milliseconds(0));
  EXPECT_EQ(x.auth.calls, std::vector<std::string>{"begin"});
  x.Type("ecret");
  EXPECT_TRUE(x.Shows("Password: ******_"));  // the count only, never the text
  x.Said(auth::kSecretQuestion, "Password: ");
  x.Press(Kind::Enter);
  EXPECT_EQ(x.auth.calls.back(), "answer secret");
  EXPECT_TRUE(x.Shows("Checking..."));
  x.Said(auth::kAccepted);
  EXPECT_TRUE(x.p.Unlocked());
}

TEST(UnlockPrompt, AnEnterThatWakesEndsNothing) {
  Prompt x;
  x.Press(Kind::Enter);
  x.Pass(milliseconds(0));
  x.Said(auth::kSecretQuestion, "Password:");
  EXPECT_EQ(x.auth.calls, std::vector<std::string>{"begin"});
}

TEST(UnlockPrompt, KeysTypedFastBelongToTheNextAttempt) {
  // A wrong password, Enter, the right one and Enter, all before PAM asks anything: each
  // line answers its own attempt.
  Prompt x;
  x.Type("wrong");
  x.Press(Kind::Enter);
  x.Type("secret");
  x.Press(Kind::Enter);
  x.Pass(milliseconds(0));
  x.Said(auth::kSecretQuestion, "Password:");
  EXPECT_EQ(x.auth.calls.back(), "answer wrong");
  x.Said(auth::kRejected, "Authentication failure");
  EXPECT_TRUE(x.Shows("Wrong password (Authentication failure) - wait 1 s"));
  x.Type("x");  // typing goes on through the wait
  x.Pass(milliseconds(999));
  EXPECT_EQ(x.auth.calls.size(), 2u);  // no new attempt during the wait
  x.Pass(milliseconds(1));
  EXPECT_EQ(x.auth.calls.back(), "begin");
  x.Said(auth::kSecretQuestion, "Password:");
  EXPECT_EQ(x.auth.calls.back(), "answer secret");
  EXPECT_TRUE(x.Shows("Password: *_"));  // the character typed after is the start of the next line
}

TEST(UnlockPrompt, EveryQuestionAndMessageOfTheStackIsShown) {
  Prompt x;
  x.Press(Kind::Button);
  x.Pass(milliseconds(0));
  x.Said(auth::kInfo, "Place your finger on the reader");
  x.Said(auth::kVisibleQuestion, "One-time code: ");
  EXPECT_TRUE(x.Shows("Place your finger on the reader"));
  x.Type("4711");
  EXPECT_TRUE(x.Shows("One-time code: 4711_"));  // an echoed answer shows as typed
  EXPECT_TRUE(x.Shows("Type the answer, then Enter"));
  x.Press(Kind::Enter);
  EXPECT_EQ(x.auth.calls.back(), "answer 4711");
  x.Said(auth::kError, "Code accepted; now the password");
  x.Said(auth::kSecretQuestion, "Password: ");
  x.Type("pw");
  EXPECT_TRUE(x.Shows("Password: **_"));
  EXPECT_TRUE(x.Shows("Place your finger on the reader"));  // messages stay
  EXPECT_TRUE(x.Shows("Code accepted; now the password"));
}

TEST(UnlockPrompt, ACrashSilenceOrEscapeIsAFailedAttempt) {
  Prompt crash;
  crash.Type("pw");
  crash.Press(Kind::Enter);
  crash.Pass(milliseconds(0));
  crash.Said(auth::kSecretQuestion, "Password:");
  crash.p.AuthEnded(crash.t);
  EXPECT_FALSE(crash.p.Unlocked());
  EXPECT_TRUE(crash.Shows("The password could not be checked - wait 1 s"));
  crash.Pass(UnlockPrompt::PaceAfter(1));
  EXPECT_EQ(crash.auth.calls.back(), "begin");  // a new attempt after the wait

  Prompt silent;
  silent.Press(Kind::Button);
  silent.Pass(milliseconds(0));
  silent.Pass(UnlockPrompt::kSilenceLimit - seconds(1));
  EXPECT_EQ(silent.auth.calls, std::vector<std::string>{"begin"});
  silent.Pass(seconds(1));
  EXPECT_EQ(silent.auth.calls.back(), "abandon");
  EXPECT_TRUE(silent.Shows("The password check did not answer - wait 1 s"));

  Prompt escape;
  escape.Type("pw");
  escape.Press(Kind::Enter);
  escape.Pass(milliseconds(0));
  escape.Said(auth::kSecretQuestion, "Password:");
  escape.Press(Kind::Escape);  // giving up a check that hangs: it had an answer, so it costs a wait
  EXPECT_EQ(escape.auth.calls.back(), "abandon");
  EXPECT_TRUE(escape.Shows("Check given up - wait 1 s"));
  escape.Pass(milliseconds(999));
  EXPECT_EQ(escape.auth.calls.back(), "abandon");
  escape.Pass(milliseconds(1));
  EXPECT_EQ(escape.auth.calls.back(), "begin");

  Prompt unanswered;  // a stack that hangs before asking anything: given up, begun anew at once
  unanswered.Press(Kind::Button);
  unanswered.Pass(milliseconds(0));
  unanswered.Press(Kind::Escape);
  unanswered.Pass(milliseconds(0));
  EXPECT_EQ(unanswered.auth.calls, (std::vector<std::string>{"begin", "abandon", "begin"}));
}

namespace {
// One wrong password, typed and answered, and the verdict; optionally the stack's delay first.
void FailOnce(Prompt& x, const std::string& delay = "") {
  x.Type("wrong");
  x.Press(Kind::Enter);
  x.Pass(milliseconds(0));
  x.Said(auth::kSecretQuestion, "Password:");
  if (!delay.empty()) x.Said(auth::kFailDelay, delay);
  x.Said(auth::kRejected);
}

// How long after the verdict the next attempt begins.
Clock::duration WaitAfterFailure(Prompt& x) {
  const size_t begun = x.auth.calls.size();
  Clock::duration waited{};
  while (x.auth.calls.size() == begun && waited < std::chrono::minutes(5)) {
    x.Pass(milliseconds(100));
    waited += milliseconds(100);
  }
  return waited;
}
}  // namespace

TEST(UnlockPrompt, TheStacksDelayAndTheLocksOwnPaceAreWaitedOut) {
  // The lock's own pace: a second for each of the first three failures, then doubling, at most 30 s.
  Prompt own;
  const int expected[] = {1, 1, 1, 2, 4, 8, 16, 30, 30};
  for (int seconds : expected) {
    FailOnce(own);
    EXPECT_EQ(WaitAfterFailure(own), std::chrono::seconds(seconds)) << "after " << seconds;
  }
  struct Case {
    const char* delay;
    Clock::duration wait;
    bool crashesAfterDelay;
  } cases[] = {
      {"4000", seconds(4), false},    // pam_faildelay's 4 s
      {"4000", seconds(4), true},     // kept though the process that ran the check crashed
      {"300", seconds(1), false},     // shorter than the lock's own pace
      {"9999999", seconds(60), false},  // a stack cannot shut its owner out
      {"12x", seconds(1), false},     // no number: no delay
  };
  for (const Case& c : cases) {
    Prompt x;
    x.Type("wrong");
    x.Press(Kind::Enter);
    x.Pass(milliseconds(0));
    x.Said(auth::kSecretQuestion, "Password:");
    x.Said(auth::kFailDelay, c.delay);
    if (c.crashesAfterDelay) {
      x.p.AuthEnded(x.t);
    } else {
      x.Said(auth::kRejected);
    }
    EXPECT_EQ(WaitAfterFailure(x), c.wait) << c.delay;
  }
  // The wait is shown counting down, and typing goes on meanwhile.
  Prompt shown;
  FailOnce(shown, "3000");
  EXPECT_TRUE(shown.Shows("Wrong password - wait 3 s"));
  EXPECT_EQ(shown.p.NextDeadline(shown.t), shown.t + seconds(1));
  shown.Pass(milliseconds(1500));
  EXPECT_TRUE(shown.Shows("Wrong password - wait 2 s"));
  EXPECT_EQ(shown.p.NextDeadline(shown.t), shown.t + milliseconds(500));
  shown.Type("abc");
  shown.Pass(milliseconds(1000));
  EXPECT_TRUE(shown.Shows("Wrong password - wait 1 s"));
  EXPECT_TRUE(shown.Shows("Password: ***_"));
}

TEST(UnlockPrompt, AnEmptyLineIsNoPasswordUnlessTheStackAskedMore) {
  // Enter pressed to wake the screen, and again and again: nothing is sent, no attempt fails.
  Prompt x;
  x.Press(Kind::Enter);
  x.Pass(milliseconds(0));
  x.Said(auth::kSecretQuestion, "Password:");
  for (int i = 0; i < 10; ++i) x.Press(Kind::Enter);
  EXPECT_EQ(x.auth.calls, std::vector<std::string>{"begin"});
  EXPECT_FALSE(x.Shows("Checking..."));
  x.Type("secret");
  x.Press(Kind::Enter);
  EXPECT_EQ(x.auth.calls.back(), "answer secret");
  // Typed ahead before the stack asked: the empty lines are passed over, the password is not.
  Prompt ahead;
  ahead.Type("s");
  ahead.Press(Kind::Backspace);
  ahead.Press(Kind::Enter);
  ahead.Press(Kind::Enter);
  ahead.Type("pw");
  ahead.Press(Kind::Enter);
  ahead.Pass(milliseconds(0));
  ahead.Said(auth::kSecretQuestion, "Password:");
  EXPECT_EQ(ahead.auth.calls.back(), "answer pw");
  // A second question of the same conversation may be answered empty (a code left blank).
  ahead.Said(auth::kVisibleQuestion, "Second factor (or nothing): ");
  ahead.Press(Kind::Enter);
  EXPECT_EQ(ahead.auth.calls.back(), "answer ");
}

TEST(UnlockPrompt, ItWaitsForNothingWhileNothingIsDue) {
  Prompt x;
  EXPECT_FALSE(x.p.NextDeadline(x.t));  // hidden: woken only by input
  x.Press(Kind::Button);
  x.Pass(milliseconds(0));
  x.Said(auth::kSecretQuestion, "Password:");
  EXPECT_EQ(x.p.NextDeadline(x.t), x.t + UnlockPrompt::kIdleHide);  // asked: hides when left alone
  x.Type("pw");
  x.Press(Kind::Enter);
  EXPECT_EQ(x.p.NextDeadline(x.t), x.t + UnlockPrompt::kSilenceLimit);  // checking: until it is given up
  x.Said(auth::kAccepted);
  EXPECT_FALSE(x.p.NextDeadline(x.t));
}

TEST(UnlockPrompt, VerdictsOtherThanAcceptedKeepItLocked) {
  struct Case {
    auth::Type type;
    const char* text;
    const char* shown;
  } cases[] = {
      {auth::kRejected, "", "Wrong password - wait 1 s"},
      {auth::kAccountRefused, "User account has expired", "Not unlocked: User account has expired - wait 1 s"},
  };
  for (const Case& c : cases) {
    Prompt x;
    x.Press(Kind::Button);
    x.Pass(milliseconds(0));
    x.Said(c.type, c.text);
    EXPECT_FALSE(x.p.Unlocked());
    EXPECT_TRUE(x.Shows(c.shown)) << c.shown;
  }
  Prompt expired;
  expired.Press(Kind::Button);
  expired.Pass(milliseconds(0));
  expired.Said(auth::kAcceptedExpired, "Authentication token is no longer valid; new one required");
  EXPECT_TRUE(expired.p.Unlocked());
  EXPECT_NE(expired.p.UnlockNotice().find("expired"), std::string::npos);
  // Words still in the pipe of an attempt already given up change nothing.
  Prompt late;
  late.Press(Kind::Button);
  late.Said(auth::kAccepted);
  EXPECT_FALSE(late.p.Unlocked());
}

TEST(UnlockPrompt, ALineTooLongIsRefusedNotCut) {
  Prompt x;
  x.Type(std::string(platform::SecretBuffer::kCapacity + 10, 'a'));
  EXPECT_TRUE(x.Shows("Password: (too long)_"));
  x.Pass(milliseconds(0));
  x.Said(auth::kSecretQuestion, "Password:");
  x.Press(Kind::Enter);
  EXPECT_EQ(x.auth.calls, std::vector<std::string>{"begin"});  // nothing was answered
  EXPECT_TRUE(x.Shows("Too long: at most 511 bytes; nothing was checked"));
  x.Type("ok");
  x.Press(Kind::Enter);
  EXPECT_EQ(x.auth.calls.back(), "answer ok");
}

TEST(UnlockPrompt, EditingKeysAndTheKeyboardState) {
  Prompt x;
  x.Type("pä");
  x.Press(Kind::Backspace);
  x.Type("xy");
  x.Press(Kind::ClearLine);
  x.Type("ab");
  x.Press(Kind::Backspace);
  x.Pass(milliseconds(0));
  x.Said(auth::kSecretQuestion, "Password:");
  x.Press(Kind::Enter);
  EXPECT_EQ(x.auth.calls.back(), "answer a");
  x.p.SetKeyboard({true, "Russian", 2});
  EXPECT_TRUE(x.Shows("Caps Lock is on"));
  EXPECT_TRUE(x.Shows("Keyboard layout: Russian"));
  x.p.SetKeyboard({false, "English (US)", 1});
  EXPECT_FALSE(x.Shows("Keyboard layout: English (US)"));  // one layout: nothing to say
}

TEST(UnlockPrompt, ThePointerWakesItOnlyWhenItMovesAndIdleHidesAndWipes) {
  Prompt x;
  platform::LockInput move{Kind::Motion};
  move.x = 10, move.y = 10;
  x.p.Take(move, x.t);
  EXPECT_FALSE(x.p.Visible());  // the first position is only noted
  move.x = 20, move.y = 30;
  x.p.Take(move, x.t);
  EXPECT_TRUE(x.p.Visible());
  x.Pass(milliseconds(0));
  x.Said(auth::kSecretQuestion, "Password:");
  x.Type("abc");
  x.Pass(UnlockPrompt::kIdleHide);
  EXPECT_FALSE(x.p.Visible());
  EXPECT_EQ(x.auth.calls.back(), "abandon");
  EXPECT_TRUE(x.Texts().empty());
  x.Type("z");
  x.Pass(milliseconds(0));
  x.Said(auth::kSecretQuestion, "Password:");
  EXPECT_TRUE(x.Shows("Password: *_"));  // the old text was wiped
}

TEST(AuthProtocol, PacketsArriveInAnyPiecesAndGarbageBreaksTheStream) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_TRUE(auth::WritePacket(fds[1], auth::kSecretQuestion, std::string("Password: ")));
  ASSERT_TRUE(auth::WritePacket(fds[1], auth::kAccepted, std::string()));
  char bytes[64];
  const ssize_t n = read(fds[0], bytes, sizeof bytes);
  ASSERT_EQ(n, 3 + 10 + 3);
  auth::PacketReader reader;
  for (ssize_t i = 0; i < n; ++i) reader.Add(bytes + i, 1);  // one byte at a time
  std::optional<auth::Packet> a = reader.Next(), b = reader.Next();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->type, auth::kSecretQuestion);
  EXPECT_EQ(a->text, "Password: ");
  EXPECT_EQ(b->type, auth::kAccepted);
  EXPECT_FALSE(reader.Next());
  EXPECT_FALSE(reader.Broken());
  for (const std::string& garbage : {std::string("hello"), std::string("A\xFF\xFF", 3)}) {
    auth::PacketReader broken;
    broken.Add(garbage.data(), garbage.size());
    EXPECT_FALSE(broken.Next());
    EXPECT_TRUE(broken.Broken()) << garbage;
  }
  // The answer the lock sends lands in a secret buffer on the other side.
  platform::SecretBuffer answer;
  answer.Append("pässa", 6);
  ASSERT_TRUE(auth::WritePacket(fds[1], auth::kAnswer, answer.c_str(), answer.size()));
  platform::SecretBuffer received;
  EXPECT_EQ(auth::ReadAnswer(fds[0], received), auth::kAnswer);
  EXPECT_STREQ(received.c_str(), "pässa");
  close(fds[1]);
  EXPECT_FALSE(auth::ReadAnswer(fds[0], received));  // the lock has gone
  close(fds[0]);
}
