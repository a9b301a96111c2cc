#include "core/launch_mode.h"

#include <cctype>
#include <cmath>

#include "core/number_text.h"

namespace core {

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
  text = TrimLeadingBlanks(text);
  size_t n = DecimalPrefixLength(text);
  if (n == 0) return 0;
  std::optional<double> value = DecimalValue(text.substr(0, n));
  if (!value) return std::nullopt;
  double rounded = std::nearbyint(*value);  // the default rounding mode: halves to even
  if (rounded < -2147483648.0 || rounded > 2147483647.0) return std::nullopt;
  return int32_t(rounded);
}

uint32_t PreviewHostWindow(std::string_view text) {
  std::string_view rest = text.size() > 3 ? text.substr(3) : std::string_view();
  return uint32_t(LenientNumber(rest).value_or(0));
}

uint32_t PasswordDialogParent(std::string_view text) {
  std::string_view rest = text.size() > 2 ? TrimBlanks(text.substr(2)) : std::string_view();
  return uint32_t(LenientNumber(rest).value_or(0));
}
}  // namespace core
