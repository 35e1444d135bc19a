#pragma once
// The Symbol dialog of the Insert family: the Symbols tab (every character of a font in a grid,
// a subset box that jumps through it, the recently used symbols and a hexadecimal code field)
// and the Special Characters tab (dashes, spaces, quotes and marks by name). Inserting keeps the
// dialog open; every inserted symbol goes to the front of the recent-symbol list.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "interface/dialogs/context.hpp"
#include "interface/forward.hpp"

namespace quirewell::engine {
class Session;
}
#include "interface/widgets/combo.hpp"

namespace quirewell::interface::dialogs_insert {

struct SymbolSubset {
    std::string_view name;
    char32_t first, last;  // inclusive
};
// The Subset box's ranges, in its order. Several are wider or narrower than the Unicode block
// of the same name ("Basic Latin" starts at the space, "Cyrillic" takes in its supplement).
extern const std::array<SymbolSubset, 47> SYMBOL_SUBSETS;

struct SpecialCharacter {
    std::string_view name;  // English, shown translated
    char32_t ch;
    std::string_view command;  // the typing command that inserts it, or empty for insert.symbol
};
extern const std::array<SpecialCharacter, 20> SPECIAL_CHARACTERS;

struct SymbolForm {
    uint8_t tab = 0;   // 1: Special Characters, anything else: Symbols
    std::string font;  // empty: the text font at the caret
    std::optional<char32_t> selected;
    std::string code;
    std::size_t special = 0;
    std::string textFont = "Aptos";
    // Not written for scripts.
    std::vector<char32_t> chars;  // what the shown font can display, ascending
    std::optional<std::string> loadedFont;
    std::optional<std::size_t> scrollToRow;

    SymbolForm() = default;
    // A new form: the first recent symbol preselected, the text font at the caret.
    SymbolForm(const dialogs::DialogContext& ctx, bool special_tab);
    // Brings `chars` up to date with the shown font; nothing when they already belong to it.
    void load();
    // Selects the character a typed hexadecimal code names, when the font has it.
    bool select_code(std::string_view text);
    // The arguments of insert.symbol; none without a selection.
    std::optional<nlohmann::json> params() const;

private:
    // The step of `load` that keeps the characters of a face's code points (sorted or not).
    void load_chars(const std::string& name, std::vector<char32_t> points);
    friend struct SymbolFormSteps;  // the tests' way to that step, with code points of their own
};

// Puts a symbol at the front of the recent-symbol list (each pair once, at most 20 kept). It takes
// the interface settings that hold the list: its callers (this dialog, the ribbon's symbol menu)
// are handed that part of the interface, not the whole of it.
void remember_symbol(UiState& ui, const std::string& ch, const std::string& font);

// A 28 × 28 point grey coverage mask of the character in the font at `scale` pixels per point
// (every byte of a pixel the same), or none when nothing can be drawn: the character as a
// centred paragraph of a new document, laid out and drawn as the document's pages would show
// it, its difference from the background kept.
struct GlyphImage {
    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;
};
std::optional<GlyphImage> glyph_image(std::string_view font, char32_t c, float scale);

}  // namespace quirewell::interface::dialogs_insert
