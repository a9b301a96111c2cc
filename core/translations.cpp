/*
 * Turns the translation files carried inside the program into lookup tables for the texts people
 * read. CarriedFile and CarriedLanguages both walk the embedded file table, whose names take the
 * form tessarin_<code>.ts. ReadTranslationFile scans such a file with plain string searches, not
 * an XML parser, pulling the source and translation elements out of each message and decoding
 * their entities with Unescaped. UiTexts builds its map from that list once, when it is
 * constructed, and then answers lookups by Japanese source text, falling back to that text.
 */
#include "core/translations.h"

#include <cstddef>

#include "platform/system/utf8.h"

namespace core_translations {
// One file held in the program: its name and its bytes, which are read by their count rather than
// up to a NUL.
struct EmbeddedFile {
  std::string_view name;
  const unsigned char* bytes;
  std::size_t size;
};
extern const EmbeddedFile kEmbeddedFiles[];
extern const std::size_t kEmbeddedFileCount;
}  // namespace core_translations

namespace core {
namespace {
constexpr std::string_view kPrefix = "tessarin_", kSuffix = ".ts";

std::string_view CarriedFile(const std::string& name) {
  for (std::size_t i = 0; i < core_translations::kEmbeddedFileCount; ++i) {
    const core_translations::EmbeddedFile& f = core_translations::kEmbeddedFiles[i];
    // The first file with that name wins. A name not found gives an empty view, which
    // ReadTranslationFile reads as no messages.
    if (f.name == name) return {reinterpret_cast<const char*>(f.bytes), f.size};
  }
  return {};
}

// Character data with its entities replaced (the five of XML and numeric ones).
std::string Unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    // An ampersand with no semicolon after it is copied together with the rest of the text, as it
    // stands.
    const std::size_t end = text.find(';', i);
    if (end == std::string_view::npos) {
      out += text.substr(i);
      break;
    }
    const std::string_view name = text.substr(i + 1, end - i - 1);
    if (name == "amp") out += '&';
    else if (name == "lt") out += '<';
    else if (name == "gt") out += '>';
    else if (name == "quot") out += '"';
    else if (name == "apos") out += '\'';
    else if (name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string digits(name.substr(hex ? 2 : 1));
      unsigned long code = 0;
      // At most eight digits are taken, so the code stays within 32 bits. "&#x41;" and "&#65;"
      // both give 'A'; "&#x;" has no digits and is copied as it is.
      bool ok = !digits.empty() && digits.size() <= 8;
      for (char c : digits) {
        const int v = c >= '0' && c <= '9' ? c - '0' : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10 : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (v < 0) ok = false;
        else code = code * (hex ? 16 : 10) + unsigned(v);
      }
      if (ok) platform::AppendUtf8(out, uint32_t(code));
      else out += std::string(text.substr(i, end - i + 1));
    } else {
      // Unknown names such as "&nbsp;" are kept whole, from the ampersand to the semicolon.
      out += std::string(text.substr(i, end - i + 1));
    }
    // The loop's increment then moves past the semicolon.
    i = end;
  }
  return out;
}

// The element's text and its opening tag's attributes, searched from `from` up to `limit`;
// false where it is not there.
bool Element(std::string_view ts, std::string_view name, std::size_t from, std::size_t limit, std::string& attributes,
             std::string& text) {
  const std::string open = "<" + std::string(name), close = "</" + std::string(name) + ">";
  std::size_t at = from;
  for (;;) {
    at = ts.find(open, at);
    if (at == std::string_view::npos || at >= limit) return false;
    const char after = at + open.size() < ts.size() ? ts[at + open.size()] : '\0';
    // The match must be followed by a tag end, a blank or a slash, so that searching "<source"
    // does not stop at a longer tag name that begins the same way.
    if (after == '>' || after == ' ' || after == '/' || after == '\t' || after == '\n' || after == '\r') break;
    at += open.size();
  }
  const std::size_t tagEnd = ts.find('>', at);
  if (tagEnd == std::string_view::npos || tagEnd >= limit) return false;
  attributes = std::string(ts.substr(at + open.size(), tagEnd - at - open.size()));
  if (tagEnd > 0 && ts[tagEnd - 1] == '/') {  // <translation/>
    text.clear();
    return true;
  }
  const std::size_t end = ts.find(close, tagEnd);
  // The closing tag must also lie within the message; otherwise the element counts as absent.
  if (end == std::string_view::npos || end > limit) return false;
  text = Unescaped(ts.substr(tagEnd + 1, end - tagEnd - 1));
  return true;
}
}  // namespace

std::vector<std::pair<std::string, std::string>> ReadTranslationFile(std::string_view ts) {
  std::vector<std::pair<std::string, std::string>> messages;
  const std::string_view open = "<message", close = "</message>";
  for (std::size_t at = ts.find(open); at != std::string_view::npos; at = ts.find(open, at + open.size())) {
    const std::size_t end = ts.find(close, at);
    // A message that is never closed ends the reading; the messages before it are kept.
    if (end == std::string_view::npos) break;
    std::string attributes, source, translation;
    // Both elements are sought only between this message's start and its closing tag. The second
    // call overwrites attributes, so the markers checked are those of the translation tag.
    if (Element(ts, "source", at, end, attributes, source) && Element(ts, "translation", at, end, attributes, translation) &&
        !translation.empty() && attributes.find("unfinished") == std::string::npos &&
        attributes.find("obsolete") == std::string::npos && attributes.find("vanished") == std::string::npos)
      messages.emplace_back(std::move(source), std::move(translation));
    // The next search starts from this message's end, so elements of one message are never matched
    // under another.
    at = end;
  }
  return messages;
}

std::vector<std::string> CarriedLanguages() {
  std::vector<std::string> codes;
  for (std::size_t i = 0; i < core_translations::kEmbeddedFileCount; ++i) {
    const std::string_view name = core_translations::kEmbeddedFiles[i].name;
    // A name must be longer than the prefix and suffix together, so "tessarin_.ts" yields no empty
    // code, while "tessarin_en.ts" yields "en".
    if (name.size() > kPrefix.size() + kSuffix.size() && name.substr(0, kPrefix.size()) == kPrefix &&
        name.substr(name.size() - kSuffix.size()) == kSuffix)
      codes.emplace_back(name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size()));
  }
  return codes;
}

UiTexts::UiTexts(const std::string& language) : language_(language) {
  // Japanese needs no file: the map stays empty and every lookup returns its own text.
  if (language == kJapanese) return;
  // A language with no carried file reads an empty view and gets the same empty map. Where a
  // source text appears twice, emplace keeps the first translation.
  for (auto& [source, translation] : ReadTranslationFile(CarriedFile(std::string(kPrefix) + language + std::string(kSuffix))))
    translations_.emplace(std::move(source), std::move(translation));
}

std::string UiTexts::operator()(std::string_view japanese) const {
  // The std::less<> comparator lets a string_view be looked up without building a std::string.
  const auto found = translations_.find(japanese);
  return found == translations_.end() ? std::string(japanese) : found->second;
}

bool UiTexts::HasTranslation(std::string_view japanese) const {
  return translations_.find(japanese) != translations_.end();
}
}  // namespace core
