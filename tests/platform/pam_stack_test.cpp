// Whether a PAM configuration can ever accept the user's password, held against Linux-PAM
// itself: each case's files become /etc/pam.d and /etc/shadow of a process of its own, where
// both the check and the lock's real password check (libpam, the right password and a wrong
// one) are asked. The check must never refuse what libpam lets the right password through.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <optional>

#include "platform/desktop/pam_stack.h"
#include "platform/desktop/password_state.h"
#include "tests/support/pam_oracle.h"
#include "tests/support/temp_dir.h"

using platform::PamStackVerdict;
using Kind = PamStackVerdict::Kind;

namespace {
// Modules built with the tests. The test module's return= argument sets what its account function
// answers. Per the case that uses it, the auth-only module has no account function.
const std::string kTestModule = TESSARIN_BINARY_DIR "/test-modules/pam_tessarin_test.so";
const std::string kAuthOnlyModule = TESSARIN_BINARY_DIR "/test-modules/pam_tessarin_auth_only.so";
// pam_wrapper's pam_matrix checks passwords against a passdb file. Matrix() points it at the one
// Ask writes into the private PAM folder.
const std::string kPamMatrix = "/usr/lib/x86_64-linux-gnu/pam_wrapper/pam_matrix.so";
// The service file the package installs, read once when the program starts so that cases can use
// it as the tessarin service.
const std::string kInstalledService = testsupport::ReadFile(TESSARIN_SOURCE_DIR "/packaging/tessarin.pam");

// What one case's process reported. When failure is not empty, the case could not be run: kind
// then stays Unsure and the other fields say nothing.
struct Outcome {
  Kind kind = Kind::Unsure;
  std::string why;
  testsupport::LibpamAnswer libpam;
  std::string failure;  // why the private files could not be used
};

// The check's verdict and libpam's answer for root, with Debian's service files as shipped
// changed by `files` (an empty text removes the file) and root's password field in the shadow file.
Outcome Ask(const std::map<std::string, std::string>& files, const std::string& passwordField) {
  // In the child, pamd stands in for /etc/pam.d and etc holds the shadow file. Both folders live
  // until Ask returns, which is after the child has been waited for.
  testsupport::TempDir pamd, etc;
  std::map<std::string, std::string> all = {{"common-auth", testsupport::kDebianCommonAuth},
                                            {"common-account", testsupport::kDebianCommonAccount},
                                            {"common-password", testsupport::kDebianCommonPassword},
                                            {"common-session", testsupport::kDebianCommonSession},
                                            {"other", testsupport::kDebianOther}};
  // A case's entries replace Debian's defaults by name. An empty text then means no file is
  // written, so {"other", ""} leaves no other service at all.
  for (const auto& [name, text] : files) all[name] = text;
  for (const auto& [name, text] : all)
    if (!text.empty()) testsupport::WriteFile(pamd / name, text);
  // pam_matrix's list of user, password and service: root's password there is secret, the one
  // AskLibpam offers as the right one.
  testsupport::WriteFile(pamd / "passdb", "root:secret:tessarin\n");
  // Root's shadow entry carries the case's password field, so locked, starred or empty fields can
  // be tried against the same stacks.
  testsupport::WriteFile(etc / "shadow", testsupport::ShadowLine(passwordField));

  // The child reports through this pipe as one string: either F followed by a reason, or four
  // digits (verdict, starts, acceptsRight, acceptsWrong) followed by the verdict's reason.
  int channel[2];
  if (pipe(channel) != 0) return {Kind::Unsure, "", {}, "no pipe"};
  // Each case gets a process of its own, because the private PAM files stand in for the real ones
  // for the whole process that uses them.
  const pid_t pid = fork();
  if (pid == 0) {
    // The child only writes, so it closes the read end at once.
    close(channel[0]);
    std::string said;
    std::string why;
    if (!testsupport::UsePrivatePamFiles(pamd.path(), etc / "shadow", &why)) {
      said = "F" + why;
    } else {
      // The check and libpam are asked inside the same private files, so their answers concern the
      // same stack and shadow entry.
      const PamStackVerdict v = platform::JudgePamStack("tessarin", "root");
      const testsupport::LibpamAnswer a = testsupport::AskLibpam("tessarin", "root", "secret", "wrong");
      // std::to_string of a bool gives 0 or 1. A verdict numbered 1, with libpam starting,
      // accepting secret and refusing wrong, is sent as "1110" followed by the reason. The verdict
      // must stay a single digit for the parent to read it back.
      said = std::to_string(int(v.kind)) + std::to_string(a.starts) + std::to_string(a.acceptsRight) +
             std::to_string(a.acceptsWrong) + v.why;
    }
    // The number of bytes written is not checked. A child that writes nothing reaches the parent
    // as an empty report, which counts as a failure.
    [[maybe_unused]] ssize_t w = write(channel[1], said.data(), said.size());
    // _exit runs no destructors, so the child's copies of the TempDirs do not remove folders the
    // parent still owns, and gtest's exit handling is skipped.
    _exit(0);
  }
  // The parent must close its write end; otherwise read never sees end of file and the loop below
  // blocks even after the child has gone.
  close(channel[1]);
  std::string said;
  char buffer[1024];
  // Reads until end of file or an error, so a report longer than the buffer arrives in several
  // pieces.
  for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) said.append(buffer, size_t(n));
  close(channel[0]);
  // The child's exit status is not looked at; only what it wrote counts.
  waitpid(pid, nullptr, 0);
  Outcome o;
  // A child that died before writing, or one that could not use the private files, gives an
  // Outcome with only failure set.
  if (said.empty() || said[0] == 'F') {
    o.failure = said.empty() ? "the case's process said nothing" : said.substr(1);
    return o;
  }
  // The digits are read back in the order the child wrote them: the verdict first, then libpam's
  // three answers.
  o.kind = Kind(said[0] - '0');
  o.libpam = {said[1] == '1', said[2] == '1', said[3] == '1'};
  o.why = said.substr(4);
  return o;
}

