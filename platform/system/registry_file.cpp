/*
 * Parses regedit export text into a Document that keeps two views of the file. The physical lines
 * are kept exactly as read, without line ends. The logical Lines each join backslash-continued hex
 * lines and record the physical range first..last they came from. Parse detects the encoding
 * (UTF-16 in either byte order, UTF-8 with mark, or plain) and the line end, and Serialize
 * restores both. Find and KeyExists replay the logical lines in order, so a later key, value or
 * deletion overrides an earlier one. SetDword edits only the physical lines, then serializes and
 * reparses, so the two views stay in step.
 */
#include "platform/system/registry_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "platform/system/utf8.h"

namespace platform::regfile {
namespace {
// The type numbers REG_SZ, REG_BINARY and REG_DWORD have in registry.h.
constexpr uint32_t kString = 1, kBinary = 3, kDword = 4;
constexpr uint32_t kReplacement = 0xFFFD;

// Folds only ASCII letters; bytes at or above 0x80 are kept, so names in other encodings compare
// exactly.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x80) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Encodes one code point as 1 to 4 UTF-8 bytes: 0xE9 gives C3 A9.
void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18)), out += char(0x80 | ((c >> 12) & 0x3F)), out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

std::string FromUtf16(std::string_view bytes, bool bigEndian) {
  std::string out;
  auto unit = [&](size_t i) {
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    return uint32_t(bigEndian ? (a << 8 | b) : (b << 8 | a));
  };
  size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    uint32_t c = unit(i);
    // A high surrogate is joined with the low one that follows it: D83D DE00 gives 0x1F600.
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = kReplacement;  // a surrogate without its other half
    }
    AppendUtf8(out, c);
  }
  if (i < bytes.size()) AppendUtf8(out, kReplacement);  // an odd last byte
  return out;
}

// Where Utf8CharacterAt finds no character, U+FFFD is written and one byte skipped, so any text
// can be serialized; code points above 0xFFFF become a surrogate pair.
std::string ToUtf16(std::string_view text, bool bigEndian) {
  std::string out;
  auto put = [&](uint32_t u) {
    const char hi = char(u >> 8), lo = char(u & 0xFF);
    if (bigEndian) out += hi, out += lo;
    else out += lo, out += hi;
  };
  for (size_t at = 0; at < text.size();) {
    const std::optional<Utf8Character> c = Utf8CharacterAt(text, at);
    const uint32_t code = c ? c->codePoint : kReplacement;
    at += c ? c->bytes : 1;
    if (code >= 0x10000) {
      put(0xD800 + ((code - 0x10000) >> 10));
      put(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      put(code);
    }
  }
  return out;
}

// Reads a quoted string with \\ and \" escapes from the start of s; advances s past it.
std::optional<std::string> TakeQuoted(std::string_view& s) {
  // A backslash takes the next byte literally; no closing quote, or a lone backslash at the end,
  // gives nothing and leaves s where it was.
  if (s.empty() || s.front() != '"') return std::nullopt;
  std::string out;
  for (size_t i = 1; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\\') {
      if (i + 1 >= s.size()) return std::nullopt;
      out += s[++i];
    } else if (c == '"') {
      s.remove_prefix(i + 1);
      return out;
    } else {
      out += c;
    }
  }
  return std::nullopt;
}

// Comma-separated hex bytes of one or two digits each, blanks allowed around each: " 41, 0a" gives
// 41 0A. Empty input gives no bytes, but an empty item, as after a trailing comma, fails the whole
// list.
std::optional<std::vector<uint8_t>> ParseHexBytes(std::string_view s) {
  std::vector<uint8_t> out;
  s = Trim(s);
  if (s.empty()) return out;
  for (;;) {
    const size_t comma = s.find(',');
    const std::string_view item = Trim(s.substr(0, comma));
    unsigned value = 0;
    const auto r = std::from_chars(item.data(), item.data() + item.size(), value, 16);
    if (item.empty() || item.size() > 2 || r.ec != std::errc() || r.ptr != item.data() + item.size()) return std::nullopt;
    out.push_back(uint8_t(value));
    if (comma == std::string_view::npos) break;
    s.remove_prefix(comma + 1);
  }
  return out;
}

