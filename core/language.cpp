/*
 * Picks the interface language: Japanese when no preference is given, otherwise the first
 * preferred tag whose primary language is Japanese or carried, and English when none matches.
 */
#include "core/language.h"

#include <algorithm>

namespace core {
namespace {
// "ja" of "ja_JP.UTF-8", "ja-JP" or "ja@cjknarrow", in lower case.
std::string PrimaryLanguage(const std::string& tag) {
  // Without a separator the whole tag is used, so "EN" becomes "en".
  std::string primary = tag.substr(0, tag.find_first_of("_-.@"));
  for (char& c : primary)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return primary;
}
}  // namespace

std::string ChooseLanguage(const std::vector<std::string>& preferred, const std::vector<std::string>& carried) {
  if (preferred.empty()) return kJapanese;
  for (const std::string& tag : preferred) {
    const std::string primary = PrimaryLanguage(tag);
    if (primary == kJapanese || std::find(carried.begin(), carried.end(), primary) != carried.end()) return primary;
  }
  return kEnglish;
}
}  // namespace core
