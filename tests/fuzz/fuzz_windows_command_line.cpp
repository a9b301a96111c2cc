// Tessarin.scr's argument text, taken from the process's whole command line (the program's
// own path first, quoted or not). What it promises: the text is what follows that path and
// the blanks after it, never starting with a blank; for a command line made of a path (with
// any characters Windows allows, blanks included when quoted) and arguments, it is exactly
// the arguments.
#include <cstdint>
#include <string>

#include "platform/win32/argument_text.h"
#include "tests/fuzz/require.h"

namespace {
using platform::win32::ArgumentPartOf;

bool Blank(wchar_t c) {
  return c == L' ' || c == L'\t';
}
std::wstring WithoutLeadingBlanks(std::wstring s) {
  size_t i = 0;
  while (i < s.size() && Blank(s[i])) ++i;
  return s.substr(i);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // UTF-16 units, as Windows gives the line.
  std::wstring line;
  for (size_t i = 0; i + 1 < size; i += 2) line += wchar_t(data[i] | data[i + 1] << 8);

  const std::wstring_view text = ArgumentPartOf(line);
  REQUIRE(text.size() <= line.size() && line.compare(line.size() - text.size(), text.size(), text) == 0);
  REQUIRE(text.empty() || !Blank(text.front()));

  // The same units made into a path and arguments: the first unit says where the path ends
  // and whether it is quoted.
  if (line.empty()) return 0;
  const size_t cut = line.front() % line.size();
  std::wstring path = line.substr(1, cut), arguments = line.substr(1 + std::min(cut, line.size() - 1));
  const bool quoted = line.front() & 0x100;
  std::wstring clean;
  for (wchar_t c : path)
    if (c != L'"' && c != 0 && (quoted || !Blank(c))) clean += c;  // what such a path can hold
  if (clean.empty()) clean = L"Tessarin.scr";
  const std::wstring program = quoted ? L"\"" + clean + L"\"" : clean;
  REQUIRE(ArgumentPartOf(program + L" " + arguments) == WithoutLeadingBlanks(arguments));
  REQUIRE(ArgumentPartOf(program).empty());
  return 0;
}
