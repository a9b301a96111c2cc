// Stands in for the system's password.cpl in the tests (Wine has none). VerifyScreenSavePwd
// answers what the file beside this module holds ("<module>.answer": "right", or anything
// else for a wrong password) and notes each question in "<module>.asked".
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {
std::string ModulePath() {
  HMODULE self = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&ModulePath), &self);
  char path[MAX_PATH] = {};
  GetModuleFileNameA(self, path, MAX_PATH);
  return path;
}
}  // namespace

extern "C" __declspec(dllexport) BOOL WINAPI VerifyScreenSavePwd(HWND) {
  const std::string module = ModulePath();
  if (FILE* log = std::fopen((module + ".asked").c_str(), "ab")) {
    std::fputs("asked\n", log);
    std::fclose(log);
  }
  char answer[16] = {};
  if (FILE* f = std::fopen((module + ".answer").c_str(), "rb")) {
    std::fgets(answer, sizeof answer, f);
    std::fclose(f);
  }
  return std::strncmp(answer, "right", 5) == 0;
}
