// Whole files written so that nobody sees half of one and no planted link redirects them.
//
// Every write goes to a new file made beside the target (never an existing name, never
// through a link) and is renamed into place: a reader sees the old file or the new one, and
// a failed write leaves the old one as it was.
#pragma once
#include <string>
#include <string_view>

namespace platform {
// Replaces whatever stands at path (a regular file, or a symbolic link: the link itself, never
// its target) with a regular file holding the bytes. A file that stood there keeps its mode;
// a new one gets 0666 less the umask. False when it cannot be written.
bool ReplaceFile(const std::string& path, std::string_view bytes);

// Writes the bytes to the file that path names, following symbolic links: a link the user
// made on purpose (a settings file kept elsewhere) stays a link, and its target is replaced
// as ReplaceFile does.
bool ReplaceFileKeepingLink(const std::string& path, std::string_view bytes);
}  // namespace platform
