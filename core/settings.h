// The seven stored settings, the session record, and their INI file beside the program.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core {
// The stored numbers of the choices. The stored value is kept as read: a value outside
// these passes through and each reader treats it as its rules say.
namespace music_kind {
inline constexpr int16_t None = 0, Cd = 1, File = 2;
}
namespace view_rotation {
inline constexpr int16_t Left = 0, Right = 1, None = 2;
}
namespace show_names {
inline constexpr int16_t Hidden = 0, Shown = 1, Greyed = 2;
}

struct Settings {
  int16_t MusicKind = 0;    // 0 none, 1 music CD, 2 an MP3 or WAV file
  int16_t MusicRepeat = 0;  // CD track played over and over; 0 none
  std::string MusicFile;    // full path (UTF-8); empty when none
  int16_t ViewDistance = 0;
  int16_t ViewRotation = 0;  // 0 left, 1 right, anything else no turning
  int16_t ViewSpeed = 0;     // degrees per second
  int16_t ShowNames = 0;     // 1 shows the name labels
};

struct SessionState {
  int16_t PasswordRequired = 0;
  int16_t ZoomOriginX = 0;
  int16_t ZoomOriginY = 0;
};

namespace ini_keys {
inline constexpr std::string_view Section = "Section";
inline constexpr std::string_view MusicKind = "BGM区分";
inline constexpr std::string_view MusicRepeat = "BGMﾘﾋﾟｰﾄ";
inline constexpr std::string_view MusicFile = "BGMﾌｧｲﾙ";
inline constexpr std::string_view ViewDistance = "視点・距離";
inline constexpr std::string_view ViewRotation = "視点・回転";
inline constexpr std::string_view ViewSpeed = "視点・速さ";
inline constexpr std::string_view ShowNames = "惑星名";
}  // namespace ini_keys

// The settings file of a program folder.
std::string SettingsFilePath(std::string_view programFolder);

// The stored value (code page 932 bytes, at most size - 1), or empty when the file, the
// section or the key is missing. Section and key are UTF-8.
// size: the buffer's, 256 for every value but the music file's path (read whole).
std::string ReadIniValue(std::string_view section, std::string_view key, const std::string& file, uint32_t size = 256);
// Writes one key. Section, key and value are UTF-8; a value that code page 932 cannot
// hold (a Linux path with é, say) is stored as its UTF-8 bytes. Returns false on failure.
bool WriteIniValue(std::string_view section, std::string_view key, std::string_view value,
                   const std::string& file);

// True when the path names a file that can be opened for reading; one trailing
// separator is dropped first, and a folder is not a file.
bool FileExists(std::string_view path);

// A stored whole number: plain signed decimal with optional fraction and exponent,
// blanks around it allowed, rounded down; nothing when it is not a number or does
// not fit 16 bits.
std::optional<int16_t> ParseStoredNumber(std::string_view text);

void LoadSettings(Settings& settings, const std::string& iniFile);

// All seven keys, in the order the settings dialog writes them; false when any could not be
// written.
bool WriteAllSettings(const Settings& settings, const std::string& iniFile);
}  // namespace core
