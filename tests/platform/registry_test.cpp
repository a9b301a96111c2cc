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
  Query q{-1, 4, 4, {0, 0, 0, 0}};
  HKEY key = nullptr;
  q.status = RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\desktop", 0, KEY_QUERY_VALUE, &key);
  if (q.status != ERROR_SUCCESS) return q;
  q.status = RegQueryValueExA(key, name, nullptr, &q.type, q.data, &q.size);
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
  EXPECT_EQ(longer.status, ERROR_MORE_DATA);
  EXPECT_EQ(longer.size, 8u);

  EXPECT_EQ(QueryDesktop("Quote").size, 4u);
  EXPECT_EQ(QueryDesktop("Absent").status, ERROR_FILE_NOT_FOUND);
}

TEST(Registry, MissingOrMalformedFileHasNoKeys) {
  const std::string malformed = "REGEDIT4\n[HKEY_CURRENT_USER\\Control Panel\\desktop]\n\"A\"=dword:zz\n";
  const std::string noHeader = "[HKEY_CURRENT_USER\\Control Panel\\desktop]\n\"A\"=dword:1\n";
  const std::string otherKey = "REGEDIT4\n[HKEY_CURRENT_USER\\Other]\n\"A\"=dword:1\n";
  for (const std::string* text : {static_cast<const std::string*>(nullptr), &malformed, &noHeader, &otherKey}) {
    RegistryFile file(text);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\desktop", 0, KEY_QUERY_VALUE, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
  }
}

TEST(Registry, TheLockSwitchWritesOneValueAndKeepsTheRest) {
  const std::string withOthers =
      "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\desktop]\r\n\"Other\"=dword:00000007\r\n"
      "\"screensaveusepassword\" = dword:00000000\r\n\r\n[HKEY_CURRENT_USER\\Else]\r\n\"X\"=\"y\"\r\n";
  const std::string otherKeyOnly = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Else]\n\"X\"=\"y\"\n";
  for (const std::string* text : {static_cast<const std::string*>(nullptr), &withOthers, &otherKeyOnly}) {
    RegistryFile file(text);
    for (uint32_t value : {1u, 0u, 1u}) {
      ASSERT_TRUE(WriteDwordValue("Control Panel\\desktop", "ScreenSaveUsePassword", value));
      Query q = QueryDesktop("ScreenSaveUsePassword");
      EXPECT_EQ(q.status, ERROR_SUCCESS);
      EXPECT_EQ(q.data[0], value);
    }
    if (text == &withOthers) EXPECT_EQ(QueryDesktop("Other").data[0], 7);
    if (text != nullptr) {
      HKEY key = nullptr;
      EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Else", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
      RegCloseKey(key);
    }
  }
}
