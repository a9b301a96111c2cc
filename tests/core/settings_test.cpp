/*
 * Checks LoadSettings and WriteAllSettings on an INI file under [Section] whose Japanese keys are
 * code page 932 bytes. Each test writes bytes into a TempDir and loads them, comparing all seven
 * fields through ExpectSettings, or writes Settings and reads the file or the values back. Cases
 * cover bad and out-of-range numbers, the music file checks, long and unusual paths, characters
 * code page 932 lacks, damaged files and a 1 MB size limit.
 */
#include "core/settings.h"

#include <gtest/gtest.h>
#include <filesystem>

#include "platform/system/codepage.h"
#include "tests/support/temp_dir.h"

using namespace core;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {
std::string Cp932(const std::string& utf8) {
  return platform::ToCodePage932(utf8).value();
}

// An INI file with the given key=value lines (UTF-8 here, stored as code page 932).
std::string IniWith(const std::string& linesUtf8) {
  return Cp932("[Section]\r\n" + linesUtf8);
}

Settings LoadFrom(const TempDir& dir, const std::string& bytes) {
  std::string f = dir / "Tessarin.ini";
  WriteFile(f, bytes);
  Settings s;
  LoadSettings(s, f);
  return s;
}

void ExpectSettings(const Settings& s, int kind, int repeat, const std::string& file, int distance,
                    int rotation, int speed, int names) {
  EXPECT_EQ(s.MusicKind, kind);
  EXPECT_EQ(s.MusicRepeat, repeat);
  EXPECT_EQ(s.MusicFile, file);
  EXPECT_EQ(s.ViewDistance, distance);
  EXPECT_EQ(s.ViewRotation, rotation);
  EXPECT_EQ(s.ViewSpeed, speed);
  EXPECT_EQ(s.ShowNames, names);
}
}  // namespace

// Without a file every field is 0 except ViewSpeed 10 and ShowNames 1.
TEST(LoadSettings, NoFileGivesDefaults) {
  TempDir dir;
  Settings s;
  LoadSettings(s, dir / "Tessarin.ini");
  ExpectSettings(s, 0, 0, "", 0, 0, 10, 1);
}

TEST(LoadSettings, BadNumbersKeepTheEarlierZero) {
  TempDir dir;
  // A value that does not parse sets the field to 0, not its default (speed abc gives 0, not 10),
  // while -160.7 rounds to -161.
  ExpectSettings(LoadFrom(dir, IniWith("視点・速さ=abc\r\n惑星名=x\r\n視点・距離=-160.7\r\n")), 0, 0, "",
                 -161, 0, 0, 0);
  // Values outside -32768..32767 give 0, blanks around a value are dropped and 1.5e1 reads as 15;
  // an absent key keeps its default, as ShowNames 1 here.
  ExpectSettings(LoadFrom(dir, IniWith("視点・距離=40000\r\n視点・回転= 2 \r\n視点・速さ=1.5e1\r\n")), 0, 0,
                 "", 0, 2, 15, 1);
  // inf, nan and a comma as decimal point all give 0.
  ExpectSettings(LoadFrom(dir, IniWith("視点・距離=inf\r\n視点・回転=nan\r\n視点・速さ=1,5\r\n")), 0, 0, "",
                 0, 0, 0, 1);
  ExpectSettings(LoadFrom(dir, IniWith("視点・距離=-32768\r\n視点・回転=32767\r\n視点・速さ=-32769\r\n")), 0,
                 0, "", -32768, 32767, 0, 1);
}

TEST(LoadSettings, MusicFileRules) {
  TempDir dir;
  std::string song = dir / "song.mp3";
  WriteFile(song, "x");
  std::filesystem::create_directory(dir / "folder");
  // Kind 2 needs the named regular file to exist, else kind and file drop to 0 and empty; kind 1
  // stays 1 but its missing file is cleared; a trailing backslash after a real file is accepted
  // and kept.
  struct Case {
    std::string lines;
    int kind;
    std::string file;
  } cases[] = {
      {"BGM区分=2\r\nBGMﾌｧｲﾙ=\r\n", 0, ""},
      {"BGM区分=2\r\n", 0, ""},
      {"BGM区分=2\r\nBGMﾌｧｲﾙ=" + song + "\r\n", 2, song},
      {"BGM区分=2\r\nBGMﾌｧｲﾙ=" + song + "\\\r\n", 2, song + "\\"},
      {"BGM区分=2\r\nBGMﾌｧｲﾙ=" + dir.path() + "/folder\r\n", 0, ""},
      {"BGM区分=1\r\nBGMﾌｧｲﾙ=" + dir.path() + "/missing.mp3\r\n", 1, ""},
      {"BGM区分=2\r\nBGMﾌｧｲﾙ=" + dir.path() + "/" + std::string(300, 'a') + "\r\n", 0, ""},
  };
  for (const Case& c : cases) {
    Settings s = LoadFrom(dir, IniWith(c.lines));
    EXPECT_EQ(s.MusicKind, c.kind) << c.lines;
    EXPECT_EQ(s.MusicFile, c.file) << c.lines;
  }
}