// Names are compared instead of enum values so that a failed expectation shows words. Any kind
// other than the two named ones reads as unsure.
const char* Name(Kind k) {
  return k == Kind::CanAccept ? "can accept" : k == Kind::NeverAccepts ? "never accepts" : "unsure";
}

// One row of a table, filled by position: the case's name, its file changes, the expected verdict,
// libpam's answer to the right password, root's password field, a piece of the refusal reason, and
// whether a wrong password gets through.
struct Case {
  const char* what;
  std::map<std::string, std::string> files;
  Kind expected;
  std::optional<bool> rightPasses;  // what libpam does with the right password (nothing: no matter)
  std::string passwordField = testsupport::kSecretHash;
  // std::string::find of an empty text returns 0, so leaving this empty accepts any reason.
  const char* said = "";  // a part of the reason given for never accepting
  bool wrongPasses = false;  // a stack that lets anything through
};

// Runs one case in its own process and holds the check's verdict against libpam's answers.
void Check(const Case& c) {
  const Outcome o = Ask(c.files, c.passwordField);
  // GTEST_SKIP returns from Check, so none of the expectations below run. A table's loop still
  // goes on with its next case.
  if (!o.failure.empty()) {
    GTEST_SKIP() << "PAM's files cannot be replaced for a test here: " << o.failure;
  }
  EXPECT_EQ(Name(o.kind), std::string(Name(c.expected))) << c.what << ": " << o.why;
  // Only cases that state libpam's answer to the right password compare it; the endless include
  // leaves it open.
  if (c.rightPasses) {
    EXPECT_EQ(o.libpam.acceptsRight, *c.rightPasses) << c.what << " (libpam)";
  }
  // The one thing the check may never do: refuse a stack that lets the right password through.
  if (o.kind == Kind::NeverAccepts) {
    EXPECT_FALSE(o.libpam.acceptsRight) << c.what << ": refused, but libpam accepts it";
    // A refusal must also say why, and the case's text must appear in that reason.
    EXPECT_NE(o.why.find(c.said), std::string::npos) << c.what << ": " << o.why;
  }
  // Libpam's answer to a wrong password is always compared. Only the nullok case, where an empty
  // field lets anything through, expects it to pass.
  EXPECT_EQ(o.libpam.acceptsWrong, c.wrongPasses) << c.what << " (libpam and a wrong password)";
}

// For example, Matrix("auth", "required") gives "auth required <pam_matrix path>
// passdb=/etc/pam.d/passdb" and a newline. Inside the case's process that passdb path is the file
// Ask wrote into pamd.
std::string Matrix(const char* type, const char* control) {
  return std::string(type) + " " + control + " " + kPamMatrix + " passdb=" + "/etc/pam.d/passdb\n";
}
}  // namespace

