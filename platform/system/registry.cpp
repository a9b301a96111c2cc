#include "platform/system/registry.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/system/file_replace.h"

namespace platform {

struct RegistryValue {
  uint32_t type = REG_SZ;
  std::vector<uint8_t> data;
};

struct RegistryKey {
  std::map<std::string, RegistryValue> values;  // by lower-cased name
};

namespace {
RegistryKey currentUserRoot;
}  // namespace

const HKEY HKEY_CURRENT_USER = &currentUserRoot;

namespace {
std::string Lower(std::string s) {
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x80) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Reads a quoted string with \\ and \" escapes from the start of s; advances s past it.
std::optional<std::string> TakeQuoted(std::string_view& s) {
  if (s.empty() || s.front() != '"') return std::nullopt;
  std::string out;
  size_t i = 1;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\\') {
      if (i + 1 >= s.size()) return std::nullopt;
      out += s[++i];
    } else if (c == '"') {
      s.remove_prefix(i + 1);
      return out;
    } else {
      out += c;
    }
  }
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> ParseHexBytes(std::string_view s) {
  std::vector<uint8_t> out;
  s = Trim(s);
  if (s.empty()) return out;
  while (true) {
    std::string_view item = Trim(s.substr(0, s.find(',')));
    unsigned value = 0;
    auto r = std::from_chars(item.data(), item.data() + item.size(), value, 16);
    if (item.empty() || item.size() > 2 || r.ec != std::errc() || r.ptr != item.data() + item.size())
      return std::nullopt;
    out.push_back(uint8_t(value));
    size_t comma = s.find(',');
    if (comma == std::string_view::npos) break;
    s.remove_prefix(comma + 1);
  }
  return out;
}

std::optional<RegistryValue> ParseData(std::string_view d) {
  RegistryValue v;
  if (!d.empty() && d.front() == '"') {
    auto text = TakeQuoted(d);
    if (!text || !Trim(d).empty()) return std::nullopt;
    v.type = REG_SZ;
    v.data.assign(text->begin(), text->end());
    v.data.push_back(0);
    return v;
  }
  if (d.rfind("dword:", 0) == 0) {
    std::string_view hex = d.substr(6);
    uint32_t value = 0;
    auto r = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
    if (hex.empty() || hex.size() > 8 || r.ec != std::errc() || r.ptr != hex.data() + hex.size())
      return std::nullopt;
    v.type = REG_DWORD;
    for (int i = 0; i < 4; ++i) v.data.push_back(uint8_t(value >> (8 * i)));
    return v;
  }
  if (d.rfind("hex", 0) == 0) {
    std::string_view rest = d.substr(3);
    v.type = REG_BINARY;
    if (!rest.empty() && rest.front() == '(') {
      size_t close = rest.find(')');
      if (close == std::string_view::npos) return std::nullopt;
      std::string_view t = rest.substr(1, close - 1);
      auto r = std::from_chars(t.data(), t.data() + t.size(), v.type, 16);
      if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
      rest.remove_prefix(close + 1);
    }
    if (rest.empty() || rest.front() != ':') return std::nullopt;
    auto bytes = ParseHexBytes(rest.substr(1));
    if (!bytes) return std::nullopt;
    v.data = std::move(*bytes);
    return v;
  }
  return std::nullopt;
}

// Joins continuation lines (hex data ending in a backslash) into logical lines.
std::vector<std::string> LogicalLines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line, pending;
  while (std::getline(in, line)) {
    std::string_view t = Trim(line);
    bool continues = !t.empty() && t.back() == '\\' &&
                     (!pending.empty() || t.find("=hex") != std::string_view::npos);
    if (continues) {
      pending += std::string(t.substr(0, t.size() - 1));
      continue;
    }
    out.push_back(pending + std::string(t));
    pending.clear();
  }
  if (!pending.empty()) out.push_back(pending);
  return out;
}

// All keys of the file by lower-cased full path, or nothing when the file is malformed.
std::optional<std::map<std::string, RegistryKey>> ParseRegistryFile(const std::string& text) {
  std::map<std::string, RegistryKey> keys;
  std::vector<std::string> lines = LogicalLines(text);
  size_t i = 0;
  while (i < lines.size() && Trim(lines[i]).empty()) ++i;
  if (i == lines.size() || (Trim(lines[i]) != "REGEDIT4" &&
                            Trim(lines[i]) != "Windows Registry Editor Version 5.00"))
    return std::nullopt;
  RegistryKey* current = nullptr;
  for (++i; i < lines.size(); ++i) {
    std::string_view t = Trim(lines[i]);
    if (t.empty() || t.front() == ';') continue;
    if (t.front() == '[') {
      if (t.back() != ']') return std::nullopt;
      current = &keys[Lower(std::string(t.substr(1, t.size() - 2)))];
      continue;
    }
    if (current == nullptr) return std::nullopt;
    std::string name;
    if (t.front() == '@') {
      t.remove_prefix(1);
    } else {
      auto quoted = TakeQuoted(t);
      if (!quoted) return std::nullopt;
      name = *quoted;
    }
    t = Trim(t);
    if (t.empty() || t.front() != '=') return std::nullopt;
    auto value = ParseData(Trim(t.substr(1)));
    if (!value) return std::nullopt;
    current->values[Lower(name)] = std::move(*value);
  }
  return keys;
}
}  // namespace