std::optional<Value> ParseData(std::string_view d) {
  Value v;
  if (!d.empty() && d.front() == '"') {
    std::optional<std::string> text = TakeQuoted(d);
    // Anything but blanks after the closing quote makes the line unreadable.
    if (!text || !Trim(d).empty()) return std::nullopt;
    v.type = kString;
    v.data.assign(text->begin(), text->end());
    // REG_SZ data carries its terminating zero, so "ab" is 3 bytes.
    v.data.push_back(0);
    return v;
  }
  const std::string lower = Lower(d.substr(0, 6));
  if (lower == "dword:") {
    const std::string_view hex = d.substr(6);
    uint32_t value = 0;
    const auto r = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
    // One to eight hex digits and nothing else; "dword:ff" is stored little-endian as FF 00 00 00.
    if (hex.empty() || hex.size() > 8 || r.ec != std::errc() || r.ptr != hex.data() + hex.size()) return std::nullopt;
    v.type = kDword;
    for (int i = 0; i < 4; ++i) v.data.push_back(uint8_t(value >> (8 * i)));
    return v;
  }
  // "hex:" gives REG_BINARY, and "hex(N):" sets the type to N read in hex, so "hex(7):" gives type
  // 7; the prefixes match in any case.
  if (Lower(d.substr(0, 3)) == "hex") {
    std::string_view rest = d.substr(3);
    v.type = kBinary;
    if (!rest.empty() && rest.front() == '(') {
      const size_t close = rest.find(')');
      if (close == std::string_view::npos) return std::nullopt;
      const std::string_view t = rest.substr(1, close - 1);
      const auto r = std::from_chars(t.data(), t.data() + t.size(), v.type, 16);
      if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
      rest.remove_prefix(close + 1);
    }
    if (rest.empty() || rest.front() != ':') return std::nullopt;
    std::optional<std::vector<uint8_t>> bytes = ParseHexBytes(rest.substr(1));
    if (!bytes) return std::nullopt;
    v.data = std::move(*bytes);
    return v;
  }
  return std::nullopt;
}

// The two header lines regedit writes; they are skipped like comments.
bool IsHeader(std::string_view t) {
  return t == "REGEDIT4" || t == "Windows Registry Editor Version 5.00";
}

// A value line: "name"=data or @=data.
Line ReadValueLine(std::string_view t) {
  // The line starts as Unreadable, keeping all its text. Only once a name and '=' have been read
  // does text become the name, with named set. So a value whose data cannot be read stays
  // Unreadable but can be matched by its exact name. "@" is the default value, with an empty name.
  Line line;
  line.kind = Line::Kind::Unreadable;
  line.text = std::string(t);
  std::string name;
  // t is not empty here: ReadLine calls this only for lines that start with '"' or '@'.
  if (t.front() == '@') {
    t.remove_prefix(1);
  } else {
    std::optional<std::string> quoted = TakeQuoted(t);
    if (!quoted) return line;
    name = *quoted;
  }
  t = Trim(t);
  if (t.empty() || t.front() != '=') return line;
  line.text = name;
  line.named = true;
  const std::string_view data = Trim(t.substr(1));
  // "name"=- deletes the value.
  if (data == "-") {
    line.kind = Line::Kind::DeleteValue;
    return line;
  }
  if (std::optional<Value> v = ParseData(data)) {
    line.kind = Line::Kind::Value;
    line.value = std::move(*v);
  }
  return line;
}

Line ReadLine(std::string_view t) {
  Line line;
  // Blank lines, ';' and '#' comments and the header line come back as a default Line.
  if (t.empty() || t.front() == ';' || t.front() == '#' || IsHeader(t)) return line;
  if (t.front() == '[') {
    std::string_view key = t.substr(1);
    if (!key.empty() && key.back() == ']') key.remove_suffix(1);
    line.kind = Line::Kind::Key;
    // "[-Key]" deletes the key; the closing ']' is optional.
    if (!key.empty() && key.front() == '-') {
      line.kind = Line::Kind::DeleteKey;
      key.remove_prefix(1);
    }
    // Trimmed, so "[ Key ]" names the same key as "[Key]".
    line.text = std::string(Trim(key));
    return line;
  }
  if (t.front() == '"' || t.front() == '@') return ReadValueLine(t);
  // Any other text, a bare name or stray words, is unreadable.
  line.kind = Line::Kind::Unreadable;
  line.text = std::string(t);
  return line;
}

// Whether a physical line is continued on the next: hex data (or a line already continued)
// ending in a backslash.
bool Continues(std::string_view t, bool pending) {
  // Only a line containing "=hex" (in any case) starts a continuation, so a string value that ends
  // in a backslash is never joined to the next line.
  return !t.empty() && t.back() == '\\' && (pending || Lower(t).find("=hex") != std::string::npos);
}