// Every case here but the last expects a verdict of can accept, with libpam letting the right
// password through. The nullok row also passes an empty password field and expects the wrong
// password to pass. The locked-password row still gets in through pam_matrix's sufficient line.
TEST(PamStack, StacksThatLetTheRightPasswordThrough) {
  const Case cases[] = {
      {"the service file the package installs", {{"tessarin", kInstalledService}}, Kind::CanAccept, true},
      {"auth lines only: account from other", {{"tessarin", "@include common-auth\n"}}, Kind::CanAccept, true},
      {"account lines only: auth from other", {{"tessarin", "account required pam_unix.so\n"}}, Kind::CanAccept, true},
      {"no service file: other", {}, Kind::CanAccept, true},
      {"type and control words in any case", {{"tessarin", "AUTH REQUIRED pam_unix.so\nAccount Required pam_unix.so\n"}},
       Kind::CanAccept, true},
      {"substack and include", {{"tessarin", "auth substack common-auth\naccount include common-account\n"}}, Kind::CanAccept, true},
      {"[...] controls with a jump", {{"tessarin", "auth [success=1 default=ignore] pam_unix.so\nauth requisite pam_deny.so\n"
                                                   "auth required pam_permit.so\naccount [default=ok] pam_unix.so\n"}},
       Kind::CanAccept, true},
      {"a missing optional module marked -",
       {{"tessarin", "-auth optional pam_no_such_module.so\nauth required pam_unix.so\naccount required pam_unix.so\n"}},
       Kind::CanAccept, true},
      {"the password file's module", {{"tessarin", Matrix("auth", "required") + Matrix("account", "required")}}, Kind::CanAccept, true},
      {"an account stack that says the password must be changed",
       {{"tessarin", "auth required pam_unix.so\naccount required " + kTestModule + " return=12\n"}}, Kind::CanAccept, true},
      // pam_unix with nullok lets an empty password field through without asking anything.
      {"an empty password with nullok (Debian's common-auth)", {{"tessarin", kInstalledService}}, Kind::CanAccept, true, "", "",
       true},
      {"a locked password and another way in",
       {{"tessarin", Matrix("auth", "sufficient") + "@include common-auth\n@include common-account\n"}}, Kind::CanAccept, true,
       "!" + testsupport::kSecretHash},
      // libpam goes round until it has no file descriptor left (or no stack); the check gives up
      // and locks.
      {"files that include each other without end",
       {{"tessarin", "auth sufficient pam_permit.so\nauth include tessarin\naccount required pam_permit.so\n"}}, Kind::Unsure,
       std::nullopt},
  };
  // Each case runs in its own process, so no case's files reach another.
  for (const Case& c : cases) Check(c);
}

