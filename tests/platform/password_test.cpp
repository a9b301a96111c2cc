// The password check against a private PAM configuration: pam_permit and pam_deny.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/desktop/password_check.h"
#include "tests/support/temp_dir.h"

using namespace platform;

namespace {
struct ScriptedPrompter : PamPrompter {
  bool answer = true;
  int asked = 0;
  std::string typed = "secret";
  bool Ask(const std::string&, bool, SecretBuffer& out) override {
    ++asked;
    out.Append(typed.data(), typed.size());
    return answer;
  }
  void Tell(const std::string&) override {}
};

std::string Config(const testsupport::TempDir& dir, const std::string& module) {
  testsupport::WriteFile(dir / "tessarin-test", "auth required " + module + "\naccount required pam_permit.so\n");
  return dir.path();
}
}  // namespace

TEST(PasswordCheck, FollowsThePamConfiguration) {
  testsupport::TempDir dir;
  ScriptedPrompter prompter;
  EXPECT_EQ(AuthenticateCurrentUser("tessarin-test", Config(dir, "pam_permit.so").c_str(), prompter), PamOutcome::Accepted);
  EXPECT_EQ(AuthenticateCurrentUser("tessarin-test", Config(dir, "pam_deny.so").c_str(), prompter), PamOutcome::Rejected);
}

TEST(PasswordCheck, WrongOrCancelledIsRejected) {
  testsupport::TempDir dir;
  // pam_unix asks for the password; a cancelled prompt and a wrong password are both rejected.
  std::string conf = Config(dir, "pam_unix.so");
  ScriptedPrompter cancelled;
  cancelled.answer = false;
  EXPECT_EQ(AuthenticateCurrentUser("tessarin-test", conf.c_str(), cancelled), PamOutcome::Rejected);
  EXPECT_EQ(cancelled.asked, 1);
  ScriptedPrompter wrong;
  wrong.typed = "certainly-not-the-password";
  EXPECT_EQ(AuthenticateCurrentUser("tessarin-test", conf.c_str(), wrong), PamOutcome::Rejected);
}

TEST(SecretBuffer, HoldsAndWipesText) {
  SecretBuffer b;
  b.Append("pä", 3);
  b.Append("ss", 2);
  EXPECT_STREQ(b.c_str(), "päss");
  b.RemoveLastCharacter();
  b.RemoveLastCharacter();
  b.RemoveLastCharacter();
  EXPECT_STREQ(b.c_str(), "p");  // the two-byte ä went as one character
  std::string big(SecretBuffer::kCapacity, 'x');
  EXPECT_FALSE(b.Append(big.data(), big.size()));
  b.Clear();
  EXPECT_EQ(b.size(), 0u);
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(b.c_str()[i], 0);
}
