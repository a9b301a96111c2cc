#include "platform/desktop/pam_stack.h"

#include <dlfcn.h>
#include <security/pam_appl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace platform {
namespace {
namespace fs = std::filesystem;

// What a line of a stack does with each return code: "ok", "done", "bad", "die", "ignore",
// "reset", or a jump over that many lines.
struct Control {
  std::map<std::string, std::string> actions;  // by return code's name; "default" for the rest
  std::string Action(const std::string& code) const {
    auto it = actions.find(code);
    if (it != actions.end()) return it->second;
    it = actions.find("default");
    return it != actions.end() ? it->second : "bad";
  }
};

Control SimpleControl(const std::string& word) {
  if (word == "required") return {{{"success", "ok"}, {"new_authtok_reqd", "ok"}, {"ignore", "ignore"}, {"default", "bad"}}};
  if (word == "requisite") return {{{"success", "ok"}, {"new_authtok_reqd", "ok"}, {"ignore", "ignore"}, {"default", "die"}}};
  if (word == "sufficient") return {{{"success", "done"}, {"new_authtok_reqd", "done"}, {"default", "ignore"}}};
  if (word == "optional") return {{{"success", "ok"}, {"new_authtok_reqd", "ok"}, {"default", "ignore"}}};
  return {};
}

// A line of a stack: a module and the codes it may return, or a substack of lines.
struct Line {
  Control control;
  std::set<std::string> codes;  // what the module may return
  std::vector<Line> substack;
  bool isSubstack = false;
};

struct Reader {
  std::string type;           // "auth" or "account"
  std::vector<fs::path> folders;
  fs::path moduleFolder;
  std::string problem;        // why the configuration cannot be read
  int depth = 0;

  // The lines of a service's stack of this type; false when the service has no file.
  bool Service(const std::string& name, std::vector<Line>* out) {
    for (const fs::path& folder : folders) {
      std::ifstream in(folder / name);
      if (in) return Lines(in, out);
    }
    return false;
  }

  bool Lines(std::istream& in, std::vector<Line>* out) {
    if (++depth > 16) {
      problem = "its files include each other without end";
      return false;
    }
    std::string text, line;
    while (std::getline(in, line)) {
      // A backslash at the end of a line continues it; '#' begins a comment.
      if (!line.empty() && line.back() == '\\') {
        text += line.substr(0, line.size() - 1) + " ";
        continue;
      }
      text += line;
      if (size_t hash = text.find('#'); hash != std::string::npos) text.erase(hash);
      Parse(text, out);
      text.clear();
    }
    --depth;
    return true;
  }

  void Parse(const std::string& text, std::vector<Line>* out) {
    std::istringstream words(text);
    std::string first;
    if (!(words >> first)) return;
    if (first == "@include") {  // every line of the file, of whatever type
      std::string file;
      words >> file;
      std::vector<Line> included;
      if (!Service(file, &included)) problem = "@include names " + file + ", which does not exist";
      out->insert(out->end(), included.begin(), included.end());
      return;
    }
    const bool mayBeMissing = first[0] == '-';
    if ((mayBeMissing ? first.substr(1) : first) != type) return;
    std::string controlText;
    if (!(words >> controlText)) return;
    if (controlText[0] == '[') {  // [value=action ...] may hold blanks
      std::string more;
      while (controlText.back() != ']' && words >> more) controlText += " " + more;
    }
    std::string module;
    words >> module;
    if (controlText == "include" || controlText == "substack") {
      std::vector<Line> lines;
      if (!Service(module, &lines)) {
        problem = controlText + " names " + module + ", which does not exist";
        return;
      }
      if (controlText == "include") {
        out->insert(out->end(), lines.begin(), lines.end());
      } else {
        Line sub;
        sub.control = SimpleControl("requisite");  // a substack's result counts as a required line's
        sub.control.actions["default"] = "bad";
        sub.isSubstack = true;
        sub.substack = std::move(lines);
        out->push_back(std::move(sub));
      }
      return;
    }
    Line l;
    l.control = controlText[0] == '[' ? Bracketed(controlText) : SimpleControl(controlText);
    if (l.control.actions.empty()) {
      problem = "a line has the control \"" + controlText + "\", which PAM does not know";
      return;
    }
    const fs::path path = module.empty() || module[0] == '/' ? fs::path(module) : moduleFolder / module;
    const std::string name = path.filename().string();
    if (name == "pam_deny.so") {
      l.codes = {"auth_err"};
    } else if (name == "pam_permit.so") {
      l.codes = {"success"};
    } else if (!Loadable(path)) {
      if (mayBeMissing && !fs::exists(path)) return;  // "-": left out silently when missing
      l.codes = {"module_unknown"};
    } else {
      l.codes = {"success", "ignore", "auth_err", "new_authtok_reqd", "other"};
      for (const auto& [code, action] : l.control.actions) l.codes.insert(code);
      l.codes.erase("default");
    }
    out->push_back(std::move(l));
  }

