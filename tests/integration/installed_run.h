// Starting an installed Tessarin the way a desktop user would, for the install and package tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/integration/real_program.h"

namespace integration {
inline int TextureFilesIn(const std::string& folder) {
  int n = 0;
  for (int i = 0; i <= 12; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/Vantorel%02d.bmp", i);
    n += fs::is_regular_file(folder + name);
  }
  return n;
}

// Starts the installed command, waits for its window and its texture files, ends it with a key.
inline void RunInstalled(const std::vector<std::string>& argv, const std::string& textureFolder) {
  // A one-copy lock and settings of this test's own: other tests run the program at the same time.
  testsupport::TempDir runtime, config;
  setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  Process p(argv);
  ASSERT_TRUE(WaitFor([&] { return WindowShown("Vantorel_Main"); })) << "no window";
  EXPECT_TRUE(WaitFor([&] { return TextureFilesIn(textureFolder) == 13; }));
  Shell("xdotool key --clearmodifiers x");
  ASSERT_TRUE(p.WaitForExit());
  EXPECT_EQ(TextureFilesIn(textureFolder), 0);
}
}  // namespace integration
