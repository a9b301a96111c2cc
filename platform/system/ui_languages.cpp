/*
 * Works out the message languages from the locale variables: it picks the messages locale, returns
 * nothing for a plain C or POSIX locale, and otherwise splits LANGUAGE at its colons, falling back
 * to the locale when no entry is left.
 */
#include "platform/system/ui_languages.h"

#include <algorithm>
#include <cstdlib>

namespace platform {
namespace {
bool Set(const char* value) {
  return value != nullptr && *value != '\0';
}
bool IsPlainLocale(const std::string& locale) {
  // rfind at position 0 only tests for a prefix, so variants such as "C.UTF-8" or "C@euro" count
  // as plain too.
  return locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0 || locale.rfind("C@", 0) == 0;
}
}  // namespace

std::vector<std::string> LanguagesFromLocaleVariables(const char* language, const char* lcAll, const char* lcMessages,
                                                      const char* lang) {
  const std::string locale = Set(lcAll) ? lcAll : Set(lcMessages) ? lcMessages : Set(lang) ? lang : "";
  if (IsPlainLocale(locale)) return {};
  if (!Set(language)) return {locale};
  std::vector<std::string> list;
  const std::string text = language;
  // Empty entries are dropped. For "ja::en:" the pieces are "ja" and "en". Looping while start <=
  // size also takes a last piece that has no colon after it.
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find(':', start), text.size());
    if (end > start) list.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  // A LANGUAGE made only of colons gives no entries, so the locale is used.
  return list.empty() ? std::vector<std::string>{locale} : list;
}

std::vector<std::string> UserInterfaceLanguages() {
  return LanguagesFromLocaleVariables(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                                      std::getenv("LANG"));
}
}  // namespace platform
