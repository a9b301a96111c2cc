/*
 * Checks conversion between UTF-8 text and code page 932 bytes. Each listed pair must convert
 * exactly in both directions, and text the code page cannot hold, or input that is not UTF-8, must
 * give no value.
 */
#include "platform/system/codepage.h"

#include <gtest/gtest.h>

using namespace platform;

// Each pair is checked both ways, and the UTF-8 text is streamed after each expectation so that a
// failing pair names itself.
TEST(CodePage932, SettingKeysHaveTheirExactBytes) {
  struct Case {
    const char* utf8;
    const char* bytes;
  } cases[] = {
      {"BGM区分", "\x42\x47\x4D\x8B\xE6\x95\xAA"},
      {"BGMﾘﾋﾟｰﾄ", "\x42\x47\x4D\xD8\xCB\xDF\xB0\xC4"},
      {"BGMﾌｧｲﾙ", "\x42\x47\x4D\xCC\xA7\xB2\xD9"},
      {"視点・距離", "\x8E\x8B\x93\x5F\x81\x45\x8B\x97\x97\xA3"},
      {"視点・回転", "\x8E\x8B\x93\x5F\x81\x45\x89\xF1\x93\x5D"},
      {"視点・速さ", "\x8E\x8B\x93\x5F\x81\x45\x91\xAC\x82\xB3"},
      {"惑星名", "\x98\x66\x90\xAF\x96\xBC"},
      {"～－①", "\x81\x60\x81\x7C\x87\x40"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToCodePage932(c.utf8), std::string(c.bytes)) << c.utf8;
    EXPECT_EQ(FromCodePage932(c.bytes), std::string(c.utf8)) << c.utf8;
  }
}

TEST(CodePage932, CharactersItLacksAreRefused) {
  // A path holding a letter the code page lacks yields no value at all, rather than a partly
  // converted string.
  EXPECT_FALSE(ToCodePage932("/home/zoë/Musik/Café.mp3").has_value());
  EXPECT_FALSE(ToCodePage932("\xff\xfe").has_value());
  EXPECT_TRUE(IsValidUtf8("/home/zoë"));
  EXPECT_FALSE(IsValidUtf8("\x82\xA0"));   // CP932 あ is not UTF-8
  EXPECT_FALSE(IsValidUtf8("\xC3"));       // cut inside a character
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));   // overlong
}
