/*
 * Reads the screen-saver host's command line: the arguments are joined into one text, the mode
 * comes from its second character, and window numbers are read from fixed character positions
 * after it. Positions count UTF-8 characters through FromCharacter, so a full-width slash takes
 * one position like an ASCII one. Numbers go through LenientNumber, whose failures the window
 * readers turn into 0.
 */
#include "core/launch_mode.h"

#include <cctype>
#include <algorithm>
#include <cmath>

#include "core/number_text.h"
#include "platform/system/utf8.h"

namespace core {

std::string ArgumentTextFromArgs(int argc, const char* const* argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  // Only leading blanks and tabs are removed; whatever ends the text stays, and the number readers
  // stop at it anyway.
  size_t first = text.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : text.substr(first);
}

namespace {
// The length in bytes of the UTF-8 character that starts here; 1 for a byte that cannot
// start one, or whose character is cut short.
size_t CharacterBytes(std::string_view text, size_t at) {
  const auto character = platform::Utf8CharacterAt(text, at);
  return character ? character->bytes : 1;
}
}  // namespace

std::string_view FromCharacter(std::string_view text, size_t n) {
  size_t at = 0;
  // Steps over n - 1 characters, so n of 0 or 1 both give the whole text. For "／s", the full-width
  // slash is three bytes, so n = 2 steps three bytes and returns "s".
  for (size_t character = 1; character < n && at < text.size(); ++character) at += CharacterBytes(text, at);
  return text.substr(std::min(at, text.size()));
}

std::optional<char> ModeLetter(std::string_view text) {
  const std::string_view second = FromCharacter(text, 2);
  if (second.empty()) return std::nullopt;
  // A lead byte of a longer character, or a stray byte of 0x80 or more, gives 0, which matches no
  // case below and so ends the process.
  if (CharacterBytes(second, 0) != 1 || static_cast<unsigned char>(second[0]) >= 0x80) return '\0';
  return char(std::toupper(static_cast<unsigned char>(second[0])));
}

std::optional<LaunchMode> LaunchModeOf(std::string_view text) {
  // An empty text is the test mode; a one-character text has no mode letter and falls to the
  // default.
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
  // No decimal at the front reads as 0, not nothing: ":1234" gives 0 because ':' starts no number.
  if (n == 0) return 0;
  std::optional<double> value = DecimalValue(text.substr(0, n));
  if (!value) return std::nullopt;
  // For example, "1234.5" reads as 1234 and "1235.5" as 1236.
  double rounded = std::nearbyint(*value);  // the default rounding mode: halves to even
  // Whole values beyond int32_t give nothing, which the window readers below turn into 0.
  if (rounded < -2147483648.0 || rounded > 2147483647.0) return std::nullopt;
  return int32_t(rounded);
}

uint32_t PreviewHostWindow(std::string_view text) {
  // From character 4, "/p 1234" gives " 1234", whose blank LenientNumber skips, and "/p:1234"
  // gives "1234".
  return uint32_t(LenientNumber(FromCharacter(text, 4)).value_or(0));
}

uint32_t ConfigureOwnerWindow(std::string_view text) {
  return uint32_t(LenientNumber(FromCharacter(text, 4)).value_or(0));
}

uint32_t PasswordDialogParent(std::string_view text) {
  // From character 3, "/a 1234" gives " 1234"; the trim removes blanks at both ends before
  // reading.
  return uint32_t(LenientNumber(TrimBlanks(FromCharacter(text, 3))).value_or(0));
}
}  // namespace core
