/*
 * Reads and writes INI-style settings files. Each call reads the whole file, at most 1 MiB, and
 * splits it into lines that remember whether they ended in '\n'. It then finds the first section
 * with the wanted name and the first key inside it, and either copies out the value or edits the
 * line list and joins it back. Lines are kept as raw text, so every untouched byte goes back
 * unchanged, '\r' and comments included. A write hands the whole new text to
 * ReplaceFileKeepingLink, and no state is shared between calls.
 */
#include "platform/system/profile.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/system/file_replace.h"
#include "platform/system/debug_log.h"
#include "platform/system/whole_file.h"

namespace platform {
namespace {

// hasNewline is false only for a last line that had no '\n', so JoinLines gives back the exact
// bytes.
struct Line {
  std::string text;  // without the '\n'; may end in '\r'
  bool hasNewline = false;
};

// A trailing '\n' adds no empty last line: "a\nb\n" gives two lines, both with hasNewline, and ""
// gives none.
std::vector<Line> SplitLines(const std::string& bytes) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t nl = bytes.find('\n', start);
    if (nl == std::string::npos) {
      lines.push_back({bytes.substr(start), false});
      break;
    }
    lines.push_back({bytes.substr(start, nl - start), true});
    start = nl + 1;
  }
  return lines;
}

// '\r' counts as blank, so the '\r' of a CRLF line never becomes part of a name or value.
std::string_view Trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// ASCII letters compare without case, and bytes at or above 0x80 compare exactly, so multibyte
// characters of the file's code page are never folded.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x < 0x80 && y < 0x80) {
      if (std::tolower(x) != std::tolower(y)) return false;
    } else if (x != y) {
      return false;
    }
  }
  return true;
}

// The name of a section header line, or nothing when the line is not one.
std::optional<std::string_view> SectionName(std::string_view text) {
  std::string_view t = Trim(text);
  if (t.empty() || t.front() != '[') return std::nullopt;
  t.remove_prefix(1);
  // A header without its ']' still counts: "[Main" names Main, and text after a ']' is ignored.
  size_t close = t.find(']');
  if (close != std::string_view::npos) t = t.substr(0, close);
  return Trim(t);
}

struct KeyLine {
  std::string_view name;
  std::string_view value;
};

// Splits at the first '=', so a value may itself contain '='; a line with no '=' is no key line.
std::optional<KeyLine> ParseKeyLine(std::string_view text) {
  size_t eq = text.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return KeyLine{Trim(text.substr(0, eq)), Trim(text.substr(eq + 1))};
}

// Only a matching pair is dropped: 'x' gives x, "x' stays as it is, and a lone quote (size 1)
// stays.
std::string_view DropQuotes(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// Index range [first, last) of the lines belonging to a section, header excluded.
struct SectionSpan {
  size_t header;
  size_t first;
  size_t last;
};

// Only the first header with the name counts, and its span runs to the next header or the file's
// end, so a repeated section later in the file is neither read nor written.
std::optional<SectionSpan> FindSection(const std::vector<Line>& lines, std::string_view section) {
  for (size_t i = 0; i < lines.size(); ++i) {
    auto name = SectionName(lines[i].text);
    if (!name || !SameName(*name, Trim(section))) continue;
    size_t j = i + 1;
    while (j < lines.size() && !SectionName(lines[j].text)) ++j;
    return SectionSpan{i, i + 1, j};
  }
  return std::nullopt;
}

std::optional<size_t> FindKey(const std::vector<Line>& lines, const SectionSpan& span,
                              std::string_view key) {
  // The first matching key in the span wins; later duplicates are ignored.
  for (size_t i = span.first; i < span.last; ++i) {
    auto kv = ParseKeyLine(lines[i].text);
    if (kv && SameName(kv->name, Trim(key))) return i;
  }
  return std::nullopt;
}

// Undoes SplitLines: joining the unedited lines gives the file's bytes back exactly.
std::string JoinLines(const std::vector<Line>& lines) {
  std::string out;
  for (const Line& l : lines) {
    out += l.text;
    if (l.hasNewline) out += '\n';
  }
  return out;
}

// Larger than any settings file this program writes: a file past it is not read (a link to a
// device, or a huge sparse file, would otherwise fill the memory or never end).
constexpr size_t kLargestProfileFile = 1 << 20;

// The file's bytes when it is a regular file of a sane size; absent tells that there is none.
std::optional<std::string> ReadProfileFile(const std::string& fileName, bool* absent = nullptr) {
  // absent is true only when the file does not exist; any other problem returns nothing with
  // absent false, which the writer takes as a refusal to write.
  BoundedFile file = ReadRegularFile(fileName, kLargestProfileFile);
  if (absent) *absent = file.problem == BoundedFile::Problem::Missing;
  if (!file.bytes && file.problem != BoundedFile::Problem::Missing)
    DebugSkip("settings file", fileName + " " + file.Why() + "; read as empty");
  return std::move(file.bytes);
}
}  // namespace

