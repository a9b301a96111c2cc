// Files beside the program on Windows: the program folder is the executable's (a .scr lies
// in the folder the user put it in), paths are UTF-8 inside and UTF-16 at the system.
#include <filesystem>

#include "platform/system/file_replace.h"
#include "platform/system/files.h"
#include "platform/win32/windows_api.h"

namespace platform {
void LowerOwnPriority() {
  // A saver that runs for hours yields to everything the user starts.
  SetPriorityClass(GetCurrentProcess(), BELOW_NORMAL_PRIORITY_CLASS);
}

std::string ExecutableFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (n == 0) return win32::Utf8(std::filesystem::current_path().wstring());
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t slash = path.find_last_of(L"\\/");
  return win32::Utf8(slash == std::wstring::npos ? path : path.substr(0, slash));
}

std::string ProgramFolderFromInvocation(std::string_view) {
  return ExecutableFolder();
}

// A path as the system takes it whatever its length: one of MAX_PATH characters or more gets
// the "\\?\" form, which the file functions take without the system's long-path setting.
std::wstring AnyLengthPath(const std::string& path) {
  std::wstring wide = win32::Wide(path);
  if (wide.size() < MAX_PATH || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  if (wide.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + wide.substr(2);
  if (wide.size() > 2 && wide[1] == L':' && wide[2] == L'\\') return L"\\\\?\\" + wide;
  return wide;  // a relative path: as it is
}

bool IsReadableRegularFile(const std::string& path) {
  if (path.empty()) return false;
  const HANDLE file = CreateFileW(AnyLengthPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool regular = GetFileInformationByHandle(file, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  CloseHandle(file);
  return regular;
}

std::string UserCacheFolder() {
  wchar_t base[MAX_PATH] = {};
  const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", base, MAX_PATH);
  return (n > 0 && n < MAX_PATH ? win32::Utf8(base) : ExecutableFolder()) + "\\Tessarin";
}

namespace {
// Whether this user can make files in the folder: a file is made there and goes at once.
bool CanWriteIn(const std::string& folder) {
  const std::wstring probe = win32::Wide(folder) + L"\\~tessarin-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
  const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}
}  // namespace

std::string UserDataFolder(const std::string& programFolder) {
  if (CanWriteIn(programFolder)) return programFolder;
  const std::string own = UserCacheFolder();
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::u8path(own), error);
  return CanWriteIn(own) ? own : programFolder;
}

bool ReplaceFile(const std::string& path, std::string_view bytes) {
  // Written to a new file beside the target, flushed, then moved over it in one step.
  const std::wstring target = win32::Wide(path);
  const std::wstring temporary = target + L".new";
  const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = bytes.empty() || (WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size());
  ok = FlushFileBuffers(file) && ok;
  ok = CloseHandle(file) && ok;
  ok = ok && MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) DeleteFileW(temporary.c_str());
  return ok;
}

bool ReplaceFileKeepingLink(const std::string& path, std::string_view bytes) {
  return ReplaceFile(path, bytes);  // links to settings files are no practice here
}
}  // namespace platform
