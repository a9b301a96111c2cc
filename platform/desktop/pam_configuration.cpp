#include "platform/desktop/pam_configuration.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <algorithm>
#include <iterator>
#include <strings.h>

namespace platform::pam {
namespace {
// libpam's numbers for the types of a line; "any" reads every type.
constexpr int kAnyType = 0, kAuthType = 1, kSessionType = 2, kAccountType = 4, kPasswordType = 8;
constexpr int kMaxSubstackLevel = 16;
constexpr int kLineBuffer = 1024;
// Includes that do not nest a substack can include each other without end; libpam goes on
// until it runs out of file descriptors or stack (or, where a file includes another twice, of
// time). Deeper than this, or with more files read than this, the reading gives up.
constexpr int kIncludeDepthGivenUp = 100;
constexpr int kIncludesGivenUp = 1000;
// Configuration files larger than this are not PAM files anyone wrote; reading stops there.
constexpr size_t kLargestFile = 4 << 20;

const char* const kReturnNames[kReturnCodes + 1] = {
    "success", "open_err", "symbol_err", "service_err", "system_err", "buf_err", "perm_denied", "auth_err",
    "cred_insufficient", "authinfo_unavail", "user_unknown", "maxtries", "new_authtok_reqd", "acct_expired",
    "session_err", "cred_unavail", "cred_expired", "cred_err", "no_module_data", "conv_err", "authtok_err",
    "authtok_recover_err", "authtok_lock_busy", "authtok_disable_aging", "try_again", "ignore", "abort",
    "authtok_expired", "module_unknown", "bad_item", "conv_again", "incomplete", "default"};
const char* const kActionNames[] = {"ignore", "ok", "done", "bad", "die", "reset"};

enum class Status { Success, Abort, Hang, Crash };

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// fgets over a file's bytes, NUL bytes and all.
class FileBytes {
 public:
  explicit FileBytes(std::string bytes) : bytes_(std::move(bytes)) {}
  bool Gets(char* buffer, long size) {
    if (size <= 0) return false;
    if (size == 1) {  // room for the terminator only: glibc reads nothing and says it read
      buffer[0] = '\0';
      return true;
    }
    if (at_ >= bytes_.size()) return false;
    long n = 0;
    while (n < size - 1 && at_ < bytes_.size()) {
      const char c = bytes_[at_++];
      buffer[n++] = c;
      if (c == '\n') break;
    }
    buffer[n] = '\0';
    return true;
  }

