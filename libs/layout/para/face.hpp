#pragma once
// The font services paragraph layout calls: resolving a document font name to a face, line
// metrics, coverage, fallback faces and shaping into glyphs in font units. They answer from the
// process-wide font database and its shaper.
//
// The tests can switch the process to one built-in measuring face with fixed
// metrics instead (1000 units per em, ascent 750, descent 250; advances of 250 for a space,
// 1000 for wide East Asian characters, 0 for marks and format characters, 500 otherwise; glyph
// id = code point), whose geometry is exact enough to be written down in expected files.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/function_ref.hpp"
#include "fonts/shaped_glyph.hpp"
#include "layout/para/face_ref.hpp"

namespace quirewell::layout::fontsvc {

using para::FaceRef;

struct Resolved {
    FaceRef face;
    bool synth_bold = false;
    bool synth_italic = false;
    bool substitute = false;  // not the named family
};

// The face for a document font name; always yields a face.
Resolved resolve(std::string_view name, bool bold, bool italic);
// The name without a legacy charset suffix (" cyr", " (arabic)" …).
std::string charset_base_family(std::string_view name);
// Ascent and descent in font units, both positive.
std::pair<double, double> line_metrics(const FaceRef& face);
bool covers(const FaceRef& face, char32_t c);
// Answers are remembered until the database's fonts change.
bool has_family(std::string_view name);
// Whether font selection has a stand-in of the name's design class (a serif for Times New Roman).
bool has_class_stand_in(std::string_view name);
std::optional<FaceRef> fallback_styled(char32_t c, std::uint32_t lacking, bool bold, bool italic);
// One face for a run of East Asian characters the run's face lacks; with `gothic`, a face of a
// Gothic (sans) design when one has them all.
std::optional<FaceRef> fallback_for_east_asian(std::span<const char32_t> chars, std::uint32_t lacking, bool bold,
                                               bool italic, bool gothic = false);

struct Feature {
    char tag[4];
    std::uint32_t value = 0;
};

using ShapedGlyph = fonts::ShapedGlyph;

// Shapes `text` with `face`: `map` is called once per character before its glyph is looked
// up and gives the character to look up; `rtl` fixes the direction (none: found from the
// text); `lang` is the run's language tag, so that localized forms are chosen. The glyphs
// come in logical cluster order.
std::vector<ShapedGlyph> shape(const FaceRef& face, std::string_view text, std::span<const Feature> features,
                               doc::FunctionRef<char32_t(char32_t)> map, std::optional<bool> rtl,
                               std::string_view lang);
// As `shape`; with a script, the text is shaped as one run of that script (0: found from the
// text) in the given direction (none: left to right).
std::vector<ShapedGlyph> shape_in(const FaceRef& face, std::string_view text, std::span<const Feature> features,
                                  doc::FunctionRef<char32_t(char32_t)> map, std::optional<bool> rtl,
                                  std::optional<std::uint32_t> script, std::string_view lang);

// Whether `shape_piece` can close pieces of text in this face with these kerning settings.
bool shapes_in_pieces(const FaceRef& face, bool kerning);

// A piece of a longer text of one script run shaped on its own, and whether the face looked past
// either end of it: then the piece may shape otherwise inside the longer text.
struct ShapedPiece {
    std::vector<ShapedGlyph> glyphs;  // clusters count from the piece's start
    bool open_before = false;
    bool open_after = false;
};
// Shapes `text` as `shape_in` does, with a space standing for the text on each side that has some
// (`before`, `after`; a side without is an end of the longer text). Pieces closed at every
// boundary between them give what shaping them together gives, when `shapes_in_pieces` holds.
ShapedPiece shape_piece(const FaceRef& face, std::string_view text, std::span<const Feature> features,
                        doc::FunctionRef<char32_t(char32_t)> map, bool rtl, std::uint32_t script, std::string_view lang,
                        bool before, bool after);

// A shaped text: its glyphs as `shape` gives them and the byte offsets where its grapheme
// clusters start.
struct ShapedText {
    std::vector<ShapedGlyph> glyphs;
    std::vector<std::size_t> starts;
};

struct WordCacheStats {
    std::size_t words = 0;
    std::size_t bytes = 0;
    std::size_t hits = 0;
    std::size_t misses = 0;
};
WordCacheStats word_cache_stats();
void clear_word_cache();

}  // namespace quirewell::layout::fontsvc
