#include "platform/system/ui_languages.h"

#include <windows.h>

namespace platform {
// The user's UI language, as Windows gives it ("ja-JP", "en-US"; under Wine it follows LANG,
// and the C locale gives English).
std::vector<std::string> UserInterfaceLanguages() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  if (LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH, 0) == 0) return {"en"};
  std::string tag;
  for (const wchar_t* c = name; *c; ++c) tag += char(*c < 0x80 ? *c : '?');
  return {tag};
}
}  // namespace platform
