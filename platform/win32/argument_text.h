// The argument text of a Windows command line: what follows the program's own path, as the
// system's rules for that path find its end (a quoted path ends at its closing quote, an
// unquoted one at the first blank or tab), with the blanks after it dropped. Plain C++, so
// that it can be tried on any system.
#pragma once
#include <string_view>

namespace platform::win32 {
inline std::wstring_view ArgumentPartOf(std::wstring_view line) {
  size_t i = 0;
  while (i < line.size() && (line[i] == L' ' || line[i] == L'\t')) ++i;
  if (i < line.size() && line[i] == L'"') {
    // A quoted path ends at the next quote.
    const size_t close = line.find(L'"', i + 1);
    i = close == std::wstring_view::npos ? line.size() : close + 1;
  }
  while (i < line.size() && line[i] != L' ' && line[i] != L'\t') ++i;  // the rest of the path
  while (i < line.size() && (line[i] == L' ' || line[i] == L'\t')) ++i;
  return line.substr(i);
}
}  // namespace platform::win32
