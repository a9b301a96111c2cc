// The saver password flag read from the system registry: the same rules for the value's type
// and size as the Linux build's registry file gives.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "app/startup.h"

namespace {
constexpr const char* kKey = "Control Panel\\desktop";
constexpr const char* kValue = "ScreenSaveUsePassword";

// Puts the value in place (or takes it away), keeping whatever stood there before.
class FlagValue {
 public:
  FlagValue() {
    RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
    DWORD size = 0;
    had_ = RegQueryValueExA(key_, kValue, nullptr, &type_, nullptr, &size) == ERROR_SUCCESS;
    old_.resize(size);
    if (had_) RegQueryValueExA(key_, kValue, nullptr, &type_, old_.data(), &size);
  }
  ~FlagValue() {
    if (had_) RegSetValueExA(key_, kValue, 0, type_, old_.data(), DWORD(old_.size()));
    else RegDeleteValueA(key_, kValue);
    RegCloseKey(key_);
  }
  void Set(DWORD type, const void* data, DWORD size) {
    RegSetValueExA(key_, kValue, 0, type, static_cast<const BYTE*>(data), size);
  }
  void Remove() { RegDeleteValueA(key_, kValue); }

 private:
  HKEY key_ = nullptr;
  bool had_ = false;
  DWORD type_ = 0;
  std::vector<BYTE> old_;
};
}  // namespace

TEST(PasswordFlag, ReadFromTheSystemRegistry) {
  FlagValue value;
  value.Remove();
  EXPECT_EQ(app::ReadPasswordFlagFromRegistry(), 0);
  const DWORD one = 1, big = 0x10000, all = 0xFFFFFFFF;
  value.Set(REG_DWORD, &one, 4);
  EXPECT_EQ(app::ReadPasswordFlagFromRegistry(), 1);
  value.Set(REG_SZ, "1", 2);  // the text 1 reads as its bytes: 49
  EXPECT_EQ(app::ReadPasswordFlagFromRegistry(), 49);
  const BYTE eight[8] = {1, 0, 0, 0, 0, 0, 0, 0};  // longer than 4 bytes: the query fails
  value.Set(REG_BINARY, eight, 8);
  EXPECT_EQ(app::ReadPasswordFlagFromRegistry(), 0);
  value.Set(REG_DWORD, &big, 4);  // does not fit 16 bits
  EXPECT_EQ(app::ReadPasswordFlagFromRegistry(), 0);
  value.Set(REG_DWORD, &all, 4);
  EXPECT_EQ(app::ReadPasswordFlagFromRegistry(), -1);
}