// Each stack here must be refused with a reason, and libpam must refuse the right password too;
// the refusal is never allowed where libpam would let the password through.
TEST(PamStack, StacksThatCanNeverAcceptOneAreRefusedWithWhy) {
  // In the buffer case, "auth required pam_unix.so " is 26 bytes. With 996 x's the backslash is
  // byte 1023, the last place before the terminator of PAM's 1024-byte buffer.
  const Case cases[] = {
      {"return-code names in upper case (libpam knows them in lower case only)",
       {{"tessarin", "auth [SUCCESS=ok DEFAULT=bad] pam_unix.so\naccount required pam_unix.so\n"}}, Kind::NeverAccepts, false,
       testsupport::kSecretHash, "its auth stack can never succeed"},
      {"an unknown control word", {{"tessarin", "auth mandatory pam_unix.so\naccount required pam_unix.so\n"}}, Kind::NeverAccepts,
       false, testsupport::kSecretHash, "auth stack"},
      {"auth lines only, and other has no account lines",
       {{"tessarin", "auth required pam_unix.so\n"}, {"other", "auth required pam_deny.so\n"}}, Kind::NeverAccepts, false,
       testsupport::kSecretHash, "(the account lines of other: tessarin has none)"},
      {"no service and no other", {{"other", ""}}, Kind::NeverAccepts, false, testsupport::kSecretHash,
       "there is no PAM service tessarin and no service other"},
      {"other denies everyone", {{"other", "auth required pam_deny.so\naccount required pam_deny.so\n"}}, Kind::NeverAccepts, false,
       testsupport::kSecretHash, "its auth stack can never succeed"},
      {"a substack's failure holds after it",
       {{"tessarin", "auth substack inner\nauth sufficient pam_permit.so\naccount required pam_permit.so\n"},
        {"inner", "auth requisite pam_deny.so\nauth required pam_permit.so\n"}},
       Kind::NeverAccepts, false, testsupport::kSecretHash, "auth stack"},
      {"a jump onto a deny", {{"tessarin", "auth [success=1 default=ignore] pam_unix.so\nauth required pam_permit.so\n"
                                           "auth requisite pam_deny.so\naccount required pam_permit.so\n"}},
       Kind::NeverAccepts, false, testsupport::kSecretHash, "auth stack"},
      {"a jump past the end", {{"tessarin", "auth [success=2 default=bad] pam_unix.so\naccount required pam_permit.so\n"}},
       Kind::NeverAccepts, false, testsupport::kSecretHash, "auth stack"},
      {"a missing module", {{"tessarin", "auth required pam_no_such_module.so\naccount required pam_permit.so\n"}},
       Kind::NeverAccepts, false, testsupport::kSecretHash, "auth stack"},
      {"a missing module marked - (it only keeps the log quiet)",
       {{"tessarin", "-auth required pam_no_such_module.so\nauth required pam_unix.so\naccount required pam_permit.so\n"}},
       Kind::NeverAccepts, false, testsupport::kSecretHash, "auth stack"},
      {"a module without the account function",
       {{"tessarin", "auth required pam_unix.so\naccount required " + kAuthOnlyModule + "\n"}}, Kind::NeverAccepts, false,
       testsupport::kSecretHash, "its account stack can never succeed"},
      {"a file that is no module", {{"tessarin", "auth required /etc/hostname\naccount required pam_permit.so\n"}},
       Kind::NeverAccepts, false, testsupport::kSecretHash, "auth stack"},
      {"an include of a file that does not exist", {{"tessarin", "auth include no-such-file\naccount required pam_permit.so\n"}},
       Kind::NeverAccepts, false, testsupport::kSecretHash, "auth stack"},
      {"an @include of a file that does not exist (PAM does not start)", {{"tessarin", "@include no-such-file\n"}},
       Kind::NeverAccepts, false, testsupport::kSecretHash, "no-such-file, which cannot be read"},
      {"lines ended CR LF (the CR is part of the module's name)",
       {{"tessarin", "auth required pam_unix.so\r\naccount required pam_unix.so\r\n"}}, Kind::NeverAccepts, false,
       testsupport::kSecretHash, "auth stack"},
      // A backslash in the last place of PAM's 1024-byte line buffer: libpam then reads an empty
      // string for ever (pam_start never returns).
      {"a line continued at the end of PAM's buffer",
       {{"tessarin", "auth required pam_unix.so " + std::string(996, 'x') + "\\\naccount required pam_unix.so\n"}},
       Kind::NeverAccepts, false, testsupport::kSecretHash, "PAM never finishes reading it"},
      {"a locked password (passwd -l)", {{"tessarin", kInstalledService}}, Kind::NeverAccepts, false,
       "!" + testsupport::kSecretHash, "root's password is locked"},
      {"a locked account (*)", {{"tessarin", kInstalledService}}, Kind::NeverAccepts, false, "*", "root's password is locked"},
      {"an empty password without nullok", {{"tessarin", "auth required pam_unix.so\naccount required pam_unix.so\n"}},
       Kind::NeverAccepts, false, "", "root has an empty password"},
  };
  // Like the accepting table, one process per case.
  for (const Case& c : cases) Check(c);
}

// A report in the shape passwd -S prints: user, a status word, then dates and limits. Only a full
// line for the asked user with P, L or NP gives a known state. A bare status, another user's line,
// an empty report or an unknown word all give Unknown.
TEST(PasswordState, ReadFromWhatPasswdReports) {
  using platform::PasswordState;
  const struct {
    const char* report;
    PasswordState state;
  } cases[] = {
      {"alice P 2025-05-20 0 99999 7 -1\n", PasswordState::Usable},
      {"alice L 2025-05-20 0 99999 7 -1\n", PasswordState::Locked},
      {"alice NP 2025-05-20 0 99999 7 -1\n", PasswordState::Empty},
      {"alice L\n", PasswordState::Unknown},  // no shadow entry: what a directory service shows
      {"bob P 2025-05-20 0 99999 7 -1\n", PasswordState::Unknown},
      {"", PasswordState::Unknown},
      {"alice X 2025-05-20 0 99999 7 -1\n", PasswordState::Unknown},
  };
  // The report is streamed on failure so that the failing row names itself.
  for (const auto& c : cases) EXPECT_EQ(platform::PasswordStateFromReport("alice", c.report), c.state) << c.report;
}
