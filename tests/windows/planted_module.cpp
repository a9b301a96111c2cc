// A module planted beside the program under a system module's name (d3d8.dll): it notes in
// "<module>.loaded" that it was loaded, which the program must never let happen.
#include <windows.h>

#include <cstdio>

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  char path[MAX_PATH] = {};
  GetModuleFileNameA(self, path, MAX_PATH);
  char log[MAX_PATH + 8];
  std::snprintf(log, sizeof log, "%s.loaded", path);
  if (FILE* f = std::fopen(log, "wb")) std::fclose(f);
  return TRUE;
}
