/*
 * Tests the ini reading and writing functions against files in a temporary folder. The reading
 * tests cover how sections and keys are matched, how values are trimmed and unquoted, how text is
 * cut to the buffer and when the default is given. The writing tests check that a new file is made
 * and that other bytes, line ends and order are kept on change. They also check that a failed
 * write leaves neither a changed file nor a temporary one behind.
 */
#include "platform/system/profile.h"

#include <gtest/gtest.h>
#include <filesystem>

#include "tests/support/temp_dir.h"

using platform::GetPrivateProfileStringA;
using platform::WritePrivateProfileStringA;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {
// The buffer is filled with 0x7f beforehand, so a missing terminator at the returned length shows
// up. Every call passes "dflt" as the default.
std::string Read(const std::string& section, const std::string& key, const std::string& file,
                 uint32_t size = 256) {
  std::string buf(size, '\x7f');
  uint32_t n = GetPrivateProfileStringA(section, key, "dflt", buf.data(), size, file);
  EXPECT_EQ(buf[n], '\0');
  return buf.substr(0, n);
}
}  // namespace

TEST(ProfileRead, FollowsTheWindowSystemRules) {
  TempDir dir;
  std::string f = dir / "a.ini";
  // Sections and keys here carry spaces and odd case, and the file uses CR LF line ends.
  WriteFile(f,
            "[Other]\r\nkey=wrong\r\n"
            "  [ SECTION ]  \r\n"
            "  Key  =  spaced value  \r\n"
            "quoted=\"  in quotes \"\r\n"
            "single='x'\r\n"
            "half=\"open\r\n"
            "empty=\r\n"
            "[Next]\r\nlater=1\r\n");
  struct Case {
    const char* key;
    const char* expected;
  } cases[] = {
      {"key", "spaced value"}, {"KEY", "spaced value"}, {"quoted", "  in quotes "},
      {"single", "x"},         {"half", "\"open"},      {"empty", ""},
      {"later", "dflt"},       {"missing", "dflt"},
  };
  // "section" finds "  [ SECTION ]  " and "key" finds "  Key  ". Only matched quotes are stripped,
  // so half keeps its opening quote. "later" lives in [Next], so it falls back to the default.
  for (const Case& c : cases) EXPECT_EQ(Read("section", c.key, f), c.expected) << c.key;
  EXPECT_EQ(Read("Nowhere", "key", f), "dflt");
  // A file that does not exist gives the default as well.
  EXPECT_EQ(Read("Section", "key", dir / "no-such.ini"), "dflt");
}

TEST(ProfileRead, CutsToBufferSizeLessOne) {
  TempDir dir;
  std::string f = dir / "a.ini";
  WriteFile(f, "[S]\nk=" + std::string(300, 'v') + "\n");
  // 300 v's in a 256-byte buffer give 255 characters and the terminator; with 10 bytes, 9 are
  // kept.
  EXPECT_EQ(Read("S", "k", f).size(), 255u);
  EXPECT_EQ(Read("S", "k", f, 10), std::string(9, 'v'));
}

TEST(ProfileWrite, NewFileGetsSectionAndCrlf) {
  TempDir dir;
  std::string f = dir / "new.ini";
  ASSERT_TRUE(WritePrivateProfileStringA("Section", "a", "1", f));
  ASSERT_TRUE(WritePrivateProfileStringA("Section", "b", "2", f));
  // A file made from nothing gets its section header, and every line ends in CR LF.
  EXPECT_EQ(ReadFile(f), "[Section]\r\na=1\r\nb=2\r\n");
}

TEST(ProfileWrite, ReplacesInPlaceAndKeepsEveryOtherByte) {
  TempDir dir;
  std::string f = dir / "lf.ini";
  const std::string before =
      "; comment\n[Section]\nA = old\njunk line\x01\n\nZ=last\n\n[Other]\nA=keep\n";
  WriteFile(f, before);
  // The key is matched without regard to case but rewritten as the caller spells it. The comment,
  // the junk line and the blank lines stay as they are, and LF stays the line end.
  ASSERT_TRUE(WritePrivateProfileStringA("section", "a", "new", f));
  // A new key goes after the section's last value, before its trailing blank line. An unknown
  // section is appended at the end of the file.
  ASSERT_TRUE(WritePrivateProfileStringA("Section", "added", "x", f));
  ASSERT_TRUE(WritePrivateProfileStringA("Third", "k", "v", f));
  EXPECT_EQ(ReadFile(f),
            "; comment\n[Section]\na=new\njunk line\x01\n\nZ=last\nadded=x\n\n[Other]\nA=keep\n"
            "[Third]\nk=v\n");
}

TEST(ProfileWrite, LastLineWithoutEndGetsOne) {
  TempDir dir;
  std::string f = dir / "trunc.ini";
  WriteFile(f, "[Section]\r\na=1");
  ASSERT_TRUE(WritePrivateProfileStringA("Section", "b", "2", f));
  // The unended last line is given the file's own CR LF before the new key follows.
  EXPECT_EQ(ReadFile(f), "[Section]\r\na=1\r\nb=2\r\n");
}

TEST(ProfileWrite, FailedWriteLeavesOldFileWhole) {
  TempDir dir;
  std::string f = dir / "missing-folder/x.ini";
  EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", f));
  // A folder standing where the file should be cannot be replaced either.
  std::string asFolder = dir / "folder.ini";
  std::filesystem::create_directory(asFolder);
  // A folder standing where the file should be is refused, not replaced.
  EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", asFolder));
  // No temporary files are left behind.
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++entries;
  // Only folder.ini remains, so neither failed write left a temporary file behind.
  EXPECT_EQ(entries, 1);
}
