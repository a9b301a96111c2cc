#include "core/settings.h"

#include <vector>

#include <charconv>
#include <cmath>
#include <cstring>

#include "core/number_text.h"
#include "platform/system/codepage.h"
#include "platform/system/debug_log.h"
#include "platform/system/files.h"
#include "platform/system/profile.h"

namespace core {
namespace {
constexpr size_t kNameFieldLength = 128;  // the writer's field for section and key names

std::string CodePageName(std::string_view utf8) {
  // Names longer than the writer's field lose their end (counted in characters).
  size_t chars = 0, cut = utf8.size();
  for (size_t i = 0; i < utf8.size(); ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
      if (chars == kNameFieldLength) {
        cut = i;
        break;
      }
      ++chars;
    }
  }
  std::string_view name = utf8.substr(0, cut);
  return platform::ToCodePage932(name).value_or(std::string(name));
}

// A stored path: code page 932 first; a value that names no file that way but is
// valid UTF-8 is tried as UTF-8 (Linux paths with characters code page 932 lacks).
std::string StoredPathAsUtf8(const std::string& bytes) {
  std::optional<std::string> decoded = platform::FromCodePage932(bytes);
  if (decoded && FileExists(*decoded)) return *decoded;
  if (platform::IsValidUtf8(bytes) && FileExists(bytes)) return bytes;
  return decoded.value_or(bytes);
}

// What the profile reading makes of a stored value: blanks (and a carriage return) around it
// dropped, then one pair of matching quotes.
std::string_view ReadBackAs(std::string_view v) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!v.empty() && blank(v.front())) v.remove_prefix(1);
  while (!v.empty() && blank(v.back())) v.remove_suffix(1);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return v;
}

void LoadNumber(int16_t& field, std::string_view key, int16_t defaultValue, const std::string& file) {
  std::string text = ReadIniValue(ini_keys::Section, key, file);
  if (text.empty()) {
    field = defaultValue;
    return;
  }
  if (auto value = ParseStoredNumber(text)) field = *value;
  else platform::DebugSkip("settings", "value of a key is not a 16-bit number; kept the earlier value");
}

// A music path is read whole, however long the system lets paths be (not cut at the 255
// bytes of the other values: a longer path would be lost).
constexpr uint32_t kLongestPathValue = 1 << 16;

void LoadMusicFile(Settings& s, const std::string& file) {
  std::string text = ReadIniValue(ini_keys::Section, ini_keys::MusicFile, file, kLongestPathValue);
  if (text.empty()) {
    s.MusicFile.clear();
    if (s.MusicKind == music_kind::File) s.MusicKind = music_kind::None;
    return;
  }
  s.MusicFile = StoredPathAsUtf8(text);
  if (!FileExists(s.MusicFile)) {
    platform::DebugSkip("settings", "the music file cannot be read; forgotten");
    s.MusicFile.clear();
    if (s.MusicKind == music_kind::File) s.MusicKind = music_kind::None;
  }
}
}  // namespace

std::string SettingsFilePath(std::string_view programFolder) {
  return platform::JoinProgramPath(programFolder, "\\Tessarin.ini");
}

std::string ReadIniValue(std::string_view section, std::string_view key, const std::string& file, uint32_t size) {
  std::vector<char> buffer(size, '\0');
  platform::GetPrivateProfileStringA(CodePageName(section), CodePageName(key), "", buffer.data(), size, file);
  return std::string(buffer.data(), strnlen(buffer.data(), size));
}

bool WriteIniValue(std::string_view section, std::string_view key, std::string_view value,
                   const std::string& file) {
  // A value that cannot stand on one line (a line end or NUL in a file name) is not written:
  // it would become other lines of the file, other settings among them.
  if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
    platform::DebugSkip("settings", "a value with a line end in it cannot be written");
    return false;
  }
  std::string stored = platform::ToCodePage932(value).value_or(std::string(value));
  // The reading drops blanks and one pair of quotes around a value: a value that has them is
  // written in quotes, so that it reads back as it is.
  if (ReadBackAs(stored) != stored) stored = "\"" + stored + "\"";
  bool ok = platform::WritePrivateProfileStringA(CodePageName(section), CodePageName(key), stored, file);
  if (!ok) platform::DebugSkip("settings", "the settings file could not be written");
  return ok;
}

bool FileExists(std::string_view path) {
  std::string p(path);
  if (!p.empty() && (p.back() == '\\' || p.back() == '/')) p.pop_back();
  return platform::IsReadableRegularFile(p);
}

std::optional<int16_t> ParseStoredNumber(std::string_view text) {
  text = TrimBlanks(text);
  if (!IsPlainDecimal(text)) return std::nullopt;
  std::optional<double> value = DecimalValue(text);
  if (!value) return std::nullopt;
  double whole = std::floor(*value);
  if (whole < -32768.0 || whole > 32767.0) return std::nullopt;
  return int16_t(whole);
}

void LoadSettings(Settings& s, const std::string& file) {
  LoadNumber(s.MusicKind, ini_keys::MusicKind, 0, file);
  LoadNumber(s.MusicRepeat, ini_keys::MusicRepeat, 0, file);
  LoadMusicFile(s, file);
  LoadNumber(s.ViewDistance, ini_keys::ViewDistance, 0, file);
  LoadNumber(s.ViewRotation, ini_keys::ViewRotation, 0, file);
  LoadNumber(s.ViewSpeed, ini_keys::ViewSpeed, 10, file);
  LoadNumber(s.ShowNames, ini_keys::ShowNames, 1, file);
}

bool WriteAllSettings(const Settings& s, const std::string& file) {
  auto number = [](int16_t v) { return std::to_string(v); };
  // Each key is tried whatever became of the one before, as the dialog always wrote them.
  bool written = WriteIniValue(ini_keys::Section, ini_keys::MusicKind, number(s.MusicKind), file);
  written &= WriteIniValue(ini_keys::Section, ini_keys::MusicRepeat, number(s.MusicRepeat), file);
  written &= WriteIniValue(ini_keys::Section, ini_keys::MusicFile, s.MusicFile, file);
  written &= WriteIniValue(ini_keys::Section, ini_keys::ViewDistance, number(s.ViewDistance), file);
  written &= WriteIniValue(ini_keys::Section, ini_keys::ViewRotation, number(s.ViewRotation), file);
  written &= WriteIniValue(ini_keys::Section, ini_keys::ViewSpeed, number(s.ViewSpeed), file);
  written &= WriteIniValue(ini_keys::Section, ini_keys::ShowNames, number(s.ShowNames), file);
  return written;
}
}  // namespace core
