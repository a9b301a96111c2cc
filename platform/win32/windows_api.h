// <windows.h> for the Windows build's platform files, with the macros that would rename our
// own functions taken away (CreateFont, DrawText ... are methods of the render interface,
// ReplaceFile is the file writer of platform/system).
#pragma once
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#undef CreateFont
#undef DrawText
#undef GetObject
#undef LoadImage
#undef ReplaceFile
#undef min
#undef max

#include <string>
#include <string_view>

namespace platform::win32 {
// UTF-8 (the program's text inside) to UTF-16 (the system's W entry points) and back.
std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);
}  // namespace platform::win32
