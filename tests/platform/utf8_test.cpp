/*
 * Checks Utf8CharacterAt against a table of texts and byte offsets: each case must yield either a
 * character whose code point and byte length both match, or no value for a stray continuation
 * byte, truncated or invalid sequence, or an offset past the end.
 */
#include "platform/system/utf8.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

TEST(Utf8, CharactersAreReadWholeOrNotAtAll) {
  struct Case {
    std::string text;
    size_t at;
    std::optional<Utf8Character> expected;
  };
  const Case cases[] = {
      {"a", 0, Utf8Character{'a', 1}},
      {"zoë", 2, Utf8Character{0xEB, 2}},
      {"／s", 0, Utf8Character{0xFF0F, 3}},  // a full-width slash
      {"\xF0\x9F\x8C\x8D", 0, Utf8Character{0x1F30D, 4}},
      {"zoë", 3, std::nullopt},               // a continuation byte
      {"\xC3", 0, std::nullopt},              // cut short
      {"\xE3\x81" "a", 0, std::nullopt},      // a continuation missing
      {"\xFF", 0, std::nullopt},              // no lead byte
      {"a", 1, std::nullopt},                 // past the end
  };
  for (const Case& c : cases) {
    const auto got = Utf8CharacterAt(c.text, c.at);
    // ASSERT rather than EXPECT, so a mismatch in presence stops before the dereference of
    // expected below.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text << " at " << c.at;
    if (got) {
      EXPECT_EQ(got->codePoint, c.expected->codePoint) << c.text;
      EXPECT_EQ(got->bytes, c.expected->bytes) << c.text;
    }
  }
}
