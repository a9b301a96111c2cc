// The small text rules every reader of numbers shares: blanks are spaces and tabs, and a
// decimal number is a sign, digits with an optional fraction, and an optional exponent.
#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

namespace core {
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimBlanks(std::string_view s);
std::string_view TrimLeadingBlanks(std::string_view s);

// Length of the longest prefix that reads as a decimal number; an exponent counts only
// with its digits. 0 when the text does not begin with one.
size_t DecimalPrefixLength(std::string_view s);
// The whole text is one decimal number.
bool IsPlainDecimal(std::string_view s);
// The value of a decimal number text (a leading '+' allowed); nothing when it does not
// read or is not finite. Locale-independent.
std::optional<double> DecimalValue(std::string_view number);
}  // namespace core
