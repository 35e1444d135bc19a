#pragma once
// Shaping: text into positioned glyphs with one face (shape, shape_run, shape_dir). Clusters are
// UTF-8 byte offsets into the text given; advances and offsets are in font units of the glyph's
// face (scale by size / units_per_em). Each call returns one flat list of glyphs.
// The mapping is called once for every character before it goes to the shaper and gives the
// character to shape in its place; clusters stay those of the characters as given.
// `language` is the text's BCP 47 tag ("sr", "tr-TR", "zh-Hans"): it picks the face's localized
// forms; empty sets none (the shaper then takes the process locale's). Setting no language at all
// would give Serbian italic Cyrillic Russian forms, Turkish text the fi ligature that loses the
// dot of its i, and Japanese ideographs Chinese forms, as the machine's locale happens to ask.
//
//   auto glyphs = shape(*face, "office", {}, same_char);   // "ffi" ligature: one glyph, cluster 1
//   auto caps = shape(*face, "abc", {}, [](char32_t c) { return char32_t(u_toupper(c)); });
//   auto serbian = shape(*italic, "бгд", {}, same_char, "sr");    // Serbian italic forms
//
// Any thread.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "fonts/face.hpp"
#include "fonts/shaped_glyph.hpp"

namespace quirewell::fonts {

// An OpenType feature setting over a range of cluster values (everything by default).
struct Feature {
    std::array<char, 4> tag{};
    uint32_t value = 1;
    uint32_t start = 0;
    uint32_t end = UINT32_MAX;
};

// A per-character mapping, char32_t(char32_t): a non-owning reference to any callable, which
// must outlive the call it is given to.
class CharMapping {
public:
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, CharMapping> &&
             std::is_invocable_r_v<char32_t, const F&, char32_t>) CharMapping(const F& f)
    noexcept  // NOLINT: implicit by design
        : obj_(&f), call_([](const void* o, char32_t c) -> char32_t { return (*static_cast<const F*>(o))(c); }) {}
    char32_t operator()(char32_t c) const { return call_(obj_, c); }

private:
    const void* obj_;
    char32_t (*call_)(const void*, char32_t);
};
// The mapping that leaves every character as it is.
inline constexpr auto same_char = [](char32_t c) { return c; };

// A text of any directions: one left-to-right run when it holds no R or AL character, else cut
// by direction runs, each shaped as `shape_run` does with the text around it as the shaper's
// context. Glyphs in logical order.
std::vector<ShapedGlyph> shape(const FontFace& face, std::string_view text, std::span<const Feature> features,
                               CharMapping mapping, std::string_view language = {});
// A text of one direction, cut by script runs; right-to-left glyphs regrouped into logical
// (ascending cluster) order, the glyphs of one cluster in the shaper's order.
std::vector<ShapedGlyph> shape_run(const FontFace& face, std::string_view text, std::span<const Feature> features,
                                   CharMapping mapping, bool rtl, std::string_view language = {});
// As `shape_run`, but right-to-left glyphs stay in the shaper's (visual) order.
std::vector<ShapedGlyph> shape_dir(const FontFace& face, std::string_view text, std::span<const Feature> features,
                                   CharMapping mapping, bool rtl, std::string_view language = {});

// The script the shaper gives a run of text when none is set: that of its first character
// whose script is not Common, Inherited or Unknown, as a four-letter ISO 15924 tag ('Cyrl' as
// HB_TAG); 0 when the run has none. With the three below, the shaping in pieces that paragraph
// layout's cache of shaped words rests on (its measured gain under `shapes_in_pieces`).
uint32_t run_script(std::string_view text);
// Shapes the whole text as one run in the given direction and script (0: found from the text),
// with no script cuts, in logical order: how the words of one script run shape alike on their
// own.
std::vector<ShapedGlyph> shape_in_script(const FontFace& face, std::string_view text, std::span<const Feature> features,
                                         CharMapping mapping, bool rtl, uint32_t script,
                                         std::string_view language = {});

// A piece of a longer text shaped on its own, and whether the shaper looked past either end of it.
struct ShapedPiece {
    std::vector<ShapedGlyph> glyphs;  // clusters count from the piece's start
    bool open_before = false;
    bool open_after = false;
};
// Shapes `text` as `shape_in_script` does with a space standing for the text around it: before it
// when `before`, after it when `after` (a side without one is an end of the whole text). A side
// is open when the face's lookups looked at that space or beyond (the shaper marks the boundary
// unsafe to concatenate). Pieces closed at every boundary between them shape together as they
// do apart, when `shapes_in_pieces` holds for the face; otherwise both sides are always open.
ShapedPiece shape_piece(const FontFace& face, std::string_view text, std::span<const Feature> features,
                        CharMapping mapping, bool rtl, uint32_t script, std::string_view language, bool before,
                        bool after);
// Whether shaping this face in pieces can pay: it has no AAT tables (their shaping does not
// report looks across a boundary), with `kerning` no legacy kerning table in use (it leaves every
// boundary open), and of the pieces `shape_piece` shaped so far in it, most were closed.
// Pieces are what paragraph layout's cache of shaped words keeps: laying out every paragraph of
// bug65649.docx again takes 8.6 ms with them and 13.1 ms shaping each text whole (bench_layout,
// LayOutEveryParagraph); with the cache emptied first, 14.0 ms against 13.1.
bool shapes_in_pieces(const FontFace& face, bool kerning);

}  // namespace quirewell::fonts
