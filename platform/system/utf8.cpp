#include "platform/system/utf8.h"

namespace platform {
std::optional<Utf8Character> Utf8CharacterAt(std::string_view text, size_t at) {
  if (at >= text.size()) return std::nullopt;
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  const size_t bytes = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
  if (bytes == 0 || at + bytes > text.size()) return std::nullopt;
  uint32_t codePoint = bytes == 1 ? lead : lead & (0x7F >> bytes);
  for (size_t k = 1; k < bytes; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    codePoint = codePoint << 6 | (next & 0x3F);
  }
  return Utf8Character{codePoint, bytes};
}

bool IsValidUtf8(std::string_view s) {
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
}  // namespace platform
