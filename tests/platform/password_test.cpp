// The password check against a private PAM configuration: pam_permit, pam_deny, pam_unix
// and the tests' own module (more questions, account rules).
#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "platform/desktop/password_check.h"
#include "tests/support/temp_dir.h"

using namespace platform;

namespace {
const std::string kTestModule = TESSARIN_BINARY_DIR "/test-modules/pam_tessarin_test.so";

// Answers questions from a list and keeps what PAM said.
struct ScriptedDialogue : PamDialogue {
  // Answers are used front first, one per question PAM asks.
  std::deque<std::string> answers;
  std::vector<std::string> heard;
  // The question is recorded before anything is answered, so a question left unanswered still
  // shows in heard.
  bool Ask(const std::string& question, bool echo, SecretBuffer& answer) override {
    heard.push_back((echo ? "ask visible: " : "ask: ") + question);
    // Running out of answers returns false. FailsClosed relies on this when pam_unix asks and gets
    // nothing.
    if (answers.empty()) return false;
    // The answer goes into the SecretBuffer that Authenticate handed over, not into a string the
    // dialogue keeps.
    answer.Append(answers.front().data(), answers.front().size());
    answers.pop_front();
    return true;
  }
  void Tell(const std::string& message, bool error) override { heard.push_back((error ? "error: " : "info: ") + message); }
};

// One temporary folder serves as PAM's configuration folder. Each Check rewrites the service file
// tessarin-test in it, so the folder always holds the last stack checked.
struct Pam {
  testsupport::TempDir dir;
  std::string Configure(const std::string& stack) {
    testsupport::WriteFile(dir / "tessarin-test", stack);
    return dir.path();
  }
  // For example, Mode("expired") writes the word to dir/mode and returns " mode=<dir>/mode", with
  // its leading space, to be appended to the test module's line.
  std::string Mode(const std::string& word) {
    testsupport::WriteFile(dir / "mode", word);
    return " mode=" + dir / "mode";
  }
  PamResult Check(const std::string& stack, std::deque<std::string> answers, ScriptedDialogue* out = nullptr) {
    ScriptedDialogue d;
    d.answers = std::move(answers);
    // The folder written by Configure is passed as the place PAM reads its service files from.
    PamResult r = Authenticate("tessarin-test", *LockingUserName(), Configure(stack).c_str(), d);
    // The dialogue is copied out after the check, so a caller sees everything that was heard.
    if (out) *out = d;
    return r;
  }
};
}  // namespace

TEST(PasswordCheck, FollowsThePamConfiguration) {
  Pam pam;
  ASSERT_TRUE(LockingUserName().has_value());
  const std::string account = "account required pam_permit.so\n";
  EXPECT_EQ(pam.Check("auth required pam_permit.so\n" + account, {}).outcome, PamOutcome::Accepted);
  EXPECT_EQ(pam.Check("auth required pam_deny.so\n" + account, {}).outcome, PamOutcome::Rejected);
}

TEST(PasswordCheck, FailsClosed) {
  // A wrong password for pam_unix, a module that is not there, an empty configuration, a
  // question left unanswered: all are rejections, never an open lock.
  Pam pam;
  const std::string account = "account required pam_permit.so\n";
  // Three auth stacks, each given one wrong answer. The empty one leaves the service file with the
  // account line only.
  for (const std::string& auth : {std::string("auth required pam_unix.so\n"), std::string("auth required pam_no_such_module.so\n"),
                                  std::string("")}) {
    PamResult r = pam.Check(auth + account, {"certainly-not-the-password"});
    EXPECT_EQ(r.outcome, PamOutcome::Rejected) << auth;
    // Every rejection here comes with a message as well.
    EXPECT_FALSE(r.message.empty()) << auth;
  }
  // pam_unix is given no answer at all: the dialogue refuses its question and the check must
  // reject.
  EXPECT_EQ(pam.Check("auth required pam_unix.so\n" + account, {}).outcome, PamOutcome::Rejected);
  std::string why;
  // The folder still holds the last stack written by Check. That stack only has to let PAM start,
  // not let anyone in.
  EXPECT_TRUE(PamCanStart("tessarin-test", *LockingUserName(), pam.dir.path().c_str(), &why)) << why;
}

TEST(PasswordCheck, EveryQuestionAndMessageIsPassedOnInTurn) {
  Pam pam;
  // With requisite, a failure of the test module ends the stack at once; otherwise pam_permit lets
  // the check through.
  const std::string stack = "auth requisite " + kTestModule + pam.Mode("questions") +
                            "\nauth required pam_permit.so\naccount required pam_permit.so\n";
  ScriptedDialogue d;
  EXPECT_EQ(pam.Check(stack, {"4711"}, &d).outcome, PamOutcome::Accepted);
  // The module's message and its visible question reach the dialogue in the order the module sent
  // them, and 4711 is the answer that passes.
  EXPECT_EQ(d.heard, (std::vector<std::string>{"info: Place your finger on the reader", "ask visible: One-time code: "}));
  EXPECT_EQ(pam.Check(stack, {"1234"}).outcome, PamOutcome::Rejected);
}

TEST(PasswordCheck, TheAccountRulesAreAskedAfterARightPassword) {
  Pam pam;
  const std::string auth = "auth required pam_permit.so\n";
  const std::string module = "account required " + kTestModule;
  // Both account modes follow an auth stack that always passes, so only the account answer
  // decides: expired is a refusal flagged as the account's, newtok is a pass with a changed
  // outcome and a message.
  PamResult expired = pam.Check(auth + module + pam.Mode("expired") + "\n", {});
  EXPECT_EQ(expired.outcome, PamOutcome::Rejected);
  EXPECT_TRUE(expired.accountRefused);
  PamResult change = pam.Check(auth + module + pam.Mode("newtok") + "\n", {});
  EXPECT_EQ(change.outcome, PamOutcome::AcceptedPasswordExpired);
  EXPECT_FALSE(change.message.empty());
  EXPECT_EQ(pam.Check(auth + "account required pam_deny.so\n", {}).outcome, PamOutcome::Rejected);
}

TEST(SecretBuffer, HoldsAndWipesText) {
  SecretBuffer b;
  // The source is UTF-8, so "pä" is 3 bytes: 5 bytes in all, but 4 characters.
  b.Append("pä", 3);
  b.Append("ss", 2);
  EXPECT_STREQ(b.c_str(), "päss");
  EXPECT_EQ(b.Characters(), 4u);
  b.RemoveLastCharacter();
  // Three removals take s, s and then the two bytes of ä at once.
  b.RemoveLastCharacter();
  b.RemoveLastCharacter();
  EXPECT_STREQ(b.c_str(), "p");  // the two-byte ä went as one character
  std::string big(SecretBuffer::kCapacity, 'x');
  // kCapacity bytes on top of the one already held do not fit. Append returns false and, as the
  // move below shows, keeps "p".
  EXPECT_FALSE(b.Append(big.data(), big.size()));
  SecretBuffer moved;
  // TakeFrom moves the text and leaves the source empty.
  moved.TakeFrom(b);
  EXPECT_STREQ(moved.c_str(), "p");
  EXPECT_EQ(b.size(), 0u);
  moved.Clear();
  EXPECT_EQ(moved.size(), 0u);
  // Clear zeroes the bytes themselves, not just the size; the first eight are read back as zero.
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(moved.c_str()[i], 0);
}
