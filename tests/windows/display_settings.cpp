// Changes the desktop's monitors as the Display settings do, for the multi-monitor tests:
//   display_settings.exe <n> <width> <height> [<x> <y>]
// sets monitor n (\\.\DISPLAYn) to that mode at that place, or turns it off with 0 0, and
// applies it; the system then tells every window of the change (WM_DISPLAYCHANGE). Exits 0
// when the change was made, else with ChangeDisplaySettingsEx's result (negated).
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc != 4 && argc != 6) {
    std::fprintf(stderr, "usage: display_settings <n> <width> <height> [<x> <y>]\n");
    return 2;
  }
  const std::wstring device = L"\\\\.\\DISPLAY" + std::wstring(argv[1]);
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  if (!EnumDisplaySettingsW(device.c_str(), ENUM_CURRENT_SETTINGS, &mode)) {
    mode = DEVMODEW{};
    mode.dmSize = sizeof mode;
  }
  mode.dmPelsWidth = DWORD(_wtoi(argv[2]));
  mode.dmPelsHeight = DWORD(_wtoi(argv[3]));
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_POSITION;
  if (argc == 6) mode.dmPosition = {_wtoi(argv[4]), _wtoi(argv[5])};
  LONG r = ChangeDisplaySettingsExW(device.c_str(), &mode, nullptr, CDS_UPDATEREGISTRY | CDS_NORESET, nullptr);
  if (r == DISP_CHANGE_SUCCESSFUL) r = ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr);
  if (r != DISP_CHANGE_SUCCESSFUL) std::fprintf(stderr, "display_settings: %ls: %ld\n", device.c_str(), r);
  return r == DISP_CHANGE_SUCCESSFUL ? 0 : int(-r);
}
