// Files beside the program, and the readable-file test.
#pragma once
#include <string>
#include <string_view>

namespace platform {
// Lowers the process's own scheduling priority to the niceness screen savers run at (10),
// so a saver running for hours yields to everything the user starts; never raises it.
void LowerOwnPriority();

// The folder of the path the program was started by: made absolute against the
// working directory, or found on PATH. A symbolic link to the executable is not
// resolved, so a folder of links can act as a per-user program folder.
std::string ProgramFolderFromInvocation(std::string_view argv0);

// The folder of the running executable, links resolved; the working folder when it cannot be
// told.
std::string ExecutableFolder();

// Joins a name written Windows-style ("\Tessarin.ini") to a folder.
std::string JoinProgramPath(std::string_view folder, std::string_view backslashName);

// True when path names a regular file that can be opened for reading.
bool IsReadableRegularFile(const std::string& path);

// The user's cache folder for Tessarin: $XDG_CACHE_HOME/tessarin, else ~/.cache/tessarin
// (on Windows %LOCALAPPDATA%\Tessarin).
std::string UserCacheFolder();

// Where the settings file and the texture files of a program folder go: that folder when the
// user can write there, else a folder of the user's (on Windows %LOCALAPPDATA%\Tessarin, made
// when missing; a saver often lies in C:\Windows\System32 or Program Files). On Linux the
// program folder itself: the tessarin command gives each user a folder of their own.
std::string UserDataFolder(const std::string& programFolder);
}  // namespace platform
