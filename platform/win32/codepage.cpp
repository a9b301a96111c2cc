// Code page 932 through the system's own tables (the reference the Linux build matches).
#include "platform/system/codepage.h"
#include "platform/win32/windows_api.h"

namespace platform {
std::optional<std::string> ToCodePage932(std::string_view utf8) {
  // Invalid UTF-8 is refused before it is widened.
  if (!IsValidUtf8(utf8)) return std::nullopt;
  // An empty input is returned at once, because WideCharToMultiByte reports zero bytes for it, and
  // zero counts as failure below.
  if (utf8.empty()) return std::string();
  const std::wstring wide = win32::Wide(utf8);
  BOOL lost = FALSE;
  // The first call only measures. WC_NO_BEST_FIT_CHARS together with the lost flag makes a
  // character with no exact code page 932 form a failure, not a look-alike.
  const int n = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()), nullptr, 0, nullptr, &lost);
  if (n <= 0 || lost) return std::nullopt;
  std::string out(size_t(n), '\0');
  WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()), out.data(), n, nullptr, &lost);
  if (lost) return std::nullopt;
  return out;
}

std::optional<std::string> FromCodePage932(std::string_view cp932) {
  if (cp932.empty()) return std::string();
  // MB_ERR_INVALID_CHARS makes bytes that are not valid code page 932 fail the measuring call, so
  // n <= 0 gives nothing.
  const int n = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, cp932.data(), int(cp932.size()), nullptr, 0);
  if (n <= 0) return std::nullopt;
  std::wstring wide(size_t(n), L'\0');
  MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, cp932.data(), int(cp932.size()), wide.data(), n);
  return win32::Utf8(wide);
}
}  // namespace platform
