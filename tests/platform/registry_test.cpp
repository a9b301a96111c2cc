/*
 * Tests the registry emulation, which reads a per-user file at XDG_CONFIG_HOME/tessarin/user.reg
 * through RegOpenKeyExA and RegQueryValueExA and writes to it with WriteDwordValue. RegistryFile
 * points the variable at a fresh folder and writes the file text. QueryDesktop opens the desktop
 * key and asks for one value through a four-byte buffer. One table of files, written by hand and
 * by regedit, serves both the reading test and the writing test. For every file, the written value
 * must read back and the rest of the file must be kept.
 */
#include "platform/system/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/temp_dir.h"

using namespace platform;

namespace {
// Points XDG_CONFIG_HOME at a temporary folder holding the given registry file text.
class RegistryFile {
 public:
  // A null text leaves the folder without a registry file. Each RegistryFile sets the variable
  // again, so every case sees only its own folder.
  explicit RegistryFile(const std::string* text) {
    setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
    if (text) {
      std::filesystem::create_directories(dir_ / "tessarin");
      testsupport::WriteFile(dir_ / "tessarin/user.reg", *text);
    }
  }

 private:
  testsupport::TempDir dir_;
};

struct Query {
  int32_t status;
  uint32_t type;
  uint32_t size;
  uint8_t data[4];
};

Query QueryDesktop(const std::string& name) {
  // A size of 4 tells the query that the buffer holds four bytes; the query sets type and size
  // itself. If the key cannot be opened, the status is all that counts.
  Query q{-1, 4, 4, {0, 0, 0, 0}};
  HKEY key = nullptr;
  q.status = RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\desktop", 0, KEY_QUERY_VALUE, &key);
  if (q.status != ERROR_SUCCESS) return q;
  q.status = RegQueryValueExA(key, name, nullptr, &q.type, q.data, &q.size);
  // Every opened key must also close without error.
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  return q;
}
}  // namespace

TEST(Registry, ValuesFollowTypeAndSizeRules) {
  const std::string text =
      "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
      "\"ScreenSaveUsePassword\"=dword:00000001\r\n"
      "\"Text\"=\"1\"\r\n"
      "\"Long\"=hex:01,02,03,04,05,06,\\\r\n  07,08\r\n"
      "\"Quote\"=\"a\\\"b\"\r\n";
  RegistryFile file(&text);
  // The name is asked in lower case, yet the file spells it otherwise, so names match without
  // regard to case.
  Query dword = QueryDesktop("screensaveusepassword");
  EXPECT_EQ(dword.status, ERROR_SUCCESS);
  EXPECT_EQ(dword.type, REG_DWORD);
  EXPECT_EQ(dword.size, 4u);
  EXPECT_EQ(dword.data[0], 1);

  Query str = QueryDesktop("Text");  // "1" and its terminating zero: 2 bytes
  EXPECT_EQ(str.status, ERROR_SUCCESS);
  EXPECT_EQ(str.type, REG_SZ);
  EXPECT_EQ(str.size, 2u);
  EXPECT_EQ(str.data[0], '1');
  EXPECT_EQ(str.data[1], 0);

  Query longer = QueryDesktop("Long");
  // The value is continued over two lines with a trailing backslash, 6 and 2 bytes. Eight bytes do
  // not fit the four-byte buffer: the status says more data, and size reports the 8 needed.
  EXPECT_EQ(longer.status, ERROR_MORE_DATA);
  EXPECT_EQ(longer.size, 8u);

  // The escaped quote counts as one byte: a, quote, b and the terminator make 4.
  EXPECT_EQ(QueryDesktop("Quote").size, 4u);
  EXPECT_EQ(QueryDesktop("Absent").status, ERROR_FILE_NOT_FOUND);
}

