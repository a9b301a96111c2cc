/*
 * Checks how argument text picks a launch mode and how the window numbers after it are read. The
 * mode letter is counted in characters, so a full-width slash or an invalid byte is one, and
 * numbers are read leniently: leading junk before digits is skipped and trailing junk is ignored.
 */
#include "core/launch_mode.h"

#include <gtest/gtest.h>

using namespace core;

// The first character may be anything ("xs" is Saver) and the second decides; empty text is Test,
// and a lone letter, an unknown letter or a full-width ｓ gives nullopt.
TEST(LaunchMode, ArgumentTextsChooseTheirMode) {
  struct Case {
    const char* text;
    std::optional<LaunchMode> mode;
  } cases[] = {
      {"/s", LaunchMode::Saver},      {"/S", LaunchMode::Saver},
      {"-s", LaunchMode::Saver},      {"/s anything", LaunchMode::Saver},
      {"xs", LaunchMode::Saver},      {"", LaunchMode::Test},
      {"s", std::nullopt},            {"/x", std::nullopt},
      {"/k 5", std::nullopt},         {"/p 1234", LaunchMode::Preview},
      {"/P:1234", LaunchMode::Preview}, {"/c", LaunchMode::Configure},
      {"/c:1234", LaunchMode::Configure}, {"/a", LaunchMode::ChangePassword},
      {"/a 1234", LaunchMode::ChangePassword},
      // Characters, not bytes: a full-width slash or letter is one character.
      {"／s", LaunchMode::Saver},      {"ｘc", LaunchMode::Configure},
      {"/p・1234", LaunchMode::Preview}, {"／ｓ", std::nullopt},
      {"\xff" "s", LaunchMode::Saver}, {"é", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(LaunchModeOf(c.text), c.mode) << '"' << c.text << '"';
}

// Arguments after the program name are joined with one blank, and leading blanks are dropped.
TEST(LaunchMode, ArgumentTextJoinsArgumentsWithoutLeadingBlanks) {
  const char* none[] = {"tessarin"};
  const char* split[] = {"tessarin", "/p", "1234"};
  const char* blanks[] = {"tessarin", "  /s"};
  const char* empty[] = {"tessarin", ""};
  EXPECT_EQ(ArgumentTextFromArgs(1, none), "");
  EXPECT_EQ(ArgumentTextFromArgs(3, split), "/p 1234");
  EXPECT_EQ(ArgumentTextFromArgs(2, blanks), "/s");
  EXPECT_EQ(ArgumentTextFromArgs(2, empty), "");
}

// Halves round to even (12.5 to 12, 13.5 to 14), a number too large gives 0, and the password
// number needs a blank after /a, so /a:1234 gives 0.
TEST(LaunchMode, WindowNumbersFollowTheLenientReading) {
  struct Case {
    const char* text;
    uint32_t preview;
    uint32_t passwordParent;
  } cases[] = {
      {"/p 1234", 1234, 0},     {"/p:1234", 1234, 0},   {"/p", 0, 0},
      {"/p abc", 0, 0},         {"/p \t 77xyz", 77, 0}, {"/p 12.5", 12, 0},
      {"/p 13.5", 14, 0},       {"/a 1234", 0, 1234},   {"/a:1234", 0, 0},
      {"/a", 0, 0},             {"/a  99  ", 0, 99},    {"/p 99999999999", 0, 0},
      {"/p・1234", 1234, 0},    {"／p 77", 77, 0},      {"／a 5", 0, 5},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    if (ModeLetter(text) == 'P') EXPECT_EQ(PreviewHostWindow(text), c.preview) << text;
    else EXPECT_EQ(PasswordDialogParent(text), c.passwordParent) << text;
  }
  // The owner a settings request names, as Windows' screen saver settings write it.
  for (const auto& [text, owner] : std::vector<std::pair<std::string, uint32_t>>{
           {"/c:1234", 1234}, {"/c 1234", 1234}, {"/c", 0}, {"/c:", 0}, {"/c:abc", 0}, {"/C:65538", 65538}})
    EXPECT_EQ(ConfigureOwnerWindow(text), owner) << text;
  // An exponent is applied (-7e1 is -70), a bare trailing e is ignored, and 3e10 gives no value.
  EXPECT_EQ(LenientNumber("  -7e1"), -70);
  EXPECT_EQ(LenientNumber("1e"), 1);
  EXPECT_EQ(LenientNumber("+3"), 3);
  EXPECT_FALSE(LenientNumber("3e10").has_value());
}