 private:
  std::string bytes_;
  size_t at_ = 0;
};

constexpr int kLineHangs = -2;

// One line of a configuration file as libpam assembles it into its buffer: > 0 a line, 0 the
// end, -1 an error (an overflow, a continuation at the end of the file), kLineHangs where
// libpam would read an empty string for ever.
int AssembleLine(FileBytes& file, char* buffer, int length) {
  char* p = buffer;
  char* const end = buffer + length;
  int used = 0;
  for (;;) {
    if (p >= end) return -1;
    if (end - p == 1) return kLineHangs;
    if (!file.Gets(p, end - p)) return used ? -1 : 0;
    char* s = p + std::strspn(p, " \n\t");
    if (*s == '\0' || *s == '#') continue;  // a blank or comment line, even inside a continuation
    char* const start = s;
    while (*s && *s != '#') ++s;
    if (*s == '#') {  // what follows '#' is a comment, and a backslash before it continues nothing
      *s = '\0';
      used += int(std::strlen(start));
      break;
    }
    s = start + std::strlen(start);
    while (s > start && (*--s == ' ' || *s == '\t' || *s == '\n')) {
    }
    if (*s != '\\') {
      used += int(std::strlen(start));
      break;
    }
    *s++ = ' ';  // the backslash becomes a blank and the next line follows it
    *s = '\0';
    used += int(std::strlen(start));
    p = s;
  }
  return used;
}

// libpam's tokeniser: words split by the format's characters; "[...]" is one word without its
// brackets, "\]" inside it a bracket. Cuts the text in place.
char* NextWord(char* from, const char* format, char** next) {
  if (from == nullptr && (from = *next) == nullptr) return nullptr;
  bool separator[256] = {};
  for (const char* f = format; *f; ++f) separator[static_cast<unsigned char>(*f)] = true;
  while (*from && separator[static_cast<unsigned char>(*from)]) ++from;
  char* end;
  if (*from == '[') {
    char* to;
    for (to = end = ++from; *end && *end != ']'; ++to, ++end) {
      if (*end == '\\' && end[1] == ']') ++end;
      if (to != end) *to = *end;
    }
    if (to != end) *to = '\0';
  } else if (*from) {
    for (end = from; *end && !separator[static_cast<unsigned char>(*end)]; ++end) {
    }
  } else {
    return *next = nullptr;
  }
  if (*end) *end++ = '\0';
  *next = *end ? end : nullptr;
  return from;
}

std::vector<std::string> Arguments(char* text) {
  std::vector<std::string> words;
  char* next = nullptr;
  for (char* w = NextWord(text, " \n\t", &next); w != nullptr; w = NextWord(nullptr, " \n\t", &next)) words.emplace_back(w);
  return words;
}

void SetDefault(std::array<int, kReturnCodes>& actions, int action) {
  for (int& a : actions)
    if (a == kUndefined) a = action;
}

bool Space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool Digit(char c) {
  return c >= '0' && c <= '9';
}

// "[code=action ...]" as libpam reads it: names matched by their beginning, in lower case
// only; any fault makes every code "bad". False where the text asks libpam for a number it
// cannot hold (its result is then undefined).
bool ParseControl(std::array<int, kReturnCodes>& actions, char* text) {
  bool defined = true;
  auto skipSpace = [](char*& t) {
    while (Space(*t) && *++t) {
    }
  };
  while (*text) {
    skipSpace(text);
    if (!*text) break;
    int code = 0;
    size_t length = 0;
    for (; code <= kReturnCodes; ++code) {
      length = std::strlen(kReturnNames[code]);
      if (std::strncmp(kReturnNames[code], text, length) == 0) break;
    }
    if (code > kReturnCodes || !*(text += length)) goto fault;
    skipSpace(text);
    if (!*text || *text++ != '=') goto fault;
    skipSpace(text);
    if (!*text) goto fault;
    {
      int action = 0;
      for (; action < int(std::size(kActionNames)); ++action) {
        length = std::strlen(kActionNames[action]);
        if (std::strncmp(kActionNames[action], text, length) == 0) {
          action = -action;
          text += length;
          break;
        }
      }
      if (action > 0) {  // no name: a jump over that many lines
        if (!Digit(*text)) goto fault;
        unsigned jump = 0;
        do {
          if (jump > unsigned(INT_MAX) / 10) defined = false;
          jump = jump * 10 + unsigned(*text - '0');
        } while (*++text && Digit(*text));
        if (jump > unsigned(INT_MAX)) defined = false;
        action = int(jump);
        if (action == 0) goto fault;
      }
      if (code != kReturnCodes) actions[size_t(code)] = action;
      else SetDefault(actions, action);
    }
  }
  return defined;
fault:
  actions.fill(kBad);
  return defined;
}

// The module's name as libpam records it; libpam refuses the line where there is none.
bool HasModuleName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  std::string name = slash ? slash + 1 : path;
  if (size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
  return !name.empty() && name != "?";
}

class Reader {
 public:
  Reader(const std::string& service, const ConfigurationPlaces& places) : places_(places) {
    for (char c : service) service_ += char(std::tolower(static_cast<unsigned char>(c)));
  }

  Reading Read() {
    Reading reading;
    const Status status = Init();
    reading.unsure = !unsureWhy_.empty();
    reading.unsureWhy = unsureWhy_;
    reading.serviceFile = serviceFile_;
    reading.otherFile = otherFile_;
    if (status == Status::Success) {
      reading.stacks = std::move(stacks_);
      return reading;
    }
    reading.problem = problem_.empty() ? "PAM cannot read its configuration" : problem_;
    if (status == Status::Hang) reading.problem += " (PAM never finishes reading it)";
    if (status == Status::Crash) reading.problem += " (PAM crashes reading it)";
    return reading;
  }

 private:
  // What pam_start does to read the configuration.
  Status Init() {
    const bool folders = !places_.confdir.empty() ||
                         std::any_of(places_.serviceFolders.begin(), places_.serviceFolders.end(), IsDirectory);
    if (!folders) {
      std::optional<std::string> bytes = Open(places_.pamConf);
      if (!bytes) return Fail(places_.pamConf + " cannot be read");
      serviceFile_ = otherFile_ = places_.pamConf;
      return Parse(places_.pamConf, *bytes, nullptr, kAnyType, 0);
    }
    bool readSomething = false;
    Status status = Status::Success;
    if (std::optional<std::string> bytes = OpenConfigFile(service_)) {
      serviceFile_ = file_;
      status = Parse(file_, *bytes, service_.c_str(), kAnyType, 0);
      readSomething = status == Status::Success;
    }
    if (status != Status::Success) return status;
    if (std::optional<std::string> bytes = OpenConfigFile("other")) {
      otherFile_ = file_;
      status = Parse(file_, *bytes, "other", kAnyType, 0);
      readSomething = readSomething || status == Status::Success;
    }
    if (status != Status::Success) return status;
    if (!readSomething) return Fail("there is no PAM service " + service_ + " and no service other");
    return Status::Success;
  }

