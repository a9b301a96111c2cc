/*
 * Decides before locking whether a PAM service can ever accept this user, by reading its
 * configuration and walking the auth stack and then the account stack with CanSucceed. A
 * ModuleJudge supplies each handler's possible return codes. It finds libpam's module folders from
 * the libraries loaded in the process, dlopens each candidate module once per path and type, and
 * narrows the codes only for pam_deny, pam_permit and, on a second auth pass, pam_unix. The first
 * verdict that fails ends the check. WhyPamCanNeverAccept reduces the verdict to a reason, logging
 * Unsure and returning nothing for it.
 */
#include "platform/desktop/pam_stack.h"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <map>
#include <set>

#include "platform/desktop/pam_dispatch_walk.h"
#include "platform/desktop/password_state.h"
#include "platform/system/debug_log.h"

namespace platform {
namespace {
namespace fs = std::filesystem;
using pam::Codes;
using pam::Handler;
using pam::StackType;

// Debian's libpam looks for a module named without a path in its own module folder, then in
// /lib/security. Its folder is the "security" folder beside the library itself: every copy of
// libpam in the process is asked (a preloaded library that also defines pam_start changes
// nothing), with its /lib and /usr/lib forms; a module found in any of them may be loaded.
std::vector<std::string> ModuleFolders() {
  // Collects the folder of every loaded object whose file name starts with "libpam.so"; the set
  // drops duplicates.
  std::set<std::string> libraryFolders;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        // dlpi_name may be null; an empty path never matches, so such an object is skipped.
        const fs::path path = info->dlpi_name ? info->dlpi_name : "";
        if (path.filename().string().rfind("libpam.so", 0) == 0)
          static_cast<std::set<std::string>*>(data)->insert(path.parent_path().string());
        // Returning zero keeps dl_iterate_phdr going over every loaded object.
        return 0;
      },
      &libraryFolders);
  std::vector<std::string> folders;
  auto add = [&](const std::string& folder) {
    // Keeps first-seen order without repeats, so the search order is libpam's folders with their
    // twin forms, then /lib/security.
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  };
  for (const std::string& folder : libraryFolders) {
    add(folder + "/security");
    // For example, "/usr/lib/x86_64-linux-gnu" also adds "/lib/x86_64-linux-gnu/security", and
    // "/lib/x86_64-linux-gnu" also adds "/usr/lib/x86_64-linux-gnu/security".
    if (folder.rfind("/usr/lib/", 0) == 0) add(folder.substr(4) + "/security");
    else if (folder.rfind("/lib/", 0) == 0) add("/usr" + folder + "/security");
  }
  add("/lib/security");
  return folders;
}

// Includes the kOutOfRange bit, so a module may still return a number outside the known codes.
Codes AllBut(int code) {
  Codes c = pam::AnyCode();
  c.reset(size_t(code));
  return c;
}

// What each module of the stacks may return, from what loading it shows and what is known of
// the few modules whose answers do not depend on anything.
class ModuleJudge {
 public:
  // Canonical folder forms let KnownModuleCodes recognise a module even when its path goes through
  // symlinks.
  explicit ModuleJudge(std::string user) : user_(std::move(user)), folders_(ModuleFolders()) {
    for (const std::string& f : folders_) {
      std::error_code ignored;
      canonicalFolders_.insert(fs::weakly_canonical(f, ignored).string());
    }
  }

  // judgeAccount: whether pam_unix is judged by the user's password field too (a locked one, or
  // an empty one without nullok, never passes).
  Codes CodesOf(const Handler& h, StackType type, bool judgeAccount) {
    std::vector<std::string> paths;
    // A path starting with '/' is used as written; if it contains "$ISA", a second candidate has
    // "/lib/security" in its place.
    if (!h.module.empty() && h.module[0] == '/') {
      paths.push_back(h.module);
      if (size_t isa = h.module.find("$ISA"); isa != std::string::npos)
        paths.push_back(std::string(h.module).replace(isa, 4, "/lib/security"));
    } else {
      for (const std::string& folder : folders_) paths.push_back(folder + "/" + h.module);
    }
    // Codes are a union over every candidate that loads; when none loads, only PAM_MODULE_UNKNOWN
    // remains, and the line's action for that code decides.
    Codes codes;
    bool loadable = false;
    for (const std::string& path : paths) {
      if (!Loadable(path, type)) continue;
      loadable = true;
      codes |= KnownModuleCodes(path, h, type, judgeAccount);
    }
    return loadable ? codes : pam::OnlyCode(pam::kModuleUnknown);
  }

  PasswordState Password() {
    // Looked up lazily, at most once per judge, since only the password pass over pam_unix needs
    // it.
    if (!password_) password_ = LocalPasswordState(user_);
    return *password_;
  }