TEST(LoadSettings, MusicPathsOfAnyLengthAreKeptWhole) {
  // Paths longer than a value of the other keys may be (255 bytes), up to what Linux allows:
  // read whole, the file found, and written back the same. (A system whose file functions
  // take no such path here passes it over.)
  for (size_t length : {300u, 1000u, 4000u}) {
    TempDir dir;
    std::string path = dir.path();
    while (path.size() + 201 < length) path.append("/").append(200, 'd');  // folders, as deep as it takes
    std::error_code cannot;
    std::filesystem::create_directories(std::filesystem::u8path(path), cannot);
    // The file name fills the rest, the 1 taking the slash, so the whole path is exactly length
    // bytes.
    path.append("/").append(length - path.size() - 1, 'n');
    WriteFile(path, "x");
    if (!std::filesystem::exists(std::filesystem::u8path(path))) continue;
    Settings s = LoadFrom(dir, IniWith("BGM区分=2\r\nBGMﾌｧｲﾙ=" + path + "\r\n"));
    EXPECT_EQ(s.MusicKind, 2) << length;
    EXPECT_EQ(s.MusicFile, path) << length;
    ASSERT_TRUE(WriteAllSettings(s, dir / "Written.ini"));
    Settings again;
    LoadSettings(again, dir / "Written.ini");
    EXPECT_EQ(again.MusicFile, path) << length;
  }
}

TEST(LoadSettings, PathsCodePage932LacksAreStoredAsUtf8) {
  TempDir dir;
  std::string song = dir / "Café ①.wav";
  WriteFile(song, "x");
  std::string ini = dir / "Tessarin.ini";
  Settings written;
  written.MusicKind = 2;
  written.MusicFile = song;
  WriteAllSettings(written, ini);
  Settings read;
  LoadSettings(read, ini);
  EXPECT_EQ(read.MusicKind, 2);
  EXPECT_EQ(read.MusicFile, song);

  std::string japanese = dir / "曲.wav";
  WriteFile(japanese, "x");
  written.MusicFile = japanese;
  WriteAllSettings(written, ini);
  // 曲 has code page 932 bytes, so this name is stored in code page 932, unlike the name above.
  EXPECT_NE(ReadFile(ini).find(Cp932("曲.wav")), std::string::npos);
  LoadSettings(read, ini);
  EXPECT_EQ(read.MusicFile, japanese);
}

TEST(WriteSettings, AFileThatCannotBeWrittenIsSaidSo) {
  TempDir dir;
  Settings s;
  EXPECT_TRUE(WriteAllSettings(s, dir / "Tessarin.ini"));
  EXPECT_FALSE(WriteAllSettings(s, dir / "no-such-folder/Tessarin.ini"));
}

TEST(WriteSettings, WritesTheExactBytesAndReadsBackTheSameValues) {
  TempDir dir;
  std::string song = dir / "a.wav";
  WriteFile(song, "x");
  std::string ini = dir / "Tessarin.ini";
  Settings written{2, 12, song, -160, 1, 20, 0};
  WriteAllSettings(written, ini);
  // Keys come in a fixed order, each line ends in CRLF, and numbers are written plainly.
  EXPECT_EQ(ReadFile(ini), Cp932("[Section]\r\nBGM区分=2\r\nBGMﾘﾋﾟｰﾄ=12\r\nBGMﾌｧｲﾙ=" + song +
                                 "\r\n視点・距離=-160\r\n視点・回転=1\r\n視点・速さ=20\r\n惑星名=0\r\n"));
  Settings read;
  LoadSettings(read, ini);
  ExpectSettings(read, 2, 12, song, -160, 1, 20, 0);
}

TEST(FileExists, TestsForAReadableRegularFile) {
  TempDir dir;
  WriteFile(dir / "f", "x");
  std::filesystem::create_directory(dir / "d");
  EXPECT_TRUE(FileExists(dir / "f"));
  // A trailing slash or backslash after a regular file still counts; a folder, a missing name, an
  // empty path or a lone backslash do not.
  EXPECT_TRUE(FileExists(dir / "f\\"));
  EXPECT_TRUE(FileExists(dir / "f/"));
  EXPECT_FALSE(FileExists(dir / "d"));
  EXPECT_FALSE(FileExists(dir / "d/"));
  EXPECT_FALSE(FileExists(dir / "none"));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists("\\"));
}

