// Reading UTF-8 one character at a time, for code that has no toolkit to do it (the lock's
// prompt, the command line on both systems).
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
struct Utf8Character {
  uint32_t codePoint;
  size_t bytes;
};

// The character whose lead byte is at `at`, when a lead byte and all its continuation bytes
// stand there; nothing for a stray byte or a character cut short. Overlong forms are not
// refused here (IsValidUtf8 does that).
std::optional<Utf8Character> Utf8CharacterAt(std::string_view text, size_t at);

// The character's bytes appended to out (nothing for a number past U+10FFFF).
void AppendUtf8(std::string& out, uint32_t codePoint);

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong forms, no surrogates.
bool IsValidUtf8(std::string_view bytes);
}  // namespace platform
