/*
 * Integration helpers that call the platform layer to convert the settings file to code page 932
 * and to find X windows.
 */
#include "tests/integration/real_program.h"

#include "platform/system/codepage.h"
#include "platform/x11/x11_windows.h"

namespace integration {
// Puts the "[Section]" header with CRLF ahead of the lines, then writes the whole text in code
// page 932.
void ProgramFolder::WriteSettings(const std::string& linesUtf8) const {
  testsupport::WriteFile(dir_ / "Tessarin.ini", platform::ToCodePage932("[Section]\r\n" + linesUtf8).value());
}

uint32_t FindWindowByCaption(const std::string& caption) {
  return platform::FindWindowA(caption);
}
}  // namespace integration