  // The reading stops here (the last reason given is the one that stopped it).
  Status Fail(const std::string& why, Status status = Status::Abort) {
    problem_ = why;
    return status;
  }

  void Unsure(const std::string& why) {
    if (unsureWhy_.empty()) unsureWhy_ = why;
  }

  // A file's bytes as fopen and fgets give them (a folder reads as empty); nothing where fopen
  // fails. Devices and pipes are not read: libpam would block or read for ever.
  std::optional<std::string> Open(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    struct stat st {};
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    } else if (!S_ISREG(st.st_mode)) {
      Unsure(path + " is not a regular file");
    } else {
      char chunk[65536];
      ssize_t n;
      while ((n = read(fd, chunk, sizeof chunk)) > 0 && bytes.size() < size_t(kLargestFile)) bytes.append(chunk, size_t(n));
      if (bytes.size() >= size_t(kLargestFile)) Unsure(path + " is larger than any PAM file read here");
    }
    close(fd);
    return bytes;
  }

  // A service's file: by its path, in pam_start_confdir's folder, or in the first folder that has it.
  std::optional<std::string> OpenConfigFile(const std::string& name) {
    std::vector<std::string> paths;
    if (!name.empty() && name[0] == '/') paths = {name};
    else if (!places_.confdir.empty()) paths = {places_.confdir + "/" + name};
    else for (const std::string& folder : places_.serviceFolders) paths.push_back(folder + "/" + name);
    for (const std::string& path : paths) {
      if (std::optional<std::string> bytes = Open(path)) {
        file_ = path;
        return bytes;
      }
    }
    return std::nullopt;
  }

  Status LoadIncluded(const std::string& path, const char* service, int type, int level) {
    if (level >= kMaxSubstackLevel) {
      includeFailure_ = path + ": substacks nest deeper than PAM allows";
      return Status::Abort;
    }
    std::optional<std::string> bytes = Open(path);
    if (!bytes) {
      includeFailure_ = "an include names " + path + ", which cannot be read";
      return Status::Abort;
    }
    if (++includeDepth_ > kIncludeDepthGivenUp || ++includesRead_ > kIncludesGivenUp) {
      Unsure("its files include each other without end");
      --includeDepth_;
      return Status::Abort;
    }
    const Status status = Parse(path, *bytes, service, type, level);
    --includeDepth_;
    if (status == Status::Abort) includeFailure_ = problem_;
    return status;
  }

  // The lines of one file; service is the one every line is for (nullptr: pam.conf, where the
  // first word names it), type the one type kept (or any).
  Status Parse(const std::string& path, const std::string& bytes, const char* service, int requestedType, int level) {
    FileBytes file(bytes);
    char buffer[kLineBuffer];
    int length;
    while ((length = AssembleLine(file, buffer, kLineBuffer)) > 0) {
      const Status status = ParseLine(path, buffer, service, requestedType, level);
      if (status != Status::Success) return status;
    }
    if (length == kLineHangs) return Fail(path + " has a line continued to the end of PAM's buffer", Status::Hang);
    if (length < 0) return Fail(path + " has a line PAM cannot read (too long, or continued past the end)");
    return Status::Success;
  }

