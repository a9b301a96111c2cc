// Whether a PAM configuration can ever accept a password, read as Linux-PAM reads it.
#include <gtest/gtest.h>

#include "platform/desktop/pam_stack.h"
#include "tests/support/temp_dir.h"

using platform::WhyPamCanNeverAccept;

namespace {
const std::string kTestModule = TESSARIN_BINARY_DIR "/test-modules/pam_tessarin_test.so";
// Debian's common-auth and common-account, as installed.
const std::string kCommonAuth =
    "auth\t[success=1 default=ignore]\tpam_unix.so nullok\nauth\trequisite\t\t\tpam_deny.so\n"
    "auth\trequired\t\t\tpam_permit.so\nauth\toptional\t\t\tpam_cap.so\n";
const std::string kCommonAccount =
    "account\t[success=1 new_authtok_reqd=done default=ignore]\tpam_unix.so\naccount\trequisite\t\t\tpam_deny.so\n"
    "account\trequired\t\t\tpam_permit.so\n";
}  // namespace

TEST(PamStack, StacksThatCanAcceptAPassword) {
  const std::string cases[] = {
      "@include common-auth\n@include common-account\n",                                          // Debian's
      "auth include common-auth\naccount include common-account\n",                               // include
      "auth substack common-auth\naccount required pam_permit.so\n",                              // substack
      "auth sufficient pam_unix.so\nauth requisite pam_deny.so\naccount required pam_unix.so\n",  // sufficient, then deny
      "auth required " + kTestModule + " \\\n  mode=x\naccount required pam_permit.so\n",        // by path, a line continued
      "-auth optional pam_not_installed.so\nauth required pam_unix.so\naccount optional pam_unix.so\n",  // "-": may be missing
      "# comment\nauth [success=done default=die] pam_unix.so\naccount required pam_unix.so\n",
  };
  for (const std::string& service : cases) {
    testsupport::TempDir pam;
    testsupport::WriteFile(pam / "common-auth", kCommonAuth);
    testsupport::WriteFile(pam / "common-account", kCommonAccount);
    testsupport::WriteFile(pam / "tessarin", service);
    EXPECT_EQ(WhyPamCanNeverAccept("tessarin", pam.path()), std::nullopt) << service;
  }
}

TEST(PamStack, StacksThatCanNeverAcceptOneAreToldWhy) {
  struct Case {
    const char* what;
    std::string service;  // empty: no service file, and "other" is read
    std::string other;
    const char* said;
  } cases[] = {
      {"no service, other denies all", "", "auth required pam_deny.so\naccount required pam_deny.so\n",
       "(there is no PAM service tessarin): its auth stack can never succeed"},
      {"no service, no other", "", "", "there is no PAM service tessarin and no service other"},
      {"a module that does not exist", "auth required pam_no_such_module.so\naccount required pam_permit.so\n", "",
       "its auth stack can never succeed"},
      {"the only way through is a missing module",
       "auth sufficient pam_no_such_module.so\nauth required pam_deny.so\naccount required pam_permit.so\n", "",
       "its auth stack can never succeed"},
      {"a file that is no module", "auth required /etc/hostname\naccount required pam_permit.so\n", "",
       "its auth stack can never succeed"},
      {"nothing for auth", "account required pam_permit.so\n", "", "its auth stack can never succeed"},
      {"an account stack that denies", "auth required pam_permit.so\naccount requisite pam_deny.so\naccount required pam_unix.so\n",
       "", "its account stack can never succeed"},
      {"a jump onto a deny", "auth [success=ok default=1] pam_unix.so\nauth [default=die] pam_deny.so\nauth requisite pam_deny.so\n"
                             "account required pam_permit.so\n",
       "", "its auth stack can never succeed"},
      {"an include of nothing", "auth include no-such-file\naccount required pam_permit.so\n", "",
       "include names no-such-file, which does not exist"},
      {"an unknown control", "auth mandatory pam_unix.so\naccount required pam_permit.so\n", "",
       "a line has the control \"mandatory\""},
  };
  for (const Case& c : cases) {
    testsupport::TempDir pam;
    if (!c.service.empty()) testsupport::WriteFile(pam / "tessarin", c.service);
    if (!c.other.empty()) testsupport::WriteFile(pam / "other", c.other);
    const std::optional<std::string> why = WhyPamCanNeverAccept("tessarin", pam.path());
    ASSERT_TRUE(why) << c.what;
    EXPECT_NE(why->find(c.said), std::string::npos) << c.what << ": " << *why;
  }
}
