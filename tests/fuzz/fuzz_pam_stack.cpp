// The check before locking against Linux-PAM itself. Each input builds PAM service files from
// a small grammar (types, controls in any case, [code=action] lists with jumps, modules that
// exist, do not, or are no module at all, include, substack and @include, comments,
// continued lines, stray bytes) into /etc/pam.d of this process's own mount namespace, and
// asks both the check and libpam (the lock's real password check, the right password and a
// wrong one). What the check promises:
//   - it never refuses a stack that lets the right password through;
//   - read with the modules' real answers (the test module returns what it is told, pam_unix
//     and pam_matrix check the password), its reading and walk give libpam's result exactly,
//     for the right and the wrong password, wherever it does not say it is unsure.
// Runs as root (it needs a mount namespace); elsewhere it says so and is skipped.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/desktop/pam_configuration.h"
#include "platform/desktop/pam_dispatch_walk.h"
#include "platform/desktop/pam_stack.h"
#include "tests/fuzz/require.h"
#include "tests/support/pam_oracle.h"
#include "tests/support/temp_dir.h"

namespace {
namespace fs = std::filesystem;
using platform::pam::Codes;
using platform::pam::Handler;
using platform::pam::StackType;

const std::string kModules = TESSARIN_FUZZ_MODULES;
const std::string kTestModule = kModules + "/pam_tessarin_test.so";
const std::string kAuthOnly = kModules + "/pam_tessarin_auth_only.so";
const std::string kPamMatrix = "/usr/lib/x86_64-linux-gnu/pam_wrapper/pam_matrix.so";
const char* const kFiles[] = {"tessarin", "inner", "other"};

std::string pamFolder;

// Choices taken from the input, one byte at a time (zeros once it is used up).
class Choices {
 public:
  Choices(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  unsigned Next(unsigned n) { return at_ < size_ ? data_[at_++] % n : 0; }
  bool Done() const { return at_ >= size_; }
  template <typename T, size_t N>
  const T& Pick(const T (&list)[N]) {
    return list[Next(N)];
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

std::string Separator(Choices& c) {
  static const char* const kSeparators[] = {" ", "\t", "  ", " \t "};
  return c.Pick(kSeparators);
}

std::string Control(Choices& c) {
  static const char* const kWords[] = {"required", "requisite", "sufficient", "optional", "include", "substack",
                                       "REQUIRED", "Sufficient", "mandatory", ""};
  if (c.Next(3) != 0) return c.Pick(kWords);
  static const char* const kCodes[] = {"success", "default", "auth_err", "new_authtok_reqd", "ignore", "perm_denied",
                                       "module_unknown", "user_unknown", "incomplete", "SUCCESS", "Default", "bogus", ""};
  static const char* const kActions[] = {"ok", "done", "bad", "die", "ignore", "reset", "1", "2", "3", "0", "OK", "okay", "", "4294967295"};
  std::string text = "[";
  for (unsigned n = 1 + c.Next(4); n > 0; --n) {
    text += c.Pick(kCodes);
    text += c.Next(8) == 0 ? " = " : "=";
    text += c.Pick(kActions);
    if (n > 1) text += c.Next(6) == 0 ? "\t" : " ";
  }
  if (c.Next(10) == 0) text += "\\]";
  return text + (c.Next(12) == 0 ? "" : "]");
}

std::string Module(Choices& c) {
  static const int kReturns[] = {0, 0, 7, 12, 25, 28, 6, 9, 31, -1, 32, 99};
  switch (c.Next(11)) {
    case 0: return "pam_permit.so";
    case 1: return "pam_deny.so";
    case 2: return "pam_unix.so";
    case 3: return kTestModule + " return=" + std::to_string(c.Pick(kReturns));
    case 4: return kAuthOnly + " return=" + std::to_string(c.Pick(kReturns));
    case 5: return kPamMatrix + " passdb=/etc/pam.d/passdb";
    case 6: return "pam_no_such_module.so";
    case 7: return "/etc/hostname";
    case 8: return c.Next(2) ? "?" : "";
    case 9: return kTestModule;  // no return=: out of the way (PAM_IGNORE)
    default: return "pam_permit.so extra [arg with \\] bracket]";
  }
}

std::string IncludedFile(Choices& c) {
  static const char* const kNames[] = {"inner", "inner", "other", "no-such-file", "/etc/pam.d/inner", "tessarin", ""};
  return c.Pick(kNames);
}

std::string LineEnd(Choices& c) {
  switch (c.Next(16)) {
    case 0: return " # a comment \\\n";
    case 1: return "\r\n";
    case 2: return " \\\n";  // continued on the next line
    case 3: return "\n\n";
    case 4: return "";
    default: return "\n";
  }
}

std::string Line(Choices& c) {
  static const char* const kTypes[] = {"auth", "account", "auth", "account", "AUTH", "Account", "-auth", "-account",
                                       "session", "password", "bogus", "@include", "-@include"};
  switch (c.Next(20)) {
    case 0: return "# comment\n";
    case 1: {  // stray bytes, as an editor or a bad copy leaves them
      std::string bytes;
      for (unsigned n = c.Next(8); n > 0; --n) bytes += char(c.Next(256));
      return bytes;
    }
    default: break;
  }
  const std::string type = c.Pick(kTypes);
  std::string line = type;
  if (type.find("@include") != std::string::npos) {
    const std::string file = IncludedFile(c);
    return line + (file.empty() ? "" : Separator(c) + file) + LineEnd(c);
  }
  if (c.Next(16) == 0) return line + LineEnd(c);  // no control
  const std::string control = Control(c);
  line += Separator(c) + control;
  if (control == "include" || control == "substack") {
    const std::string file = IncludedFile(c);
    return line + (file.empty() ? "" : Separator(c) + file) + LineEnd(c);
  }
  if (c.Next(16) == 0) return line + LineEnd(c);  // no module
  return line + Separator(c) + Module(c) + LineEnd(c);
}

// Set when a module is given arguments whose effect is not modelled here (pam_matrix told of
// another password file, "passdb=/etc/pam.d/passdb\r" say): the exact comparison is skipped.
bool unmodelled = false;

// The codes each module really returns here: what the exact comparison uses.
Codes RealCodes(const Handler& h, StackType type, bool rightPassword) {
  using namespace platform::pam;
  const std::string& m = h.module;
  auto fixed = [&](bool authOnly) {
    if (authOnly && type == StackType::Account) return OnlyCode(kModuleUnknown);
    for (const std::string& a : h.arguments)
      if (a.rfind("return=", 0) == 0) {
        const int code = std::atoi(a.c_str() + 7);
        return code >= 0 && code < kReturnCodes ? OnlyCode(code) : OnlyCode(kOutOfRange);
      }
    return OnlyCode(kIgnoreCode);
  };
  if (m == "pam_permit.so") return OnlyCode(kSuccess);
  if (m == "pam_deny.so") return OnlyCode(kAuthErr);
  if (m == kPamMatrix && h.arguments != std::vector<std::string>{"passdb=/etc/pam.d/passdb"}) unmodelled = true;
  if (m == "pam_unix.so" || m == kPamMatrix)
    return type == StackType::Account || rightPassword ? OnlyCode(kSuccess) : OnlyCode(kAuthErr);
  if (m == kTestModule) return fixed(false);
  if (m == kAuthOnly) return fixed(true);
  return OnlyCode(kModuleUnknown);  // missing, or no module
}

// What the reading and walk say of one password, with the modules' real answers.
bool ExactlyAccepted(const platform::pam::Stacks& stacks, bool rightPassword) {
  for (StackType type : {StackType::Auth, StackType::Account}) {
    auto codes = [&](const Handler& h) { return RealCodes(h, type, rightPassword); };
    if (!platform::pam::CanSucceed(stacks.Walked(type), type, codes)) return false;
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static testsupport::TempDir* folder = new testsupport::TempDir;  // lives as long as the run
  pamFolder = folder->path();
  testsupport::WriteFile(*folder / "passdb", "root:secret:tessarin\n");
  testsupport::WriteFile(*folder / "shadow.private", testsupport::ShadowLine(testsupport::kSecretHash));
  std::string why;
  if (!testsupport::UsePrivatePamFiles(pamFolder, *folder / "shadow.private", &why)) {
    std::fprintf(stderr, "fuzz_pam_stack: skipped: PAM's files cannot be replaced here (%s); it runs as root\n", why.c_str());
    std::exit(78);  // not 77: that is libFuzzer's status for a crash
  }
  return 0;
}

// The files of an input that broke a promise, for whoever reads the report.
// Bytes a terminal would not show (a tab, a carriage return, a NUL) are written as escapes.
void Show(const std::string& files, const platform::PamStackVerdict& v, const testsupport::LibpamAnswer& a) {
  std::string shown;
  for (unsigned char ch : files) {
    if (ch == '\n' || (ch >= 0x20 && ch < 0x7F)) {
      shown += char(ch);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", ch);
      shown += escape;
    }
  }
  std::fprintf(stderr, "%s\nverdict %d (%s); libpam: starts %d, right %d, wrong %d\n", shown.c_str(), int(v.kind), v.why.c_str(),
               a.starts, a.acceptsRight, a.acceptsWrong);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Choices c(data, size);
  std::string files;
  for (const char* name : kFiles) {
    std::string text;
    const unsigned lines = c.Next(2) == 0 && std::string(name) != "tessarin" ? 0 : 1 + c.Next(6);
    for (unsigned i = 0; i < lines && !c.Done(); ++i) text += Line(c);
    std::error_code ignored;
    fs::remove("/etc/pam.d/" + std::string(name), ignored);
    if (lines > 0) std::ofstream("/etc/pam.d/" + std::string(name), std::ios::binary) << text;
    if (lines > 0) files += "--- " + std::string(name) + "\n" + text + "\n";
  }

  const platform::PamStackVerdict verdict = platform::JudgePamStack("tessarin", "root");
  const testsupport::LibpamAnswer libpam = testsupport::AskLibpam("tessarin", "root", "secret", "wrong", std::chrono::seconds(3));
  if (libpam.timedOut) return 0;  // a loaded machine, or libpam reading for ever: nothing to compare
  auto holds = [&](bool promise) {
    if (!promise) Show(files, verdict, libpam);
    return promise;
  };
  REQUIRE(holds(!(verdict.kind == platform::PamStackVerdict::Kind::NeverAccepts && libpam.acceptsRight)));

  const platform::pam::Reading reading = platform::pam::ReadConfiguration("tessarin");
  if (reading.unsure) return 0;
  REQUIRE(holds(reading.stacks.has_value() == libpam.starts));
  if (!reading.stacks) return 0;
  unmodelled = false;
  const bool right = ExactlyAccepted(*reading.stacks, true), wrong = ExactlyAccepted(*reading.stacks, false);
  if (unmodelled) return 0;
  REQUIRE(holds(right == libpam.acceptsRight));
  REQUIRE(holds(wrong == libpam.acceptsWrong));
  return 0;
}
