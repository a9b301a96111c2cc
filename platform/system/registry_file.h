// The text of a registry file as Windows' regedit writes and reads it (REGEDIT4, or "Windows
// Registry Editor Version 5.00" in UTF-16), read line by line: what cannot be read is skipped,
// never the whole file.
//
// Provided: the header; key lines "[KEY]" (and "[-KEY]", which deletes a key), a key line
// without its closing bracket read as far as it goes; values "name"= and @= with "string",
// dword:, hex: and hex(N): data, hex data continued over lines that end in a backslash, "=-"
// deleting a value; comments (';', and '#' as people write them), blank lines anywhere;
// UTF-8 with or without a byte-order mark, UTF-16 with one (as regedit exports); LF or CR LF.
// A line that names a value but whose data cannot be read is kept as "unreadable", and so is
// every other line that cannot be read: a caller that must fail closed can ask for them.
// Setting one dword value keeps every other line as it was, in its encoding and line ends.
// Not provided: the other value types' meaning (they are bytes), the registry's security.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::regfile {

struct Value {
  uint32_t type = 1;  // REG_SZ
  std::vector<uint8_t> data;
  bool operator==(const Value& o) const { return type == o.type && data == o.data; }
};

// One logical line of the file.
struct Line {
  enum class Kind {
    Blank,       // empty, a comment, or the header
    Key,         // [key]; text is the key's path as written
    DeleteKey,   // [-key]
    Value,       // a value that was read
    DeleteValue, // "name"=-
    Unreadable,  // a value whose data cannot be read (name set), or any other line not understood
  };
  Kind kind = Kind::Blank;
  std::string text;  // the key, or the value's name ("" for @), or the line itself when unreadable
  bool named = false;  // an unreadable line whose value name could be read
  Value value;
  size_t first = 0, last = 0;  // the physical lines it spans
};

struct Document {
  enum class Encoding { Plain, Utf8WithMark, Utf16Le, Utf16Be };
  Encoding encoding = Encoding::Plain;
  std::string lineEnd = "\r\n";
  std::vector<std::string> physical;  // the file's lines as UTF-8, without their ends
  std::vector<Line> lines;
};

Document Parse(std::string_view bytes);
std::string Serialize(const Document& document);

// What a value of a key (full paths and names, any case) holds after the whole file is read:
// nothing when the file does not set it (or deletes it); Unreadable when the last line that
// concerns it cannot be read (a value line of it, or any unreadable line naming it).
struct Lookup {
  enum class Result { Absent, Present, Unreadable };
  Result result = Result::Absent;
  Value value;
  size_t line = 0;  // the physical line that decided it (1-based), when not absent
};
Lookup Find(const Document& document, std::string_view key, std::string_view name);
bool KeyExists(const Document& document, std::string_view key);

// Sets the value to a dword: every line of that value under that key (and every unreadable one
// naming it there) goes, one line with the new value comes at the end of the key's last block,
// or a new block at the end of the file.
void SetDword(Document& document, std::string_view key, std::string_view name, uint32_t value);
}  // namespace platform::regfile
