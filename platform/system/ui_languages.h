// The user's languages for the program's texts, most wanted first, as tags ("ja_JP.UTF-8",
// "en-US"); empty where no language is set (the C or POSIX locale).
#pragma once
#include <string>
#include <vector>

namespace platform {
std::vector<std::string> UserInterfaceLanguages();

// As gettext reads them (Linux): the locale of messages is LC_ALL, else LC_MESSAGES, else
// LANG; in the C or POSIX locale no language is set, and LANGUAGE is not read; otherwise
// LANGUAGE's list (colon-separated) where it is set, else that locale. Null for unset.
std::vector<std::string> LanguagesFromLocaleVariables(const char* language, const char* lcAll, const char* lcMessages,
                                                      const char* lang);
}  // namespace platform
