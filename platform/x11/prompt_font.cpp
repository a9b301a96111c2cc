/*
 * Reads TrueType files into memory, keeps each one stb_truetype can parse as a face, and picks for
 * every character the first face that has a glyph for it, falling back to the first face's
 * missing-glyph box. SetPixelHeight gives each face its own scale, and Width, Fit and Draw all
 * walk the text's code points through FaceFor and Advance, so what is measured matches what is
 * drawn. Draw renders each glyph at its subpixel position and merges it into the coverage picture
 * by taking the maximum. Ascent and line height come from the first face only.
 */
#include "platform/x11/prompt_font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/system/utf8.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace platform {
namespace {
// Fonts of the packages Tessarin depends on, the first one found drawing every glyph it has.
const char* const kFontFiles[] = {
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf",
};
constexpr uint32_t kReplacement = 0xFFFD;
constexpr const char* kEllipsis = "\xE2\x80\xA6";

std::string Utf8Of(const std::vector<uint32_t>& codepoints, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to; ++i) platform::AppendUtf8(out, codepoints[i]);
  return out;
}
}  // namespace

struct PromptFont::Face {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  float scale = 1;
};

// Steps by the decoded character's byte count, or by one byte when the byte is malformed, so each
// bad byte gives one U+FFFD and decoding picks up again at the next byte.
std::vector<uint32_t> Codepoints(std::string_view s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    const auto character = Utf8CharacterAt(s, i);
    out.push_back(character ? character->codePoint : kReplacement);
    i += character ? character->bytes : 1;
  }
  return out;
}

PromptFont::PromptFont() = default;
PromptFont::~PromptFont() = default;

bool PromptFont::Load() {
  return LoadFiles(std::vector<std::string>(std::begin(kFontFiles), std::end(kFontFiles)));
}

bool PromptFont::LoadFiles(const std::vector<std::string>& files) {
  // Clearing first makes a second call replace the faces rather than add to them.
  faces_.clear();
  for (const std::string& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) continue;
    auto face = std::make_unique<Face>();
    face->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // An empty or unparsable file is skipped; the bytes stay in the Face because stbtt_fontinfo
    // reads from them for as long as the face is used.
    if (face->data.empty() || !stbtt_InitFont(&face->info, face->data.data(), stbtt_GetFontOffsetForIndex(face->data.data(), 0)))
      continue;
    faces_.push_back(std::move(face));
  }
  // Reapplies the current height (16 unless it was set earlier) to the new faces, so the height
  // may be set before or after loading.
  SetPixelHeight(pixels_);
  return !faces_.empty();
}

void PromptFont::SetPixelHeight(float pixels) {
  pixels_ = pixels;
  for (auto& face : faces_) face->scale = stbtt_ScaleForPixelHeight(&face->info, pixels);
}

const PromptFont::Face* PromptFont::FaceFor(uint32_t codepoint) const {
  for (const auto& face : faces_)
    if (stbtt_FindGlyphIndex(&face->info, int(codepoint)) != 0) return face.get();
  // Glyph index 0 means the face lacks the character; with no face holding it, the first face
  // draws its missing-glyph box, and with no faces at all callers get null.
  return faces_.empty() ? nullptr : faces_.front().get();  // its "missing" box
}

int PromptFont::Ascent() const {
  if (faces_.empty()) return 0;
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&faces_.front()->info, &ascent, &descent, &gap);
  // Font units times the first face's scale, rounded up: with ascent 1854, descent -434 and 16
  // pixels, the scale is 16/2288, about 0.00699, and 1854 of those is 12.96, so 13.
  return int(std::ceil(float(ascent) * faces_.front()->scale));
}

int PromptFont::LineHeight() const {
  if (faces_.empty()) return 0;
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&faces_.front()->info, &ascent, &descent, &gap);
  // With the example's numbers and a gap of 67, (2288 + 67) × 0.00699 is 16.47, giving 17.
  return int(std::ceil(float(ascent - descent + gap) * faces_.front()->scale));
}

