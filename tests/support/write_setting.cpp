// Writes one setting the way the settings dialog does: write_setting <file> <key> <value>.
// Exits 0 when the write succeeded.
#include "core/settings.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  return core::WriteIniValue(core::ini_keys::Section, argv[2], argv[3], argv[1]) ? 0 : 1;
}
