#pragma once
// Shaping: text into positioned glyphs with one face (shape, shape_dir), or with per-character
// fallback faces (shape_with_fallback). Offsets are UTF-8 byte offsets into the text given;
// advances and offsets are in font units of the glyph's face (scale by size / units_per_em).
// Glyphs come in logical order, grouped by cluster (right-to-left runs are regrouped).
// `language` is the text's BCP 47 tag ("sr", "tr-TR", "zh-Hans"): it picks the face's localized
// forms; empty leaves the choice to the shaper's default (the process locale).
//
//   auto glyphs = shape(*face, "office", {});          // "ffi" ligature: one glyph, cluster 1
//   auto serbian = shape(*italic, "бгд", {}, "sr");    // Serbian italic forms
//   auto runs = shape_with_fallback(db, face, "Hello 世界 😀", {}, false, false);
//   for (auto& run : runs) draw(run.face, run.glyphs);
//
// Any thread.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "fonts/face.hpp"

namespace quirewell::fonts {

class FontDb;

struct ShapedGlyph {
    uint32_t cluster = 0;  // byte offset of the cluster's first character in the text
    uint32_t glyph = 0;
    int32_t x_advance = 0;
    int32_t y_advance = 0;
    int32_t x_offset = 0;
    int32_t y_offset = 0;
    friend bool operator==(const ShapedGlyph&, const ShapedGlyph&) = default;
};

// An OpenType feature setting over a byte range of the text (whole text by default).
struct Feature {
    std::array<char, 4> tag{};
    uint32_t value = 1;
    uint32_t start = 0;
    uint32_t end = UINT32_MAX;
    static Feature on(std::string_view four, uint32_t value = 1);
};

// Shapes by direction runs (when the text holds R/AL characters) and script runs.
std::vector<ShapedGlyph> shape(const FontFace& face, std::string_view text, std::span<const Feature> features,
                               std::string_view language = {});
// Shapes the whole text in the given direction, cut by script runs only.
std::vector<ShapedGlyph> shape_dir(const FontFace& face, std::string_view text, bool rtl,
                                   std::span<const Feature> features, std::string_view language = {});

// The script the shaper gives a run of text when none is set: that of its first character
// whose script is not Common, Inherited or Unknown, as a four-letter ISO 15924 tag ('Cyrl' as
// HB_TAG); 0 when the run has none.
uint32_t run_script(std::string_view text);
// Shapes the whole text as one run in the given direction and script (0: found from the text),
// with no script cuts.
std::vector<ShapedGlyph> shape_run(const FontFace& face, std::string_view text, bool rtl, uint32_t script,
                                   std::span<const Feature> features, std::string_view language = {});

// A piece of a longer text shaped on its own, and whether the shaper looked past either end of it.
struct ShapedPiece {
    std::vector<ShapedGlyph> glyphs;  // clusters count from the piece's start
    bool open_before = false;
    bool open_after = false;
};
// Shapes `text` as `shape_run` does with a space standing for the text around it: before it
// when `before`, after it when `after` (a side without one is an end of the whole text). A side
// is open when the face's lookups looked at that space or beyond (the shaper marks the boundary
// unsafe to concatenate). Pieces closed at every boundary between them shape together as they
// do apart, when `shapes_in_pieces` holds for the face; otherwise both sides are always open.
ShapedPiece shape_piece(const FontFace& face, std::string_view text, bool rtl, uint32_t script,
                        std::span<const Feature> features, std::string_view language, bool before, bool after);
// Whether shaping this face in pieces can pay: it has no AAT tables (their shaping does not
// report looks across a boundary), with `kerning` no legacy kerning table in use (it leaves every
// boundary open), and of the pieces `shape_piece` shaped so far in it, most were closed.
bool shapes_in_pieces(const FontFace& face, bool kerning);

// A stretch of text drawn with one face.
struct ShapedRun {
    FaceRef face;
    size_t start = 0;  // byte range of the text
    size_t end = 0;
    bool rtl = false;
    std::vector<ShapedGlyph> glyphs;  // clusters are offsets into the whole text
};

// Shapes the text with `face`, handing each character the face lacks to the database's
// fallback (keeping bold/italic where the fallback family has it). Marks, joiners and variation
// selectors stay with the character before them. Runs come in logical order.
std::vector<ShapedRun> shape_with_fallback(FontDb& db, const FacePtr& face, std::string_view text,
                                           std::span<const Feature> features, bool bold, bool italic,
                                           std::string_view language = {});

}  // namespace quirewell::fonts
