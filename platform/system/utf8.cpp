/*
 * Decodes, checks and encodes UTF-8 by hand. Utf8CharacterAt builds one code point from a lead
 * byte and its continuation bytes. IsValidUtf8 walks a string through it and adds the range checks
 * it leaves out. AppendUtf8 writes a code point back as one to four bytes.
 */
#include "platform/system/utf8.h"

namespace platform {
std::optional<Utf8Character> Utf8CharacterAt(std::string_view text, size_t at) {
  if (at >= text.size()) return std::nullopt;
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  // The lead's high bits give the length: 110xxxxx two, 1110xxxx three, 11110xxx four. A
  // continuation byte, or 0xF8 and above, gives 0.
  const size_t bytes = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
  if (bytes == 0 || at + bytes > text.size()) return std::nullopt;
  // The mask keeps the lead's payload bits: 0x7F >> 2 = 0x1F for two bytes, 0x7F >> 4 = 0x07 for
  // four.
  uint32_t codePoint = bytes == 1 ? lead : lead & (0x7F >> bytes);
  for (size_t k = 1; k < bytes; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    codePoint = codePoint << 6 | (next & 0x3F);
  }
  return Utf8Character{codePoint, bytes};
}

bool IsValidUtf8(std::string_view s) {
  // Indexed by length. "C0 80" decodes to 0, which is below 0x80, so it is refused as overlong.
  static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};  // by length: shorter forms are overlong
  for (size_t i = 0; i < s.size();) {
    const auto c = Utf8CharacterAt(s, i);
    if (!c || c->codePoint < kSmallest[c->bytes] || c->codePoint > 0x10FFFF ||
        (c->codePoint >= 0xD800 && c->codePoint <= 0xDFFF))
      return false;
    i += c->bytes;
  }
  return true;
}
void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x110000) {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}
}  // namespace platform
