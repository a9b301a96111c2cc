// The argument text taken from a Windows command line: what follows the program's own path.
#include <gtest/gtest.h>

#include "platform/win32/desktop.h"

TEST(ArgumentText, FollowsTheProgramsPathQuotedOrNot) {
  struct Case {
    const wchar_t* line;
    const char* text;
  } cases[] = {
      {L"C:\\Windows\\system32\\Tessarin.scr /s", "/s"},
      {L"\"C:\\Program Files\\Tessarin\\Tessarin.scr\" /p 1234", "/p 1234"},
      {L"  Tessarin.scr    /c:5678", "/c:5678"},
      {L"\"C:\\a b\\Tessarin.scr\"", ""},
      {L"Tessarin.scr", ""},
      {L"Tessarin.scr \x65e5\x672c", "\xe6\x97\xa5\xe6\x9c\xac"},  // characters, in UTF-8
      {L"Tessarin.scr /S trailing ", "/S trailing "},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::win32::ArgumentTextOf(c.line), c.text);
}
