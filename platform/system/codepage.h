// Code page 932 (Windows Shift-JIS) text at the boundary with stored files.
// glibc's "CP932" is used: "SHIFT_JIS" maps ～ － ① and the 5C/7E bytes differently.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/system/utf8.h"

namespace platform {
// UTF-8 to CP932 bytes; nothing when a character has no CP932 form.
std::optional<std::string> ToCodePage932(std::string_view utf8);
// CP932 bytes to UTF-8; nothing when the bytes are not valid CP932.
std::optional<std::string> FromCodePage932(std::string_view cp932);
}  // namespace platform
