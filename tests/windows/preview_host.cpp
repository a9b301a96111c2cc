// A screen-saver host for the preview test: a window with a 152 x 112 area whose handle it
// prints (decimal, one line). Every 100 ms it writes what stands in the area to the file named
// by its second argument ("<caption> <x> <y> <width> <height> <visible> <another process>" of
// the area's first child, or "none"), and on a second line the window it owns and whether it
// takes input ("owns <caption> <enabled>", "owns none <enabled>": a settings dialog started
// with its handle), and it takes its window away once the file named by its first argument
// exists.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {
HWND area = nullptr;
const wchar_t* closeFile = nullptr;
const wchar_t* reportFile = nullptr;

void Report() {
  std::string line = "none";
  if (HWND child = GetWindow(area, GW_CHILD)) {
    char caption[64] = {};
    GetWindowTextA(child, caption, sizeof caption);
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, area, reinterpret_cast<POINT*>(&r), 2);
    DWORD process = 0;
    GetWindowThreadProcessId(child, &process);
    char text[160];
    std::snprintf(text, sizeof text, "%s %ld %ld %ld %ld %d %d", caption, r.left, r.top, r.right - r.left, r.bottom - r.top,
                  IsWindowVisible(child) ? 1 : 0, process != GetCurrentProcessId() ? 1 : 0);
    line = text;
  }
  HWND host = GetAncestor(area, GA_ROOT);
  struct Search {
    HWND owner, owned;
  } search{host, nullptr};
  EnumWindows(
      [](HWND w, LPARAM l) {
        auto* s = reinterpret_cast<Search*>(l);
        if (GetWindow(w, GW_OWNER) != s->owner || !IsWindowVisible(w)) return TRUE;
        s->owned = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  std::string owns = "owns none";
  if (search.owned) {
    wchar_t caption[64] = {};
    GetWindowTextW(search.owned, caption, 64);
    char utf8[256] = {};
    WideCharToMultiByte(CP_UTF8, 0, caption, -1, utf8, sizeof utf8, nullptr, nullptr);
    owns = std::string("owns ") + utf8;
  }
  owns += IsWindowEnabled(host) ? " 1" : " 0";
  if (FILE* f = _wfopen(reportFile, L"w")) {
    std::fputs((line + "\n" + owns + "\n").c_str(), f);
    std::fclose(f);
  }
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_TIMER) {
    Report();
    if (GetFileAttributesW(closeFile) != INVALID_FILE_ATTRIBUTES) DestroyWindow(window);
  }
  if (message == WM_DESTROY && GetParent(window) == nullptr) PostQuitMessage(0);
  return DefWindowProcW(window, message, w, l);
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  closeFile = argv[1];
  reportFile = argv[2];
  WNDCLASSW c{};
  c.lpfnWndProc = Procedure;
  c.lpszClassName = L"PreviewHost";
  c.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  RegisterClassW(&c);
  HWND host = CreateWindowExW(0, L"PreviewHost", L"Preview Host", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                              nullptr, nullptr, nullptr);
  area = CreateWindowExW(0, L"PreviewHost", L"", WS_CHILD | WS_VISIBLE, 20, 30, 152, 112, host, nullptr, nullptr, nullptr);
  std::printf("%lld\n", static_cast<long long>(reinterpret_cast<intptr_t>(area)));
  std::fflush(stdout);
  SetTimer(host, 1, 100, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}
