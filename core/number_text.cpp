/*
 * Holds the shared text rules for number readers. It trims blanks, measures how much of a text
 * reads as a decimal number, and turns such a text into a double without regard to locale.
 */
#include "core/number_text.h"

#include <charconv>
#include <cmath>

namespace core {
std::string_view TrimLeadingBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view TrimBlanks(std::string_view s) {
  s = TrimLeadingBlanks(s);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

size_t DecimalPrefixLength(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  }
  // A sign or a lone point with no digit on either side is no number: "-." gives 0.
  if (digits == 0) return 0;
  // An exponent marker without digits is left out of the length: "12e" and "12e+" both give 2.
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

bool IsPlainDecimal(std::string_view s) {
  size_t n = DecimalPrefixLength(s);
  return n > 0 && n == s.size();
}

std::optional<double> DecimalValue(std::string_view number) {
  // std::from_chars does not accept a leading '+', so it is dropped here first.
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  double value = 0;
  auto r = std::from_chars(number.data(), number.data() + number.size(), value);
  // A text too large for a double, such as "1e999", fails here with result_out_of_range.
  if (r.ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  return value;
}
}  // namespace core