bool Mentions(const Line& line, const std::string& lowerName) {
  // An unreadable line belongs to the wanted value when its parsed name is exactly that name or,
  // with no name parsed, when the name appears anywhere in its text. An empty name (the default
  // value) never matches.
  return line.kind == Line::Kind::Unreadable && !lowerName.empty() &&
         (line.named ? Lower(line.text) == lowerName : Lower(line.text).find(lowerName) != std::string::npos);
}
}  // namespace

Document Parse(std::string_view bytes) {
  Document doc;
  std::string text;
  // A byte-order mark picks the encoding and is removed before the text is split.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    doc.encoding = Document::Encoding::Utf16Le;
    text = FromUtf16(bytes.substr(2), false);
  } else if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE && static_cast<unsigned char>(bytes[1]) == 0xFF) {
    doc.encoding = Document::Encoding::Utf16Be;
    text = FromUtf16(bytes.substr(2), true);
  } else if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    doc.encoding = Document::Encoding::Utf8WithMark;
    text = std::string(bytes.substr(3));
  } else {
    text = std::string(bytes);
  }
  const bool crlf = text.find("\r\n") != std::string::npos;
  // CRLF when any CRLF appears or there is no '\n' at all; a file of only LF lines keeps LF.
  doc.lineEnd = crlf || text.find('\n') == std::string::npos ? "\r\n" : "\n";
  // Runs one step past the last '\n' so that a final line without its end is kept; the empty rest
  // after a final '\n' is not, so "a\n" gives one physical line and "" gives none.
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    // Physical lines hold no line end; Serialize adds doc.lineEnd back.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (end < text.size() || !line.empty()) doc.physical.push_back(std::move(line));
    at = end + 1;
  }
  std::string pending;
  size_t first = 0;
  for (size_t i = 0; i < doc.physical.size(); ++i) {
    const std::string_view t = Trim(doc.physical[i]);
    if (pending.empty()) first = i;
    // A backslash continues hex data on the next line, unless there is none (or it is blank).
    if (Continues(t, !pending.empty()) && i + 1 < doc.physical.size() && !Trim(doc.physical[i + 1]).empty()) {
      // The backslash is dropped and the pieces are joined without a separator: "hex:01,\" and "
      // 02" read as "hex:01,02".
      pending += std::string(t.substr(0, t.size() - 1));
      continue;
    }
    pending += std::string(t);
    Line line = ReadLine(Trim(pending));
    // first..last are the physical lines that make up this logical line; SetDword drops exactly
    // these.
    line.first = first;
    line.last = i;
    doc.lines.push_back(std::move(line));
    pending.clear();
  }
  return doc;
}

// Every physical line, the last one too, gets the line end, so a file that lacked a final line end
// gains one.
std::string Serialize(const Document& doc) {
  std::string text;
  for (const std::string& line : doc.physical) text += line + doc.lineEnd;
  switch (doc.encoding) {
    case Document::Encoding::Utf16Le: return "\xFF\xFE" + ToUtf16(text, false);
    case Document::Encoding::Utf16Be: return "\xFE\xFF" + ToUtf16(text, true);
    case Document::Encoding::Utf8WithMark: return "\xEF\xBB\xBF" + text;
    case Document::Encoding::Plain: break;
  }
  return text;
}

// Replays the file in order, and the last matching line wins; a deletion of the key or value
// resets found to its default, as if the value had never been set.
Lookup Find(const Document& doc, std::string_view key, std::string_view name) {
  const std::string wantedKey = Lower(key), wantedName = Lower(name);
  Lookup found;
  bool inKey = false, beforeAnyKey = true;
  for (const Line& line : doc.lines) {
    switch (line.kind) {
      case Line::Kind::Key:
        // Another key's header leaves the key; a repeat of its own header enters it again, so its
        // values may be spread over several blocks.
        inKey = Lower(line.text) == wantedKey;
        beforeAnyKey = false;
        break;
      case Line::Kind::DeleteKey:
        if (Lower(line.text) == wantedKey) found = {};
        inKey = false;
        beforeAnyKey = false;
        break;
      case Line::Kind::Value:
        // first+1 turns the 0-based physical index into the 1-based line number used in messages.
        if (inKey && Lower(line.text) == wantedName) found = {Lookup::Result::Present, line.value, line.first + 1};
        break;
      case Line::Kind::DeleteValue:
        if (inKey && Lower(line.text) == wantedName) found = {};
        break;
      case Line::Kind::Unreadable:
        // A line that may set this value and cannot be read: in the key, or before any key
        // line, where nobody can say which key it was meant for.
        if ((inKey || beforeAnyKey) && Mentions(line, wantedName)) found = {Lookup::Result::Unreadable, {}, line.first + 1};
        break;
      case Line::Kind::Blank: break;
    }
  }
  return found;
}