  Status ParseLine(const std::string& path, char* buffer, const char* knownService, int requestedType, int level) {
    char* next = nullptr;
    const char* service;
    if (knownService != nullptr) {
      next = buffer;
      service = knownService;
    } else {
      service = NextWord(buffer, " \n\t", &next);
      if (service == nullptr) return Status::Success;
    }
    const bool other = strcasecmp(service, "other") == 0;
    if (strcasecmp(service, service_.c_str()) != 0 && !other) return Status::Success;

    bool include = false, substack = false, atInclude = false;
    int handler = kModule;
    int type = kAuthType;
    std::array<int, kReturnCodes> actions;
    actions.fill(kUndefined);
    char* word = NextWord(nullptr, " \n\t", &next);
    if (word == nullptr) {
      type = requestedType != kAnyType ? requestedType : kAuthType;  // the most sensitive
      handler = kMustFail;
    } else {
      if (word[0] == '-') ++word;  // only keeps a missing module out of the system log
      if (strcasecmp(word, "auth") == 0) type = kAuthType;
      else if (strcasecmp(word, "session") == 0) type = kSessionType;
      else if (strcasecmp(word, "account") == 0) type = kAccountType;
      else if (strcasecmp(word, "password") == 0) type = kPasswordType;
      else if (strcasecmp(word, "@include") == 0) {
        include = atInclude = true;
        type = requestedType;
      } else {
        type = requestedType != kAnyType ? requestedType : kAuthType;
        handler = kMustFail;
      }
    }
    if (!atInclude) {
      if (requestedType != kAnyType && type != requestedType) return Status::Success;
      word = NextWord(nullptr, " \n\t", &next);
      if (word == nullptr) {
        SetDefault(actions, kBad);
        handler = kMustFail;
      } else if (strcasecmp(word, "required") == 0) {
        actions[0] = kOk, actions[12] = kOk, actions[25] = kIgnore;
        SetDefault(actions, kBad);
      } else if (strcasecmp(word, "requisite") == 0) {
        actions[0] = kOk, actions[12] = kOk, actions[25] = kIgnore;
        SetDefault(actions, kDie);
      } else if (strcasecmp(word, "optional") == 0) {
        actions[0] = kOk, actions[12] = kOk;
        SetDefault(actions, kIgnore);
      } else if (strcasecmp(word, "sufficient") == 0) {
        actions[0] = kDone, actions[12] = kDone;
        SetDefault(actions, kIgnore);
      } else if (strcasecmp(word, "include") == 0) {
        include = true;
      } else if (strcasecmp(word, "substack") == 0) {
        include = substack = true;
      } else {
        if (!ParseControl(actions, word)) Unsure(path + ": a jump too large for PAM to count");
        SetDefault(actions, kBad);
      }
    }

    word = NextWord(nullptr, " \n\t", &next);
    const char* module = nullptr;
    if (include) {
      if (substack && !Add(kSubstack, other, level, type, actions, word, {}))
        return Fail(path + ": a substack PAM cannot add");
      if (word == nullptr) return Fail(path + ": an include that names no file", Status::Crash);
      Status included = Status::Abort;
      const int depth = level + (substack ? 1 : 0);
      if (word[0] == '/') included = LoadIncluded(word, service, type, depth);
      else if (IsDirectory(places_.includeFolder)) included = LoadIncluded(places_.includeFolder + "/" + word, service, type, depth);
      else includeFailure_ = std::string("an include names ") + word + " and there is no " + places_.includeFolder;
      if (included == Status::Success) return Status::Success;
      if (included == Status::Hang || included == Status::Crash) return included;
      // The include failed: in its place a line that always fails.
      if (atInclude && type != kAnyType) Unsure(path + ": a failed @include inside an include of one type");
      SetDefault(actions, kBad);
      handler = kMustFail;
      next = nullptr;
    } else if (word != nullptr) {
      module = word;
    } else {
      handler = kMustFail;
    }
    std::vector<std::string> arguments = next ? Arguments(next) : std::vector<std::string>();
    if (!Add(handler, other, level, type, actions, module, std::move(arguments)))
      return Fail(include ? includeFailure_ : path + ": a module whose name PAM cannot take (such as \"?\")");
    return Status::Success;
  }

  static constexpr int kModule = 0, kMustFail = 1, kSubstack = 2;

  // libpam's handler for a line, kept where it is of a type the check walks. False where
  // libpam fails the whole reading.
  bool Add(int handler, bool other, int level, int type, const std::array<int, kReturnCodes>& actions, const char* module,
           std::vector<std::string> arguments) {
    if (type != kAuthType && type != kSessionType && type != kAccountType && type != kPasswordType) return false;
    if (!HasModuleName(module ? module : "<*unknown module*>")) return false;
    if (type != kAuthType && type != kAccountType) return true;
    Handler h;
    h.kind = handler == kSubstack ? Handler::Kind::Substack : handler == kMustFail ? Handler::Kind::MustFail : Handler::Kind::Module;
    h.level = level;
    h.actions = actions;
    if (h.kind == Handler::Kind::Module) {
      h.module = module;
      h.arguments = std::move(arguments);
    }
    const size_t t = type == kAuthType ? 0 : 1;
    (other ? stacks_.other : stacks_.service)[t].push_back(std::move(h));
    return true;
  }

  const ConfigurationPlaces& places_;
  std::string service_;
  Stacks stacks_;
  std::string file_;  // the file OpenConfigFile found last
  std::string serviceFile_, otherFile_;
  std::string problem_, unsureWhy_;
  std::string includeFailure_;  // why the last include that failed did
  int includeDepth_ = 0;
  int includesRead_ = 0;
};
}  // namespace

Reading ReadConfiguration(const std::string& service, const ConfigurationPlaces& places) {
  return Reader(service, places).Read();
}
}  // namespace platform::pam
