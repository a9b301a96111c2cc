// A .x file (text or binary) as one stream of tokens: words, braces, numbers and, when asked,
// strings. Template declarations' GUIDs and comments are left out; separators are not tokens.
// The caller has checked the 16-byte header (PreScanXFile).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::mesh {
struct XToken {
  enum Kind { Word, Open, Close, Number, String } kind;
  std::string word;  // a word's or a string's text
  double number = 0;
};

std::vector<XToken> XTokens(const std::string& bytes, bool keepStrings);
uint32_t ReadLittleU32(const std::string& bytes, size_t at);
}  // namespace platform::mesh
