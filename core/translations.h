// The texts people read, in the language chosen. The program's own texts are Japanese; each
// other language has one translation file in Qt's TS format (translations/tessarin_<code>.ts,
// which translators' tools read), carried inside the program. Adding a language is adding a
// file.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/language.h"

namespace core {
// A translation file's messages: each finished translation by its source text. Entities of
// XML are read; a message whose translation is missing, empty or marked unfinished is left
// out, so that its Japanese text is shown.
std::vector<std::pair<std::string, std::string>> ReadTranslationFile(std::string_view ts);

// The codes of the languages whose translation files the program carries ("en", ...).
std::vector<std::string> CarriedLanguages();

class UiTexts {
 public:
  explicit UiTexts(const std::string& language);
  // The text in this language: a Japanese text itself in Japanese; in another language its
  // translation, or the Japanese text where the file has none.
  std::string operator()(std::string_view japanese) const;
  bool HasTranslation(std::string_view japanese) const;
  const std::string& language() const { return language_; }

 private:
  std::string language_;
  std::map<std::string, std::string, std::less<>> translations_;
};
}  // namespace core
