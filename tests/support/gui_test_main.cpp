// main() for tests that need a window system: a private X server and a QApplication.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstring>

#include "tests/integration/real_program.h"
#include "tests/support/temp_dir.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  bool listing = false;
  for (int i = 1; i < argc; ++i) listing |= std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
  if (listing) return RUN_ALL_TESTS();
  integration::XServer x;
  if (!x.ok()) return 1;
  // A screen of another density, as a desktop sets it (Xft.dpi), for the tests that ask.
  if (const char* dpi = std::getenv("TESSARIN_TEST_XFT_DPI"))
    integration::Shell(std::string("echo 'Xft.dpi: ") + dpi + "' | xrdb -merge");
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  testsupport::TempDir cache;  // kept mip levels stay with this run
  setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
