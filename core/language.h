// The language the program's texts are shown in, by its code ("ja", "en"): Japanese, as the
// program was first made, where the user's language is Japanese or no language is set at
// all; a language it carries a translation of where the user's is one of those; English for
// every other one.
#pragma once
#include <string>
#include <vector>

namespace core {
inline constexpr const char* kJapanese = "ja";
inline constexpr const char* kEnglish = "en";

// From the user's languages, most wanted first, as tags ("ja", "en-US", "de_DE"); an empty
// list is a system where no language is set (the C or POSIX locale). The first tag whose
// language is Japanese or one of those carried decides.
std::string ChooseLanguage(const std::vector<std::string>& preferred, const std::vector<std::string>& carried);
}  // namespace core
