// A PAM service's configuration read the way Debian's Linux-PAM (1.5) reads it, into the
// lists of handlers its dispatcher walks: what a check before locking needs to know
// whether the stack can ever say yes, without asking any module.
//
// Provided, as libpam does it: the service's file in the configuration folders (or the one
// folder given to pam_start_confdir), then the "other" service's, each type of the service
// falling back to "other" only when the service has no line of that type; /etc/pam.conf where
// no folder exists; lines assembled in libpam's 1024-byte buffer ('#' comments, a backslash
// continuing a line, blank and comment lines skipped inside a continuation); its tokeniser
// ("[...]" as one word, "\]" inside it); type and control words in any case; return-code and
// action names in lower case only, an unknown one making the line fail for every code; jumps;
// "include", "substack" and Debian's "@include", each naming a file by its path or one in
// /etc/pam.d only (Debian's libpam looks nowhere else for them); substack depth (16); lines
// that libpam turns into handlers that always fail (an unknown type, no control, no module,
// an include that cannot be read); reading errors that make pam_start fail, and lines that
// make libpam loop for ever.
// Not provided: session and password stacks (read, so that their faults count, not kept);
// a hook of libpam's that acts on memory it never set (a failed "@include" inside an include
// of one type): the reading says it cannot be sure, and the lock then locks.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace platform::pam {

enum class StackType { Auth = 0, Account = 1 };
inline constexpr int kReturnCodes = 32;  // PAM_SUCCESS (0) to PAM_INCOMPLETE (31)

// What a line does with a return code: a jump over that many lines (> 0), or one of these.
enum Action : int { kIgnore = 0, kOk = -1, kDone = -2, kBad = -3, kDie = -4, kReset = -5, kUndefined = -6 };

struct Handler {
  enum class Kind {
    Module,    // calls a module's function (none when the module cannot be loaded)
    MustFail,  // a line libpam could not read: returns PAM_PERM_DENIED
    Substack,  // marks the start of a substack: does nothing itself
  };
  Kind kind = Kind::Module;
  int level = 0;  // substack depth: the lines of a substack are one deeper than its marker
  std::array<int, kReturnCodes> actions{};
  std::string module;  // as written in the file (Module only)
  std::vector<std::string> arguments;
};

// The two lists libpam keeps for each type: the service's own lines and the "other" service's.
struct Stacks {
  std::array<std::vector<Handler>, 2> service, other;
  // The list a call of that type walks: the service's, or "other"'s when the service has none.
  const std::vector<Handler>& Walked(StackType type) const {
    const auto t = size_t(type);
    return service[t].empty() ? other[t] : service[t];
  }
};

// Where libpam looks for configuration files.
struct ConfigurationPlaces {
  std::string confdir;  // pam_start_confdir's folder (tests); empty for the system's folders
  std::vector<std::string> serviceFolders{"/etc/pam.d", "/usr/lib/pam.d"};
  std::string includeFolder = "/etc/pam.d";  // relative names of include, substack and @include
  std::string pamConf = "/etc/pam.conf";     // only where none of the folders exists
};

struct Reading {
  std::optional<Stacks> stacks;  // nothing: libpam cannot use the configuration at all
  std::string serviceFile, otherFile;  // the files read for the service and for "other" (empty: none)
  std::string problem;           // why not
  bool unsure = false;           // libpam's result depends on something not read here
  std::string unsureWhy;
};

Reading ReadConfiguration(const std::string& service, const ConfigurationPlaces& places = {});
}  // namespace platform::pam
