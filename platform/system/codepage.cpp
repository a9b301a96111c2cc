/*
 * Converts text between UTF-8 and code page 932 through iconv. When a conversion fails or would
 * lose characters it returns nothing, never partial text.
 */
#include "platform/system/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace platform {
namespace {
std::optional<std::string> Convert(const char* to, const char* from, std::string_view in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  // On E2BIG the full buffer is appended to out and iconv resumes where it stopped, so output of
  // any length is collected in chunks.
  std::vector<char> buffer(in.size() * 4 + 16);
  char* inPtr = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  bool ok = true;
  while (inLeft > 0) {
    char* outPtr = buffer.data();
    size_t outLeft = buffer.size();
    size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    out.append(buffer.data(), buffer.size() - outLeft);
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      ok = false;
      break;
    }
    // A positive count of irreversible conversions also fails, so no character is ever replaced
    // silently.
    if (r != static_cast<size_t>(-1) && r > 0) {  // irreversible (lossy) conversions
      ok = false;
      break;
    }
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  return out;
}
}  // namespace

std::optional<std::string> ToCodePage932(std::string_view utf8) {
  if (!IsValidUtf8(utf8)) return std::nullopt;
  return Convert("CP932", "UTF-8", utf8);
}

std::optional<std::string> FromCodePage932(std::string_view cp932) {
  return Convert("UTF-8", "CP932", cp932);
}

}  // namespace platform