// The last header or deletion of the key decides: [K] then [-K] gives false, and [-K] then [K]
// gives true.
bool KeyExists(const Document& doc, std::string_view key) {
  const std::string wanted = Lower(key);
  bool exists = false;
  for (const Line& line : doc.lines) {
    if (line.kind == Line::Kind::Key && Lower(line.text) == wanted) exists = true;
    if (line.kind == Line::Kind::DeleteKey && Lower(line.text) == wanted) exists = false;
  }
  return exists;
}

void SetDword(Document& doc, std::string_view key, std::string_view name, uint32_t value) {
  const std::string wantedKey = Lower(key), wantedName = Lower(name);
  char data[16];
  // Eight lowercase hex digits: 1 gives "dword:00000001"; the 16-byte buffer holds those 14
  // characters and the zero.
  std::snprintf(data, sizeof data, "dword:%08x", value);
  std::string entry = "\"";
  // Quotes and backslashes are escaped the way TakeQuoted reads them back.
  for (char c : name) entry += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
  entry += "\"=" + std::string(data);

  // The physical lines that go, and where the key's last block ends.
  std::vector<bool> drop(doc.physical.size(), false);
  constexpr size_t kNowhere = ~size_t(0);
  size_t insertAfter = kNowhere;
  bool inKey = false, beforeAnyKey = true;
  for (const Line& line : doc.lines) {
    // Every line that sets, deletes or may set the value in the key (or before any key) is
    // dropped, so the one new line is left with nothing earlier or later to override it.
    const bool mine = ((line.kind == Line::Kind::Value || line.kind == Line::Kind::DeleteValue) && Lower(line.text) == wantedName) ||
                      Mentions(line, wantedName);
    if (line.kind == Line::Kind::Key || line.kind == Line::Kind::DeleteKey) {
      inKey = line.kind == Line::Kind::Key && Lower(line.text) == wantedKey;
      beforeAnyKey = false;
      // A header of the key moves the insertion point to it, so the new line goes into the key's
      // last block.
      if (inKey) insertAfter = line.last;
      // A deletion of the key after that block would delete the new value too, so the entry is
      // appended with a new header instead.
      if (line.kind == Line::Kind::DeleteKey && Lower(line.text) == wantedKey) insertAfter = kNowhere;  // deleted after it
      continue;
    }
    if (mine && (inKey || beforeAnyKey)) {
      for (size_t i = line.first; i <= line.last; ++i) drop[i] = true;
      continue;
    }
    // Advances past non-blank lines only, so blank lines between the block and the next key stay
    // after the new line.
    if (inKey && line.kind != Line::Kind::Blank) insertAfter = line.last;
  }
  std::vector<std::string> kept;
  std::optional<size_t> keptInsertAfter;
  for (size_t i = 0; i < doc.physical.size(); ++i) {
    if (!drop[i]) kept.push_back(doc.physical[i]);
    // The count of kept lines up to that line, which is always a header or an undropped line, so
    // the insertion falls right after it.
    if (i == insertAfter) keptInsertAfter = kept.size();
  }
  if (keptInsertAfter) {
    // After a line left ending in a backslash, a blank line first: else it would take the new
    // line as its continuation.
    const bool dangling = *keptInsertAfter > 0 && !Trim(kept[*keptInsertAfter - 1]).empty() &&
                          Trim(kept[*keptInsertAfter - 1]).back() == '\\';
    kept.insert(kept.begin() + long(*keptInsertAfter), entry);
    // Inserted at the same place after the entry, so the blank line comes before it.
    if (dangling) kept.insert(kept.begin() + long(*keptInsertAfter), "");
  } else {
    // No usable block of the key remains: a blank line, then its header and the entry, go at the
    // end.
    if (!kept.empty() && !Trim(kept.back()).empty()) kept.push_back("");
    kept.push_back("[" + std::string(key) + "]");
    kept.push_back(entry);
  }
  const auto firstText = std::find_if(kept.begin(), kept.end(), [](const std::string& l) { return !Trim(l).empty(); });
  // A file without the header line gets REGEDIT4 and a blank line first, so a new file starts as a
  // valid export.
  if (firstText == kept.end() || !IsHeader(Trim(*firstText))) kept.insert(kept.begin(), {"REGEDIT4", ""});
  // Reparsing the serialized text rebuilds the logical lines and their first/last ranges from the
  // kept lines; the byte-order mark and line end that Serialize writes carry the encoding and line
  // end through.
  doc = Parse(Serialize(Document{doc.encoding, doc.lineEnd, kept, {}}));
}
}  // namespace platform::regfile
