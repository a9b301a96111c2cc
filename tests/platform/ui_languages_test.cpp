// The user's languages as gettext reads them from the environment.
#include <gtest/gtest.h>

#include "platform/system/ui_languages.h"

using platform::LanguagesFromLocaleVariables;
using List = std::vector<std::string>;

TEST(UiLanguages, ReadAsGettextReadsThem) {
  struct Case {
    const char *language, *lcAll, *lcMessages, *lang;
    List expected;
  } cases[] = {
      {nullptr, nullptr, nullptr, nullptr, {}},                    // nothing set: the C locale
      {nullptr, nullptr, nullptr, "C.UTF-8", {}},
      {nullptr, nullptr, nullptr, "POSIX", {}},
      {"de:fr", nullptr, nullptr, "C", {}},                        // LANGUAGE is not read in the C locale
      {nullptr, nullptr, nullptr, "ja_JP.UTF-8", {"ja_JP.UTF-8"}},
      {nullptr, "de_DE.UTF-8", "ja_JP.UTF-8", "fr_FR", {"de_DE.UTF-8"}},  // LC_ALL before the rest
      {nullptr, "", "ja_JP.UTF-8", "fr_FR", {"ja_JP.UTF-8"}},     // an empty one counts as unset
      {"fr:ja::en", nullptr, nullptr, "de_DE.UTF-8", {"fr", "ja", "en"}},
      {"", nullptr, nullptr, "de_DE.UTF-8", {"de_DE.UTF-8"}},
      {":", nullptr, nullptr, "de_DE.UTF-8", {"de_DE.UTF-8"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LanguagesFromLocaleVariables(c.language, c.lcAll, c.lcMessages, c.lang), c.expected)
        << (c.language ? c.language : "-") << " " << (c.lcAll ? c.lcAll : "-") << " " << (c.lang ? c.lang : "-");
}