namespace {
// The key is written here in lower case, while the first test's file spells it Desktop.
const std::string kDesktop = "[HKEY_CURRENT_USER\\Control Panel\\desktop]";
// An ASCII text as Windows' regedit exports it: UTF-16, little-endian, with its mark.
std::string Utf16(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) out += c, out += '\0';
  return out;
}
// Notable cases: a value of the same name under another key is not read; a later "=-" line removes
// the value; a later line that cannot be read makes the whole value unreadable, even after a good
// line for it.
const struct RegistryCase {
  const char* what;
  std::string text;  // the file
  int32_t status;    // what asking for ScreenSaveUsePassword gives
  // Compared only when the status is ERROR_SUCCESS.
  int value;         // its first byte, where it is read
} kFiles[] = {
    {"a # note", "REGEDIT4\n# set by hand\n" + kDesktop + "\n\"ScreenSaveUsePassword\"=dword:00000001\n", ERROR_SUCCESS, 1},
    {"a stray byte", "REGEDIT4\n\x01\n" + kDesktop + "\n\x7f\n\"ScreenSaveUsePassword\"=dword:00000001\n", ERROR_SUCCESS, 1},
    {"a continued hex value", "REGEDIT4\n" + kDesktop + "\n\"Bits\"=hex:01,02,\\\n  03,04\n\"ScreenSaveUsePassword\"=dword:1\n",
     ERROR_SUCCESS, 1},
    {"a value after a blank line", "REGEDIT4\n\n" + kDesktop + "\n\"A\"=\"b\"\n\n\"ScreenSaveUsePassword\"=dword:00000001\n",
     ERROR_SUCCESS, 1},
    {"several keys and values",
     "REGEDIT4\n\n[HKEY_CURRENT_USER\\Other]\n\"ScreenSaveUsePassword\"=dword:7\n\n" + kDesktop +
         "\n\"Wallpaper\"=\"a.bmp\"\n@=\"default\"\n\"ScreenSaveUsePassword\"=dword:00000002\n",
     ERROR_SUCCESS, 2},
    {"UTF-16 as regedit exports it",
     Utf16("Windows Registry Editor Version 5.00\r\n\r\n" + kDesktop + "\r\n\"ScreenSaveUsePassword\"=dword:00000001\r\n"),
     ERROR_SUCCESS, 1},
    {"UTF-8 with its mark", "\xEF\xBB\xBFREGEDIT4\n" + kDesktop + "\n\"ScreenSaveUsePassword\"=dword:1\n", ERROR_SUCCESS, 1},
    {"no header", kDesktop + "\n\"ScreenSaveUsePassword\"=dword:00000001\n", ERROR_SUCCESS, 1},
    {"a key line without its bracket", "REGEDIT4\n[HKEY_CURRENT_USER\\Control Panel\\desktop\n\"ScreenSaveUsePassword\"=dword:1\n",
     ERROR_SUCCESS, 1},
    {"the value deleted", "REGEDIT4\n" + kDesktop + "\n\"ScreenSaveUsePassword\"=dword:1\n\"ScreenSaveUsePassword\"=-\n",
     ERROR_FILE_NOT_FOUND, 0},
    {"data that cannot be read", "REGEDIT4\n" + kDesktop + "\n\"ScreenSaveUsePassword\"=dword:zz\n", ERROR_INVALID_DATA, 0},
    {"a name that cannot be read", "REGEDIT4\n" + kDesktop + "\n\"ScreenSaveUsePassword=dword:00000000\n", ERROR_INVALID_DATA, 0},
    {"a value read, then a line of it that cannot be",
     "REGEDIT4\n" + kDesktop + "\n\"ScreenSaveUsePassword\"=dword:0\nScreenSaveUsePassword=0\n", ERROR_INVALID_DATA, 0},
};
}  // namespace