int PromptFont::Width(std::string_view utf8) const {
  float x = 0;
  for (uint32_t c : Codepoints(utf8)) x += Advance(c);
  // The advances are summed as floats and rounded up once at the end, not per character.
  return int(std::ceil(x));
}

void PromptFont::Draw(std::string_view utf8, Coverage& into, int x0, int baseline) const {
  float x = float(x0);
  std::vector<unsigned char> glyph;
  for (uint32_t c : Codepoints(utf8)) {
    const Face* face = FaceFor(c);
    if (!face) return;
    int advance = 0, bearing = 0, left = 0, top = 0, right = 0, bottom = 0;
    stbtt_GetCodepointHMetrics(&face->info, int(c), &advance, &bearing);
    // The fractional part of the pen position shifts the glyph's rendering, so positions
    // accumulate without rounding drift: at x 10.4 the glyph is drawn at column 10 with a shift of
    // 0.4.
    const float shift = x - std::floor(x);
    stbtt_GetCodepointBitmapBoxSubpixel(&face->info, int(c), face->scale, face->scale, shift, 0, &left, &top, &right, &bottom);
    const int w = right - left, h = bottom - top;
    if (w > 0 && h > 0) {
      glyph.assign(size_t(w) * size_t(h), 0);
      stbtt_MakeCodepointBitmapSubpixel(&face->info, glyph.data(), w, h, w, face->scale, face->scale, shift, 0, int(c));
      // The box's top is negative for ink above the baseline, so gy lies above the baseline.
      const int gx = int(std::floor(x)) + left, gy = baseline + top;
      for (int row = 0; row < h; ++row) {
        const int y = gy + row;
        // Rows and columns outside the picture are skipped, so text may start off-picture without
        // writing out of bounds.
        if (y < 0 || y >= into.height) continue;
        for (int col = 0; col < w; ++col) {
          const int px = gx + col;
          if (px < 0 || px >= into.width) continue;
          uint8_t& v = into.values[size_t(y) * size_t(into.width) + size_t(px)];
          // Taking the maximum rather than adding keeps overlapping glyph edges from exceeding
          // 255.
          v = std::max(v, glyph[size_t(row) * size_t(w) + size_t(col)]);
        }
      }
    }
    // The advance is scaled by the face that drew this glyph, the same value Advance gives, so
    // Width and Draw agree.
    x += float(advance) * face->scale;
  }
}

float PromptFont::Advance(uint32_t codepoint) const {
  const Face* face = FaceFor(codepoint);
  if (!face) return 0;
  int advance = 0, bearing = 0;
  stbtt_GetCodepointHMetrics(&face->info, int(codepoint), &advance, &bearing);
  return float(advance) * face->scale;
}

std::string PromptFont::Fit(std::string_view utf8, int width, bool keepEnd) const {
  // Text that already fits is returned as it is, with no ellipsis.
  if (Width(utf8) <= width) return std::string(utf8);
  const std::vector<uint32_t> cps = Codepoints(utf8);
  // When the width is narrower than the ellipsis, room is negative, the first advance exceeds it,
  // and only the ellipsis is returned.
  const float room = float(width - Width(kEllipsis));
  // The longest part from the kept end that fits beside the ellipsis.
  size_t keep = 0;
  // Counts characters from the kept end until one overflows; that character is not kept: with room
  // 30 and advances of 12 each, used runs 12, 24, 36, so 2 characters stay.
  for (float used = 0; keep < cps.size(); ++keep) {
    used += Advance(cps[keepEnd ? cps.size() - keep - 1 : keep]);
    if (used > room) break;
  }
  return keepEnd ? kEllipsis + Utf8Of(cps, cps.size() - keep, cps.size()) : Utf8Of(cps, 0, keep) + kEllipsis;
}
}  // namespace platform
