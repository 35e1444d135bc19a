#pragma once
// Text that a picture carries (a metafile's text records) shaped for drawing by the renderer and
// the PDF export: the characters in the face the picture names, or its stand-in, with fallback
// faces for characters that face lacks. Advances and offsets are in ems, so one shaping serves
// every size the text is drawn at.
//
//   auto shaped = shape_picture_text("Report.docx", "Arial", /*bold*/ false, /*italic*/ false);
//   for (const auto& run : shaped.runs) draw(run.face, run.glyphs);
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/face.hpp"

namespace quirewell::layout::display {

// A glyph: `ch` the index of the character (Unicode scalar) it belongs to; advance and offsets
// (x right, y up) in ems.
struct PictureGlyph {
    std::uint32_t id = 0;
    std::uint32_t ch = 0;
    double adv = 0, dx = 0, dy = 0;
};
struct PictureRun {
    fonts::FaceRef face;
    bool bold = false, italic = false;  // synthetic
    std::vector<PictureGlyph> glyphs;
};
struct PictureText {
    std::string text;  // the characters shaped (a symbol font's codes as what they stand for)
    std::vector<PictureRun> runs;
    std::vector<std::size_t> offsets;    // byte offset of each character in `text`, then its length
    double ascent = 0.8, descent = 0.2;  // of the first face, in ems
    std::uint32_t chars() const { return offsets.empty() ? 0 : std::uint32_t(offsets.size() - 1); }
};

// The text in `family` (Arial when empty) with the weight and slant asked; no runs when no face
// can be found. Codes of a classic symbol font (Symbol, Wingdings, ...) or of MT Extra that the
// face found does not draw in its private-use form become the characters they stand for.
PictureText shape_picture_text(std::string_view text, std::string_view family, bool bold, bool italic);

}  // namespace quirewell::layout::display
