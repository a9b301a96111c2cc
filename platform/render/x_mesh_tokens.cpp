/*
 * Splits a .x file into XTokens, choosing the text or binary reader from the header and, for
 * binary, the float width. Both readers start after the 16-byte header and drop comments,
 * separators and GUIDs. They emit words, braces, numbers and, if asked, strings in file order, so
 * Reader sees the same kind of stream from either format.
 */
#include "platform/render/x_mesh_tokens.h"

#include <cctype>
#include <charconv>
#include <cstring>

namespace platform::mesh {
namespace {
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

uint32_t ReadU32(const std::string& b, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

std::vector<XToken> TextTokens(const std::string& b, bool keepStrings) {
  std::vector<XToken> out;
  size_t i = 16;
  while (i < b.size()) {
    char c = b[i];
    if (c == '/' && i + 1 < b.size() && b[i + 1] == '/') {
      while (i < b.size() && b[i] != '\n') ++i;
    } else if (c == '#') {
      while (i < b.size() && b[i] != '\n') ++i;
    } else if (c == '"') {
      // An unterminated string swallows the rest of the file.
      size_t close = b.find('"', i + 1);
      if (keepStrings && close != std::string::npos) out.push_back({XToken::String, b.substr(i + 1, close - i - 1)});
      i = close == std::string::npos ? b.size() : close + 1;
    } else if (c == '<') {
      size_t close = b.find('>', i + 1);
      i = close == std::string::npos ? b.size() : close + 1;
    } else if (c == '{' || c == '}') {
      out.push_back({c == '{' ? XToken::Open : XToken::Close, {}, 0});
      ++i;
    } else if (IsDigit(c) || c == '-' || c == '+' || c == '.') {
      // Numbers are read the same way whatever the locale (strtod would take 1,5 under de_DE).
      const size_t start = c == '+' ? i + 1 : i;
      double v = 0;
      // from_chars takes no leading plus, so start skips it. It stops at the first byte that is
      // not part of the number, such as the ';' in 1.5;.
      const auto [end, error] = std::from_chars(b.data() + start, b.data() + b.size(), v);
      // A lone '-', '+' or '.' that reads as no number is dropped one byte at a time.
      if (error != std::errc() || end == b.data() + start) {
        ++i;
        continue;
      }
      out.push_back({XToken::Number, "", v});
      i = size_t(end - b.data());
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t j = i;
      while (j < b.size() && (std::isalnum(static_cast<unsigned char>(b[j])) || b[j] == '_' || b[j] == '-')) ++j;
      // A word may contain '-' after its first character.
      out.push_back({XToken::Word, b.substr(i, j - i)});
      i = j;
    } else {
      ++i;
    }
  }
  return out;
}

std::vector<XToken> BinaryTokens(const std::string& b, size_t floatSize, bool keepStrings) {
  std::vector<XToken> out;
  size_t i = 16;
  auto u32 = [&](size_t at) { return ReadU32(b, at); };
  while (i + 2 <= b.size()) {
    // Every binary token begins with a 16-bit little-endian code.
    uint16_t token = uint16_t(uint8_t(b[i]) | uint8_t(b[i + 1]) << 8);
    i += 2;
    if (token == 1 || token == 2) {
      uint32_t n = u32(i);
      if (token == 1) out.push_back({XToken::Word, b.substr(i + 4, n)});
      if (token == 2 && keepStrings) out.push_back({XToken::String, b.substr(i + 4, n)});
      // A name or string is a 4-byte length followed by its bytes. A string is followed by 2 more
      // bytes, which are skipped.
      i += 4 + n + (token == 2 ? 2 : 0);
    } else if (token == 3) {
      out.push_back({XToken::Number, "", double(int32_t(u32(i)))});
      i += 4;
    } else if (token == 5) {
      i += 16;
    } else if (token == 6 || token == 7) {
      // A list is a 4-byte count, then that many 4-byte integers, or floats of floatSize bytes
      // each. Every element becomes one Number token.
      uint32_t n = u32(i);
      i += 4;
      for (uint32_t k = 0; k < n; ++k) {
        double v = 0;
        if (token == 6) {
          v = double(u32(i));
          i += 4;
        } else if (floatSize == 4) {
          float f;
          std::memcpy(&f, b.data() + i, 4);
          v = f;
          i += 4;
        } else {
          std::memcpy(&v, b.data() + i, 8);
          i += 8;
        }
        out.push_back({XToken::Number, "", v});
      }
    } else if (token == 10 || token == 11) {
      out.push_back({token == 10 ? XToken::Open : XToken::Close, {}, 0});
    } else if (token == 31) {
      out.push_back({XToken::Word, "template"});
    }
  }
  return out;
}

}  // namespace

uint32_t ReadLittleU32(const std::string& bytes, size_t at) {
  return ReadU32(bytes, at);
}

std::vector<XToken> XTokens(const std::string& bytes, bool keepStrings) {
  if (bytes.size() < 16) return {};
  if (bytes.compare(8, 4, "txt ") == 0) return TextTokens(bytes, keepStrings);
  // Bytes 8..11 equal to "txt " choose text. Otherwise bytes 12..15 equal to "0064" mean 8-byte
  // floats, and anything else means 4-byte floats.
  return BinaryTokens(bytes, bytes.compare(12, 4, "0064") == 0 ? 8 : 4, keepStrings);
}
}  // namespace platform::mesh
