// Window ids from outside: the host's XSCREENSAVER_WINDOW and -window-id, and the cover the lock
// names to its drawing process. What they promise: an id read is never 0 and reads back the same
// from its decimal and hexadecimal forms; the command line keeps its other words.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/fuzz/require.h"
#include "core/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (const std::optional<uint32_t> id = core::ParseWindowId(text)) {
    REQUIRE(*id != 0);
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%x", *id);
    REQUIRE(core::ParseWindowId(std::to_string(*id)) == id && core::ParseWindowId(hex) == id);
  }
  // As a host passes it, in the environment and as an argument: texts that end at a NUL.
  const std::string passed = text.c_str();
  const core::CommandLine fromEnvironment = core::ParseCommandLine({}, passed.c_str());
  if (fromEnvironment.action == core::CommandLine::Action::HostMode)
    REQUIRE(fromEnvironment.hostWindow != 0 && fromEnvironment.hostWindow == core::ParseWindowId(passed));
  const core::CommandLine fromArgument = core::ParseCommandLine({"-window-id", passed, "/s"}, nullptr);
  REQUIRE(fromArgument.action == (core::ParseWindowId(passed) ? core::CommandLine::Action::HostMode
                                                              : core::CommandLine::Action::BadOption));
  const core::CommandLine rootInside = core::ParseCommandLine({"-root"}, passed.c_str());
  REQUIRE(rootInside.action == core::CommandLine::Action::HostMode);
  return 0;
}
