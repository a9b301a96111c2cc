// The start of a Windows program under the same system, without Tessarin's work: a black
// window over the whole screen, shown as soon as the program runs, as Tessarin's display
// window is at the end of its start. What time it takes to be seen is the system's own.
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSW c{};
  c.lpfnWndProc = DefWindowProcW;
  c.hInstance = instance;
  c.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  c.lpszClassName = L"Bare";
  RegisterClassW(&c);
  CreateWindowExW(WS_EX_TOPMOST, L"Bare", L"Bare", WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                  GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, instance, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_KEYDOWN) break;
    DispatchMessageW(&message);
  }
  return 0;
}