std::string RegistryFilePath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home ? home : "") + "/.config";
  }
  return base + "/tessarin/user.reg";
}

int32_t RegOpenKeyExA(HKEY root, const std::string& subKey, uint32_t, uint32_t, HKEY* result) {
  if (result == nullptr) return ERROR_INVALID_HANDLE;
  *result = nullptr;
  if (root != HKEY_CURRENT_USER) return ERROR_INVALID_HANDLE;
  std::ifstream in(RegistryFilePath(), std::ios::binary);
  if (!in) return ERROR_FILE_NOT_FOUND;
  std::ostringstream ss;
  ss << in.rdbuf();
  auto keys = ParseRegistryFile(ss.str());
  if (!keys) return ERROR_FILE_NOT_FOUND;
  auto it = keys->find(Lower("HKEY_CURRENT_USER\\" + subKey));
  if (it == keys->end()) return ERROR_FILE_NOT_FOUND;
  *result = new RegistryKey(std::move(it->second));
  return ERROR_SUCCESS;
}

int32_t RegQueryValueExA(HKEY key, const std::string& valueName, uint32_t*, uint32_t* type,
                         uint8_t* data, uint32_t* size) {
  if (key == nullptr || key == HKEY_CURRENT_USER) return ERROR_INVALID_HANDLE;
  auto it = key->values.find(Lower(valueName));
  if (it == key->values.end()) return ERROR_FILE_NOT_FOUND;
  const RegistryValue& v = it->second;
  if (type != nullptr) *type = v.type;
  if (data != nullptr) {
    if (size == nullptr) return ERROR_INVALID_HANDLE;
    if (*size < v.data.size()) {
      *size = uint32_t(v.data.size());
      return ERROR_MORE_DATA;
    }
    std::memcpy(data, v.data.data(), v.data.size());
  }
  if (size != nullptr) *size = uint32_t(v.data.size());
  return ERROR_SUCCESS;
}

bool WriteDwordValue(const std::string& subKey, const std::string& valueName, uint32_t value) {
  namespace fs = std::filesystem;
  const std::string path = RegistryFilePath();
  std::vector<std::string> lines;
  if (std::ifstream in(path, std::ios::binary); in) {
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
  }
  if (lines.empty() || (Trim(lines.front()) != "REGEDIT4" && Trim(lines.front()) != "Windows Registry Editor Version 5.00"))
    lines.insert(lines.begin(), {"REGEDIT4", ""});
  char text[32];
  std::snprintf(text, sizeof text, "dword:%08x", value);
  const std::string header = Lower("[HKEY_CURRENT_USER\\" + subKey + "]");
  const std::string entry = "\"" + valueName + "\"=" + text;
  const std::string namePrefix = Lower("\"" + valueName + "\"");
  auto section = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return Lower(std::string(Trim(l))) == header; });
  if (section == lines.end()) {
    if (!lines.back().empty()) lines.push_back("");
    lines.push_back("[HKEY_CURRENT_USER\\" + subKey + "]");
    lines.push_back(entry);
  } else {
    auto at = section + 1;
    for (; at != lines.end() && !Trim(*at).empty() && Trim(*at).front() != '['; ++at) {
      std::string t = Lower(std::string(Trim(*at)));
      std::string_view rest = t.rfind(namePrefix, 0) == 0 ? Trim(std::string_view(t).substr(namePrefix.size())) : "";
      if (!rest.empty() && rest.front() == '=') break;
    }
    if (at != lines.end() && !Trim(*at).empty() && Trim(*at).front() != '[') *at = entry;
    else lines.insert(section + 1, entry);
  }
  std::error_code error;
  fs::create_directories(fs::path(path).parent_path(), error);
  std::string file;
  for (const std::string& l : lines) file += l + "\r\n";
  return ReplaceFileKeepingLink(path, file);
}

int32_t RegCloseKey(HKEY key) {
  if (key == nullptr || key == HKEY_CURRENT_USER) return ERROR_INVALID_HANDLE;
  delete key;
  return ERROR_SUCCESS;
}
}  // namespace platform