 private:
  Codes KnownModuleCodes(const std::string& path, const Handler& h, StackType type, bool judgeAccount) {
    std::error_code ignored;
    const fs::path real = fs::weakly_canonical(path, ignored);
    // Only a module whose real file sits in one of libpam's folders is judged by its name; a
    // pam_deny.so anywhere else may return anything.
    if (!canonicalFolders_.count(real.parent_path().string())) return pam::AnyCode();
    const std::string name = real.filename().string();
    if (name == "pam_deny.so") return pam::OnlyCode(pam::kAuthErr);
    if (name == "pam_permit.so") return pam::OnlyCode(pam::kSuccess);
    if (name == "pam_unix.so" && type == StackType::Auth && judgeAccount) {
      const PasswordState state = Password();
      bool nullok = false;
      // Any argument starting with "nullok" counts, for example "nullok_secure".
      for (const std::string& a : h.arguments) nullok = nullok || a.rfind("nullok", 0) == 0;
      // Every other code stays possible, so lines with other actions can still lead to success.
      if (state == PasswordState::Locked || (state == PasswordState::Empty && !nullok)) return AllBut(pam::kSuccess);
    }
    return pam::AnyCode();
  }

  // Whether libpam can load the module and find the stack's function in it.
  bool Loadable(const std::string& path, StackType type) {
    // Cached per path and type, because one file may export one stack's function but not the
    // other's.
    const std::string key = path + (type == StackType::Auth ? "#auth" : "#account");
    if (auto it = loadable_.find(key); it != loadable_.end()) return it->second;
    bool has = false;
    // RTLD_NOW resolves every symbol at once, so a module with unresolved dependencies counts as
    // not loadable.
    if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      has = dlsym(module, type == StackType::Auth ? "pam_sm_authenticate" : "pam_sm_acct_mgmt") != nullptr;
      dlclose(module);
    }
    return loadable_[key] = has;
  }

  std::string user_;
  std::vector<std::string> folders_;
  std::set<std::string> canonicalFolders_;
  std::map<std::string, bool> loadable_;
  std::optional<PasswordState> password_;
};

const char* TypeName(StackType type) {
  return type == StackType::Auth ? "auth" : "account";
}
}  // namespace

PamStackVerdict JudgePamStack(const std::string& service, const std::string& user, const pam::ConfigurationPlaces& places) {
  using Kind = PamStackVerdict::Kind;
  const pam::Reading reading = pam::ReadConfiguration(service, places);
  if (reading.unsure) return {Kind::Unsure, reading.unsureWhy};
  if (!reading.stacks) return {Kind::NeverAccepts, "PAM cannot read its configuration: " + reading.problem};
  ModuleJudge judge(user);
  for (StackType type : {StackType::Auth, StackType::Account}) {
    // Only picks which file the message names: the service's own, or "other"'s when the service
    // has no lines of this type.
    const bool own = !reading.stacks->service[size_t(type)].empty();
    const std::string where = own ? reading.serviceFile
                                  : reading.otherFile.empty() ? std::string("the service other")
                                                              : reading.otherFile + " (the " + TypeName(type) + " lines of other: " +
                                                                    service + " has none)";
    const std::vector<Handler>& stack = reading.stacks->Walked(type);
    // codes(false) judges modules only by loading and name; codes(true) also by the user's
    // password field.
    auto codes = [&](bool judgeAccount) {
      return [&judge, type, judgeAccount](const Handler& h) { return judge.CodesOf(h, type, judgeAccount); };
    };
    if (!pam::CanSucceed(stack, type, codes(false)))
      return {Kind::NeverAccepts, where + ": its " + std::string(TypeName(type)) +
                                      " stack can never succeed (a module that denies everyone or cannot be loaded, or a line "
                                      "PAM cannot read, stands in every way through it)"};
    // Reached only when the first pass succeeded, so failing here means every way through needs
    // pam_unix to accept this user's password.
    if (type == StackType::Auth && !pam::CanSucceed(stack, type, codes(true))) {
      // Only Locked and Empty make pam_unix refuse, so a state other than Locked here means Empty.
      const bool locked = judge.Password() == PasswordState::Locked;
      return {Kind::NeverAccepts, user + (locked ? "'s password is locked" : " has an empty password, which pam_unix takes only with nullok") +
                                      " (passwd -S " + user + " shows it), and nothing else in " + where +
                                      " can let anyone in: set a password with passwd"};
    }
  }
  return {Kind::CanAccept, ""};
}

std::optional<std::string> WhyPamCanNeverAccept(const std::string& service, const std::string& user,
                                                const pam::ConfigurationPlaces& places) {
  const PamStackVerdict verdict = JudgePamStack(service, user, places);
  // An Unsure verdict is only logged and returns nothing, so the caller goes on to lock.
  if (verdict.kind == PamStackVerdict::Kind::Unsure)
    DebugSkip("PAM check", "cannot be sure how PAM reads its configuration (" + verdict.why + "); locking");
  if (verdict.kind != PamStackVerdict::Kind::NeverAccepts) return std::nullopt;
  return verdict.why;
}
}  // namespace platform
