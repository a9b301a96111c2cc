// The saver password flag read from the Linux build's registry file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/startup.h"
#include "tests/support/temp_dir.h"

using namespace app;
using testsupport::TempDir;
using testsupport::WriteFile;

TEST(PasswordFlag, ReadFromTheRegistryFile) {
  struct Case {
    const char* value;  // the value line, or nullptr for no file
    int16_t flag;
  } cases[] = {
      {nullptr, 0},
      {"\"ScreenSaveUsePassword\"=dword:00000001", 1},
      {"\"ScreenSaveUsePassword\"=\"1\"", 49},
      {"\"ScreenSaveUsePassword\"=\"0\"", 48},
      {"\"ScreenSaveUsePassword\"=hex:01,00,00,00,00,00,00,00", 0},
      {"\"ScreenSaveUsePassword\"=dword:00010000", 0},
      {"\"ScreenSaveUsePassword\"=dword:ffffffff", -1},
      {"\"Other\"=dword:00000001", 0},
      // A line meant to set it that cannot be read: the lock fails closed.
      {"\"ScreenSaveUsePassword\"=dword:not-a-number", 1},
      {"ScreenSaveUsePassword = 0", 1},
  };
  for (const Case& c : cases) {
    TempDir dir;
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    if (c.value) {
      std::filesystem::create_directories(dir / "tessarin");
      WriteFile(dir / "tessarin/user.reg",
                std::string("REGEDIT4\n\n[HKEY_CURRENT_USER\\Control Panel\\desktop]\n") + c.value + "\n");
    }
    EXPECT_EQ(ReadPasswordFlagFromRegistry(), c.flag) << (c.value ? c.value : "no file");
  }
}
