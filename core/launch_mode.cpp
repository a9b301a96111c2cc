#include "core/launch_mode.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace core {
namespace {
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Length of the longest prefix of s that reads as a decimal number: sign, digits,
// fraction and exponent.
size_t NumberPrefixLength(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && IsDigit(s[j])) {
      while (j < s.size() && IsDigit(s[j])) ++j;
      i = j;
    }
  }
  return i;
}
}  // namespace

std::string ArgumentTextFromArgs(int argc, const char* const* argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  size_t first = text.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : text.substr(first);
}

std::optional<char> ModeLetter(std::string_view text) {
  if (text.size() < 2) return std::nullopt;
  return char(std::toupper(static_cast<unsigned char>(text[1])));
}

std::optional<LaunchMode> LaunchModeOf(std::string_view text) {
  if (text.empty()) return LaunchMode::Test;
  switch (ModeLetter(text).value_or('\0')) {
    case 'P': return LaunchMode::Preview;
    case 'A': return LaunchMode::ChangePassword;
    case 'C': return LaunchMode::Configure;
    case 'S': return LaunchMode::Saver;
    default: return std::nullopt;
  }
}

std::optional<int32_t> LenientNumber(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  size_t n = NumberPrefixLength(text);
  if (n == 0) return 0;
  std::string_view number = text.substr(0, n);
  if (number.front() == '+') number.remove_prefix(1);
  double value = 0;
  auto r = std::from_chars(number.data(), number.data() + number.size(), value);
  if (r.ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  double rounded = std::nearbyint(value);  // the default rounding mode: halves to even
  if (rounded < -2147483648.0 || rounded > 2147483647.0) return std::nullopt;
  return int32_t(rounded);
}

uint32_t PreviewHostWindow(std::string_view text) {
  std::string_view rest = text.size() > 3 ? text.substr(3) : std::string_view();
  return uint32_t(LenientNumber(rest).value_or(0));
}

uint32_t PasswordDialogParent(std::string_view text) {
  std::string_view rest = text.size() > 2 ? Trimmed(text.substr(2)) : std::string_view();
  return uint32_t(LenientNumber(rest).value_or(0));
}
}  // namespace core
