// The lock prompt's text, drawn from TrueType fonts by the lock process itself, so that no
// font library is loaded into the process that holds the screen.
//
// Provided: the first readable font of a fixed list of the fonts the package depends on
// (Liberation Sans, then DejaVu Sans), the Japanese IPA font for the glyphs those lack; any
// pixel height; UTF-8 text measured, drawn as coverage (anti-aliased) and shortened to a
// width from either end. Not provided: font configuration, right-to-left scripts, shaping.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// An 8-bit coverage picture the text is drawn into (0 nothing, 255 full).
struct Coverage {
  int width = 0, height = 0;
  std::vector<uint8_t> values;
  Coverage(int w, int h) : width(w), height(h), values(size_t(w) * size_t(h), 0) {}
};

class PromptFont {
 public:
  PromptFont();
  ~PromptFont();
  // Reads the fonts; false when none of them can be read.
  bool Load();
  // Loads only the given font files (tests).
  bool LoadFiles(const std::vector<std::string>& files);
  void SetPixelHeight(float pixels);
  int Ascent() const;
  int LineHeight() const;
  int Width(std::string_view utf8) const;
  // Draws the text with its baseline at y; nothing is drawn outside the picture.
  void Draw(std::string_view utf8, Coverage& into, int x, int baseline) const;
  // The text shortened to fit the width: characters dropped from its end (keepEnd false) or
  // from its start (keepEnd true, for a field whose end is where typing goes), "…" in their place.
  std::string Fit(std::string_view utf8, int width, bool keepEnd) const;

 private:
  struct Face;
  const Face* FaceFor(uint32_t codepoint) const;
  float Advance(uint32_t codepoint) const;
  std::vector<std::unique_ptr<Face>> faces_;
  float pixels_ = 16;
};

// The characters of UTF-8 text; a malformed byte is U+FFFD.
std::vector<uint32_t> Codepoints(std::string_view utf8);
}  // namespace platform