uint32_t GetPrivateProfileStringA(const std::string& section, const std::string& key,
                                  const std::string& defaultValue, char* buffer, uint32_t size,
                                  const std::string& fileName) {
  // With no buffer or size 0 nothing is written, not even the terminating zero.
  if (buffer == nullptr || size == 0) return 0;
  std::string_view result = defaultValue;
  std::optional<std::string> bytes = ReadProfileFile(fileName);
  // Declared outside the if, so that result, which may view into these lines, stays valid until
  // the copy below.
  std::vector<Line> lines;
  if (bytes) {
    lines = SplitLines(*bytes);
    if (auto span = FindSection(lines, section)) {
      if (auto at = FindKey(lines, *span, key)) result = DropQuotes(ParseKeyLine(lines[*at].text)->value);
    }
  }
  // Cut to size-1 bytes: with size 4 the value "hello" copies "hel" and returns 3.
  size_t n = std::min<size_t>(result.size(), size - 1);
  std::memcpy(buffer, result.data(), n);
  buffer[n] = '\0';
  return uint32_t(n);
}

bool WritePrivateProfileStringA(const std::string& section, const std::string& key,
                                const std::string& value, const std::string& fileName) {
  bool absent = false;
  std::optional<std::string> bytes = ReadProfileFile(fileName, &absent);
  if (!bytes && !absent) return false;  // never write over what was not read
  std::string existing = bytes.value_or(std::string());
  // A file with no '\n' at all (new, or a single line) gets CRLF; otherwise CRLF is used when any
  // "\r\n" appears, so a file of LF lines stays LF.
  const bool crlf = existing.find('\n') == std::string::npos || existing.find("\r\n") != std::string::npos;
  const std::string cr = crlf ? "\r" : "";
  std::vector<Line> lines = SplitLines(existing);
  const std::string keyLine = key + "=" + value;

  if (auto span = FindSection(lines, section)) {
    if (auto at = FindKey(lines, *span, key)) {
      // A replaced line keeps its own '\r', whatever the file's line end is.
      bool hadCr = !lines[*at].text.empty() && lines[*at].text.back() == '\r';
      lines[*at].text = keyLine + (hadCr ? "\r" : "");
    } else {
      // The key goes after the section's last non-blank line, or right after its header: in "[A]",
      // "x=1", "", "[B]" it lands at index 2, leaving the blank line before [B].
      size_t insertAfter = span->header;
      for (size_t i = span->first; i < span->last; ++i)
        if (!Trim(lines[i].text).empty()) insertAfter = i;
      if (!lines[insertAfter].hasNewline) {
        // A last line without its end gets the file's line end before anything follows it.
        lines[insertAfter].text += cr;
        lines[insertAfter].hasNewline = true;
      }
      lines.insert(lines.begin() + long(insertAfter) + 1, Line{keyLine + cr, true});
    }
  } else {
    // A new section is appended at the file's end, after an unterminated last line has been given
    // the file's line end.
    if (!lines.empty() && !lines.back().hasNewline) {
      lines.back().text += cr;
      lines.back().hasNewline = true;
    }
    lines.push_back(Line{"[" + section + "]" + cr, true});
    lines.push_back(Line{keyLine + cr, true});
  }
  // Key and value are written exactly as given; no blanks are trimmed.
  return ReplaceFileKeepingLink(fileName, JoinLines(lines));
}
}  // namespace platform
