// The language of the texts people read, from the user's languages; translation files read.
#include <gtest/gtest.h>

#include "core/language.h"
#include "core/translations.h"

using core::ChooseLanguage;

TEST(Language, JapaneseWhereNoLanguageIsSetOrTheUserReadsIt) {
  const std::vector<std::string> carried = {"en"};
  struct Case {
    std::vector<std::string> preferred;
    const char* chosen;
  } cases[] = {
      {{}, "ja"},                               // the C or POSIX locale: as the program always was
      {{"ja_JP.UTF-8"}, "ja"},
      {{"ja-JP"}, "ja"},
      {{"JA"}, "ja"},
      {{"en_GB.UTF-8"}, "en"},
      {{"de_DE.UTF-8"}, "en"},                  // a language not carried: English
      {{"fr", "ja"}, "ja"},                     // the first one carried decides
      {{"fr", "en_US", "ja"}, "en"},
      {{"jav_ID"}, "en"},                       // Javanese is not Japanese
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseLanguage(c.preferred, carried), c.chosen) << (c.preferred.empty() ? "" : c.preferred[0]);
  EXPECT_EQ(ChooseLanguage({"de_AT"}, {"en", "de"}), "de");  // a language added by its file alone
}

TEST(Translations, AFileIsReadAsTranslatorsToolsWriteIt) {
  const auto messages = core::ReadTranslationFile(R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Tessarin</name>
    <message>
        <location filename="x.cpp" line="3"/>
        <source>遠い &amp; 近い</source>
        <translation>Far &amp; near &lt;&#x41;&#66;&gt; &apos;&quot;</translation>
    </message>
    <message>
        <source>未訳</source>
        <translation type="unfinished">Not yet</translation>
    </message>
    <message>
        <source>空</source>
        <translation></translation>
    </message>
    <message>
        <source>古い</source>
        <translation type="vanished">Old</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>None</translation>
    </message>
    <message>
        <source>壊れた
)");
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].first, "遠い & 近い");
  EXPECT_EQ(messages[0].second, "Far & near <AB> '\"");
  EXPECT_EQ(messages[1], (std::pair<std::string, std::string>{"なし", "None"}));
}

TEST(Translations, AnUntranslatedTextStaysJapanese) {
  const core::UiTexts english(core::kEnglish);
  EXPECT_EQ(english("なし"), "None");
  EXPECT_EQ(english("まだない言葉"), "まだない言葉");
  EXPECT_FALSE(english.HasTranslation("まだない言葉"));
  EXPECT_EQ(core::UiTexts("xx")("なし"), "なし");  // a language with no file
}
