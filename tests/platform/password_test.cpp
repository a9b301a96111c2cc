// The password check against a private PAM configuration: pam_permit, pam_deny, pam_unix.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/desktop/password_check.h"
#include "tests/support/temp_dir.h"

using namespace platform;

namespace {
std::string Config(const testsupport::TempDir& dir, const std::string& auth) {
  testsupport::WriteFile(dir / "tessarin-test", auth + "account required pam_permit.so\n");
  return dir.path();
}

PamOutcome Check(const std::string& confdir, const std::string& typed, std::string* message = nullptr) {
  SecretBuffer password;
  password.Append(typed.data(), typed.size());
  std::string said;
  return Authenticate("tessarin-test", *LockingUserName(), confdir.c_str(), password, message ? message : &said);
}
}  // namespace

TEST(PasswordCheck, FollowsThePamConfiguration) {
  testsupport::TempDir dir;
  ASSERT_TRUE(LockingUserName().has_value());
  EXPECT_EQ(Check(Config(dir, "auth required pam_permit.so\n"), "secret"), PamOutcome::Accepted);
  EXPECT_EQ(Check(Config(dir, "auth required pam_deny.so\n"), "secret"), PamOutcome::Rejected);
}

TEST(PasswordCheck, FailsClosed) {
  testsupport::TempDir dir;
  // A wrong password for pam_unix, a module that is not there, an empty configuration, and a
  // module that asks a second question: all are wrong passwords, never an open lock.
  struct Case {
    const char* auth;
  } cases[] = {{"auth required pam_unix.so\n"},
               {"auth required pam_no_such_module.so\n"},
               {""},
               {"auth required pam_unix.so\nauth required pam_unix.so try_first_pass=no\n"}};
  for (const Case& c : cases) {
    std::string message;
    EXPECT_EQ(Check(Config(dir, c.auth), "certainly-not-the-password", &message), PamOutcome::Rejected) << c.auth;
    EXPECT_FALSE(message.empty()) << c.auth;
  }
  std::string why;
  EXPECT_TRUE(PamCanStart("tessarin-test", *LockingUserName(), dir.path().c_str(), &why)) << why;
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
