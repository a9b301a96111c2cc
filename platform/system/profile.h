// Profile (INI) files with the window system's rules.
//
// Provided: case-insensitive ASCII section and key names; blanks around names and
// values ignored; one pair of quotes around a value dropped; reads cut to the
// buffer size less one; keys replaced in place or appended at the end of their
// section (a missing section is appended to the file); every other byte of the
// file kept; a new file gets CRLF line ends, an existing one keeps its own; the
// file is replaced atomically (temporary file + rename), so a failed write leaves
// the old file whole.
// Not provided: the registry mapping of profile names, the win.ini defaults,
// enumeration of sections or keys (no caller needs them), deleting keys.
// Names and values are bytes (code page 932 for this program).
#pragma once
#include <cstdint>
#include <string>

namespace platform {
// Copies the value (or defaultValue) into buffer, at most size-1 bytes, zero-ended.
// Returns the number of bytes copied, without the terminating zero.
uint32_t GetPrivateProfileStringA(const std::string& section, const std::string& key,
                                  const std::string& defaultValue, char* buffer, uint32_t size,
                                  const std::string& fileName);

// Returns true on success.
bool WritePrivateProfileStringA(const std::string& section, const std::string& key,
                                const std::string& value, const std::string& fileName);
}  // namespace platform