  static Control Bracketed(const std::string& text) {
    Control c;
    std::istringstream pairs(text.substr(1, text.size() - 2));
    std::string pair;
    while (pairs >> pair) {
      const size_t eq = pair.find('=');
      if (eq == std::string::npos) return {};
      std::string code = pair.substr(0, eq), action = pair.substr(eq + 1);
      std::transform(code.begin(), code.end(), code.begin(), ::tolower);
      std::transform(action.begin(), action.end(), action.begin(), ::tolower);
      c.actions[code] = action;
    }
    return c;
  }

  // A module PAM can load, with the function this stack calls.
  bool Loadable(const fs::path& path) const {
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) return false;
    const bool has = dlsym(module, type == "auth" ? "pam_sm_authenticate" : "pam_sm_acct_mgmt") != nullptr;
    dlclose(module);
    return has;
  }
};

// Whether the stack, from line `at` on, can end in success, each module returning any code it
// may: PAM's own way through a stack (impression and status, jumps, done and die).
struct Walk {
  const std::vector<Line>& lines;
  bool accountStack;
  std::set<std::tuple<size_t, int, bool>> seen;

  bool Success(int impression, bool statusOk) const {
    return impression > 0 && statusOk;
  }

  // impression: 0 undecided, 1 positive, -1 negative.
  bool CanSucceed(size_t at, int impression, bool statusOk) {
    if (at >= lines.size()) return Success(impression, statusOk);
    if (!seen.insert({at, impression, statusOk}).second) return false;
    const Line& line = lines[at];
    std::set<std::string> codes = line.codes;
    if (line.isSubstack) {
      Walk inner{line.substack, accountStack, {}};
      codes.clear();
      codes.insert(inner.CanSucceed(0, 0, false) ? "success" : "auth_err");
      codes.insert("auth_err");  // any stack can fail
    }
    for (const std::string& code : codes) {
      const bool ok = code == "success" || (accountStack && code == "new_authtok_reqd");
      const std::string action = line.control.Action(code);
      int imp = impression;
      bool status = statusOk;
      size_t next = at + 1;
      if (action == "ok" || action == "done") {
        if ((imp == 0 || (imp > 0 && status)) && code != "ignore") imp = 1, status = ok;
        if (imp >= 0 && action == "done") {
          if (Success(imp, status)) return true;
          continue;
        }
      } else if (action == "bad" || action == "die") {
        if (imp >= 0) imp = -1, status = false;
        if (action == "die") continue;  // ends failed
      } else if (action == "reset") {
        imp = 0, status = false;
      } else if (action != "ignore") {
        const int jump = std::atoi(action.c_str());
        if (jump <= 0) continue;  // an action PAM does not know: no way through here
        next = at + 1 + size_t(jump);
      }
      if (CanSucceed(next, imp, status)) return true;
    }
    return false;
  }
};

fs::path ModuleFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&pam_start), &info) && info.dli_fname)
    return fs::path(info.dli_fname).parent_path() / "security";
  return "/lib/security";
}

// The service's stack of a type from /etc/pam.conf (where there is no /etc/pam.d).
bool ReadPamConf(const std::string& service, Reader& reader, std::vector<Line>* out) {
  std::ifstream in("/etc/pam.conf");
  if (!in) return false;
  std::stringstream lines;
  bool any = false;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string name;
    if (words >> name && name == service) {
      any = true;
      lines << words.rdbuf() << "\n";
    }
  }
  return any && reader.Lines(lines, out);
}
}  // namespace

std::optional<std::string> WhyPamCanNeverAccept(const std::string& service, const std::string& configFolder) {
  std::vector<fs::path> folders;
  if (!configFolder.empty()) folders = {configFolder};
  else folders = {"/etc/pam.d", "/usr/lib/pam.d"};
  const bool pamConf = configFolder.empty() && !fs::is_directory("/etc/pam.d");
  for (const char* type : {"auth", "account"}) {
    Reader reader;
    reader.type = type;
    reader.folders = folders;
    reader.moduleFolder = ModuleFolder();
    std::vector<Line> lines;
    std::string used = service;
    bool found = pamConf ? ReadPamConf(service, reader, &lines) : reader.Service(service, &lines);
    if (!found) {
      used = "other";
      found = pamConf ? ReadPamConf("other", reader, &lines) : reader.Service("other", &lines);
    }
    const std::string where = (pamConf ? "/etc/pam.conf (" : (folders.front() / "").string()) + used + (pamConf ? ")" : "");
    const std::string fallback = used == service ? "" : " (there is no PAM service " + service + ")";
    if (!found) return "there is no PAM service " + service + " and no service other";
    if (!reader.problem.empty()) return where + fallback + ": " + reader.problem;
    Walk walk{lines, std::string(type) == "account", {}};
    if (!walk.CanSucceed(0, 0, false))
      return where + fallback + ": its " + type + " stack can never succeed (a module denies everyone or cannot be loaded)";
  }
  return std::nullopt;
}
}  // namespace platform