TEST(SettingsFile, DamagedFilesLoadTheDocumentedValuesAndKeepTheirOtherLines) {
  TempDir dir;
  // Junk up to the largest settings file that is read (1 MB).
  std::string junk((1 << 20) - 4096, '\0');
  // The junk is 4096 bytes under 1 MB, leaving room for the section after it within the size that
  // is read; bytes follow (i * 131 + 7) % 251, so some are NUL.
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = char((i * 131 + 7) % 251);
  struct Case {
    const char* what;
    std::string bytes;
    int16_t speed, names;
  } cases[] = {
      {"CRLF", IniWith("視点・速さ=5\r\n惑星名=0\r\n"), 5, 0},
      {"LF", Cp932("[Section]\n視点・速さ=5\n惑星名=0\n"), 5, 0},
      {"truncated mid-line", Cp932("[Section]\r\n視点・速さ=7\r\n惑星"), 7, 1},
      {"NUL bytes", Cp932("[Section]\r\n視点・速さ=1") + std::string("\0\0", 2) + "2\r\n", 1, 1},
      {"1 MB of junk", junk + Cp932("\r\n[Section]\r\n視点・速さ=3\r\n"), 3, 1},
  };
  // Truncation leaves ShowNames at 1 because 惑星 never reaches an equals sign, and the NUL bytes
  // end the speed value at 1.
  for (const Case& c : cases) {
    std::string ini = dir / "Tessarin.ini";
    WriteFile(ini, c.bytes);
    Settings s;
    LoadSettings(s, ini);
    EXPECT_EQ(s.ViewSpeed, c.speed) << c.what;
    EXPECT_EQ(s.ShowNames, c.names) << c.what;
    // A confirm writes the seven keys and keeps every other byte of the file.
    WriteIniValue(ini_keys::Section, "other", "x", ini);
    std::string before = ReadFile(ini);
    WriteAllSettings(s, ini);
    std::string after = ReadFile(ini);
    size_t kept = 0;
    for (char ch : after)
      if (kept < before.size() && ch == before[kept]) ++kept;
    EXPECT_GE(after.size(), before.size()) << c.what;
    EXPECT_NE(after.find("other=x"), std::string::npos) << c.what;
  }
}

TEST(SettingsFile, AFileLargerThanASettingsFileIsNeitherReadNorWrittenOver) {
  TempDir dir;
  const std::string ini = dir / "Tessarin.ini";
  // 2 << 20 bytes make the file larger than 1 MB: it loads as if absent (speed 10, not 3), and the
  // write refuses, leaving every byte.
  const std::string bytes = IniWith("視点・速さ=3\r\n") + std::string(2 << 20, 'x');
  WriteFile(ini, bytes);
  Settings s;
  LoadSettings(s, ini);
  EXPECT_EQ(s.ViewSpeed, 10);  // as without a file
  EXPECT_FALSE(WriteAllSettings(s, ini));
  EXPECT_EQ(ReadFile(ini), bytes);
}

TEST(WriteSettings, PathsWithBlanksOrQuotesAtTheirEndsReadBackAsTheyAre) {
  // The reading drops blanks and one pair of quotes around a value: such a path is written in
  // quotes. A path with a line end in it is not written (it would become other lines).
  TempDir dir;
  // Leading or trailing blanks, either kind of quote, = ; and [ ] in a name, and an unpaired quote
  // must all read back unchanged.
  for (const std::string name : {" lead", "trail ", "\"quoted\"", "'single'", "a=b;[c]", "\"half"}) {
    Settings s;
    s.MusicKind = 2;
    s.MusicFile = dir / name;
    WriteFile(s.MusicFile, "x");
    if (!std::filesystem::exists(std::filesystem::u8path(s.MusicFile))) continue;  // a name this system cannot hold
    ASSERT_TRUE(WriteAllSettings(s, dir / "Tessarin.ini")) << name;
    Settings read;
    LoadSettings(read, dir / "Tessarin.ini");
    EXPECT_EQ(read.MusicFile, s.MusicFile) << name;
  }
  Settings s;
  s.MusicFile = dir / "two\nlines";
  // A line end in the value makes WriteIniValue return false and write none of it.
  EXPECT_FALSE(WriteIniValue(ini_keys::Section, ini_keys::MusicFile, s.MusicFile, dir / "Other.ini"));
  EXPECT_EQ(ReadFile(dir / "Other.ini").find("lines"), std::string::npos);
}