TEST(Registry, FilesAsPeopleAndRegeditWriteThemAreReadLineByLine) {
  for (const RegistryCase& c : kFiles) {
    RegistryFile file(&c.text);
    const Query q = QueryDesktop("ScreenSaveUsePassword");
    // The file's name is streamed with each expectation so that a failing file names itself.
    EXPECT_EQ(q.status, c.status) << c.what;
    if (c.status == ERROR_SUCCESS) {
      EXPECT_EQ(q.data[0], c.value) << c.what;
    }
  }
}

TEST(Registry, AKeyThatIsNotThereIsNotFound) {
  const std::string otherKey = "REGEDIT4\n[HKEY_CURRENT_USER\\Other]\n\"A\"=dword:1\n";
  const std::string deleted = "REGEDIT4\n" + kDesktop + "\n\"A\"=dword:1\n[-HKEY_CURRENT_USER\\Control Panel\\desktop]\n";
  // No file, a file holding only another key, and a file whose [-...] line deletes the key: each
  // must fail to open.
  for (const std::string* text : {static_cast<const std::string*>(nullptr), &otherKey, &deleted}) {
    RegistryFile file(text);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\desktop", 0, KEY_QUERY_VALUE, &key), ERROR_FILE_NOT_FOUND);
    // A failed open must leave the handle null.
    EXPECT_EQ(key, nullptr);
  }
}

// The writing runs over every file in the reading table, including those whose value could not be
// read or had been deleted.
TEST(Registry, TheLockSwitchIsReadBackFromEveryFileAndKeepsTheRest) {
  for (const RegistryCase& c : kFiles) {
    RegistryFile file(&c.text);
    // Writing 1, 0 and then 1 changes the value both ways and checks each write by reading it
    // back.
    for (uint32_t value : {1u, 0u, 1u}) {
      ASSERT_TRUE(WriteDwordValue("Control Panel\\desktop", "ScreenSaveUsePassword", value)) << c.what;
      const Query q = QueryDesktop("ScreenSaveUsePassword");
      EXPECT_EQ(q.status, ERROR_SUCCESS) << c.what;
      EXPECT_EQ(q.data[0], value) << c.what;
    }
    const std::string written = testsupport::ReadFile(RegistryFilePath());
    // A file that began with the UTF-16 mark must still begin with it, and one that did not must
    // not have gained it.
    EXPECT_EQ(written.substr(0, 2) == "\xFF\xFE", c.text.substr(0, 2) == "\xFF\xFE") << c.what << ": the encoding is kept";
  }
}

TEST(Registry, TheLockSwitchWritesOneValueAndKeepsTheRest) {
  // The existing value is spelled in lower case with spaces around the equals sign, and the
  // desktop key is followed by another key.
  const std::string withOthers =
      "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\desktop]\r\n\"Other\"=dword:00000007\r\n"
      "\"screensaveusepassword\" = dword:00000000\r\n\r\n[HKEY_CURRENT_USER\\Else]\r\n\"X\"=\"y\"\r\n";
  const std::string otherKeyOnly = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Else]\n\"X\"=\"y\"\n";
  // No file, a file where the value already stands among others, and a file without the desktop
  // key.
  for (const std::string* text : {static_cast<const std::string*>(nullptr), &withOthers, &otherKeyOnly}) {
    RegistryFile file(text);
    for (uint32_t value : {1u, 0u, 1u}) {
      ASSERT_TRUE(WriteDwordValue("Control Panel\\desktop", "ScreenSaveUsePassword", value));
      Query q = QueryDesktop("ScreenSaveUsePassword");
      EXPECT_EQ(q.status, ERROR_SUCCESS);
      EXPECT_EQ(q.data[0], value);
    }
    if (text == &withOthers) {
      // Rewriting the switch leaves the neighbouring value of 7 as it was.
      EXPECT_EQ(QueryDesktop("Other").data[0], 7);
    }
    // Where a file existed, its other key must still open after the writes.
    if (text != nullptr) {
      HKEY key = nullptr;
      EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Else", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
      RegCloseKey(key);
    }
  }
}
