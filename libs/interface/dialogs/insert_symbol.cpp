/*
 * Draws the Symbol dialog, where a character is chosen from a font's grid, the recent row, a typed
 * hex code or a table of special characters, and is inserted by running a command. The form is
 * seeded from the caret and the newest recent symbol; after that symbol_dialog runs once per frame
 * and changes it in place. Symbols tab frames begin with load(), which refills the sorted
 * character list when the shown font has changed, and the later lookups are binary searches in
 * that list. Clicks only update the form or prepare arguments; the command runs after the buttons
 * are drawn. A successful insertion goes to the front of ctx.ui.recentSymbols, from which the next
 * form starts.
 */
#include "interface/dialogs/insert_symbol.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <imgui.h>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/styles/resolve.hpp"
#include "engine/session.hpp"
#include "engine/settings/keymap.hpp"
#include "fonts/word.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/family_steps.hpp"
#include "interface/dialogs/insert_family.hpp"
#include "interface/host.hpp"
#include "interface/previews/font_previews_internal.hpp"
#include "interface/previews/preview_cache.hpp"
#include "interface/ui_state.hpp"
#include "interface/widgets/combo.hpp"
#include "interface/widgets/font_boxes.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs_insert {

// Steps the tests reach as well (declared again in them).
namespace detail {
// The grid scroll offset that shows `row` second from the top (the first row at the top).
float symbol_scroll_offset(std::size_t row);
// The Special Characters row's command and arguments.
std::pair<std::string, nlohmann::json> special_command(const SpecialCharacter& c);
// The key of a cell's glyph texture: "symbol:" font ":" lower-case hex ":" pixels per point.
std::string glyph_key(std::string_view font, char32_t c, float scale);
// The rows of the Symbol dialog's font box: the entry `normal` (the translated "(normal text)") as
// plain interface text, every family by the font-preview renderer in its own face.
widgets::RowPainter symbol_font_rows(Host* host, const std::string& normal);
}  // namespace detail
using detail::glyph_key;
using detail::special_command;
using detail::symbol_font_rows;
using detail::symbol_scroll_offset;

using namespace dialogs;

// Ranges are inclusive, ascending and do not overlap, so a character has at most one subset. There
// are gaps, for example 0x0700 to 0x08FF, and a character in one of them has no subset. The subset
// box lists the entries in this order.
const std::array<SymbolSubset, 47> SYMBOL_SUBSETS{{
    {"Basic Latin", 0x0020, 0x007F},
    {"Latin-1 Supplement", 0x0080, 0x00FF},
    {"Latin Extended-A", 0x0100, 0x017F},
    {"Latin Extended-B", 0x0180, 0x024F},
    {"IPA Extensions", 0x0250, 0x02AF},
    {"Spacing Modifier Letters", 0x02B0, 0x02FF},
    {"Combining Diacritical Marks", 0x0300, 0x036F},
    {"Greek and Coptic", 0x0370, 0x03FF},
    {"Cyrillic", 0x0400, 0x052F},
    {"Armenian", 0x0530, 0x058F},
    {"Hebrew", 0x0590, 0x05FF},
    {"Arabic", 0x0600, 0x06FF},
    {"Devanagari", 0x0900, 0x097F},
    {"Thai", 0x0E00, 0x0E7F},
    {"Georgian", 0x10A0, 0x10FF},
    {"Hangul Jamo", 0x1100, 0x11FF},
    {"Phonetic Extensions", 0x1D00, 0x1DBF},
    {"Latin Extended Additional", 0x1E00, 0x1EFF},
    {"Greek Extended", 0x1F00, 0x1FFF},
    {"General Punctuation", 0x2000, 0x206F},
    {"Superscripts and Subscripts", 0x2070, 0x209F},
    {"Currency Symbols", 0x20A0, 0x20CF},
    {"Letterlike Symbols", 0x2100, 0x214F},
    {"Number Forms", 0x2150, 0x218F},
    {"Arrows", 0x2190, 0x21FF},
    {"Mathematical Operators", 0x2200, 0x22FF},
    {"Miscellaneous Technical", 0x2300, 0x23FF},
    {"Enclosed Alphanumerics", 0x2460, 0x24FF},
    {"Box Drawing", 0x2500, 0x257F},
    {"Block Elements", 0x2580, 0x259F},
    {"Geometric Shapes", 0x25A0, 0x25FF},
    {"Miscellaneous Symbols", 0x2600, 0x26FF},
    {"Dingbats", 0x2700, 0x27BF},
    {"Supplemental Arrows", 0x27F0, 0x27FF},
    {"Braille Patterns", 0x2800, 0x28FF},
    {"Supplemental Mathematical Operators", 0x2A00, 0x2AFF},
    {"CJK Symbols and Punctuation", 0x3000, 0x303F},
    {"Hiragana", 0x3040, 0x309F},
    {"Katakana", 0x30A0, 0x30FF},
    {"CJK Unified Ideographs", 0x4E00, 0x9FFF},
    {"Hangul Syllables", 0xAC00, 0xD7AF},
    {"Private Use Area", 0xE000, 0xF8FF},
    {"Alphabetic Presentation Forms", 0xFB00, 0xFB4F},
    {"Halfwidth and Fullwidth Forms", 0xFF00, 0xFFEF},
    {"Specials", 0xFFF0, 0xFFFF},
    {"Mathematical Alphanumeric Symbols", 0x1D400, 0x1D7FF},
    {"Emoji and Pictographs", 0x1F300, 0x1FAFF},
}};

// An empty command means the row goes in through insert.symbol with its character; otherwise the
// named command runs and its shortcut is shown. SymbolForm::special is an index into this table,
// so reordering rows changes what a stored index selects.
const std::array<SpecialCharacter, 20> SPECIAL_CHARACTERS{{
    {"Em Dash", 0x2014, ""},
    {"En Dash", 0x2013, ""},
    {"Nonbreaking Hyphen", 0x2011, "text.nbHyphen"},
    {"Optional Hyphen", 0x00AD, "text.optionalHyphen"},
    {"Em Space", 0x2003, ""},
    {"En Space", 0x2002, ""},
    {"1/4 Em Space", 0x2005, ""},
    {"Nonbreaking Space", 0x00A0, "text.nbsp"},
    {"Copyright", 0x00A9, ""},
    {"Registered", 0x00AE, ""},
    {"Trademark", 0x2122, ""},
    {"Section Mark", 0x00A7, ""},
    {"Paragraph Mark", 0x00B6, ""},
    {"Ellipsis", 0x2026, ""},
    {"Single Opening Quote", 0x2018, ""},
    {"Single Closing Quote", 0x2019, ""},
    {"Double Opening Quote", 0x201C, ""},
    {"Double Closing Quote", 0x201D, ""},
    {"No-Width Optional Break", 0x200B, ""},
    {"No-Width Non Break", 0x2060, ""},
}};

namespace {

// A 28-point glyph box centred in a 30-point cell leaves one point on each side, where the cell's
// border is drawn.
constexpr float kCell = 30, kGlyphBox = 28;
// Used both to lay out the grid and to turn an index into a row in row_of, so the two stay in
// step.
constexpr std::size_t kPerRow = 16;
// The most recent symbols kept, and how many the recent row shows.
constexpr std::size_t kRecentSymbolsKept = 20, kRecentSymbolsShown = 16;

std::string utf8_of(char32_t c) { return base::utf8::encode(c); }

// Leaves out the C0 controls, DEL with the C1 controls, the surrogates, which are not characters
// by themselves, and anything past the end of Unicode. The space, 0x20, passes.
bool shown_in_grid(char32_t c) {
    return c > 0x1F && !(c >= 0x7F && c <= 0x9F) && !(c >= 0xD800 && c <= 0xDFFF) && c <= 0x10FFFF;
}

// The code as the code field shows it: upper-case hexadecimal, at least four digits.
std::string symbol_code(char32_t c) {
    // Code points above 0xFFFF simply take more digits: 0x41 gives "0041" and 0x1F600 gives
    // "1F600". Even a full 32-bit value needs only eight digits, so the buffer cannot be too
    // short.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(c));
    return buf;
}

// The first subset holding `c`, or none.
const SymbolSubset* subset_of(char32_t c) {
    // The returned pointer refers into SYMBOL_SUBSETS itself, which lets symbol_ui mark the
    // current entry by comparing addresses.
    for (const SymbolSubset& s : SYMBOL_SUBSETS)
        if (c >= s.first && c <= s.last) return &s;
    return nullptr;
}

}  // namespace

// Keeping one row above the target gives some context: row 5 scrolls to 4 * 30 = 120 points, while
// row 0 has nothing above it and stays at 0.
float detail::symbol_scroll_offset(std::size_t row) { return row == 0 ? 0.0f : static_cast<float>(row - 1) * kCell; }

// Only seeds the form; the characters are not read until the Symbols tab first calls load(). The
// selection made here is therefore provisional, and load_chars replaces it if the font does not
// hold it.
SymbolForm::SymbolForm(const dialogs::DialogContext& ctx, bool special_tab) {
    const engine::Session& s = ctx.session;
    const doc::Pos caret = s.selection.focus;
    // The font comes from the paragraph's style combined with the properties that typing at the
    // caret would have. When the caret's path leads to no paragraph, textFont keeps its initial
    // value.
    if (const auto* p = s.doc.para(caret.story, caret.path)) {
        const doc::props::CharProps typed = s.typing_props_at();
        std::optional<std::string_view> style;
        if (p->props->style) style = *p->props->style;
        textFont = s.doc.styles.resolve_char_in(style, nullptr, typed).font;
    }
    // The newest recent symbol restores both font and character. Its font may be empty, which
    // means the normal text font, and an empty character leaves nothing selected.
    if (!ctx.ui.recentSymbols.empty()) {
        const auto& first = ctx.ui.recentSymbols.front();
        font = first.font;
        if (!first.ch.empty()) selected = base::utf8::decode(first.ch, 0).cp;
    }
    if (selected) code = symbol_code(*selected);
    tab = special_tab ? 1 : 0;
}

namespace {

// The font the Symbols tab shows: the chosen one, else the text font at the caret.
const std::string& shown_font(const SymbolForm& f) { return f.font.empty() ? f.textFont : f.font; }

// The row of a character in the form's characters, when it is there.
std::optional<std::size_t> row_of(const SymbolForm& f, char32_t c) {
    // Relies on the characters being sorted, as load_chars leaves them. A character at index 35 is
    // in row 35 / 16 = 2; one the font lacks gives no row, so no scroll is requested.
    const auto it = std::lower_bound(f.chars.begin(), f.chars.end(), c);
    if (it == f.chars.end() || *it != c) return std::nullopt;
    return static_cast<std::size_t>(it - f.chars.begin()) / kPerRow;
}

// Selects `c` (which the characters hold), its code and, when asked, a scroll to its row.
void pick(SymbolForm& f, char32_t c, bool scroll) {
    // Keeps the selection and the code field in agreement. Without a scroll request the grid stays
    // where the user left it.
    f.selected = c;
    f.code = symbol_code(c);
    if (scroll) f.scrollToRow = row_of(f, c);
}

}  // namespace

// Takes code points in any order and with duplicates, and establishes what the lookups need: chars
// sorted, unique and free of undisplayable values. It also brings the selection, the code text and
// the pending scroll into line with the new list.
void SymbolForm::load_chars(const std::string& name, std::vector<char32_t> points) {
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    chars.clear();
    for (char32_t c : points)
        if (shown_in_grid(c)) chars.push_back(c);
    loadedFont = name;
    // A selection the new font also holds survives the change of font. Otherwise the first
    // character after the space is taken, so a blank cell is chosen only when the space is all
    // there is. With {0x20, 0x21, 0x41} and 0x3B1 selected before, the selection becomes 0x21 and
    // the code "0021"; an empty font leaves no selection.
    if (!(selected && std::binary_search(chars.begin(), chars.end(), *selected))) {
        const auto above = std::upper_bound(chars.begin(), chars.end(), char32_t(0x20));
        selected = above != chars.end() ? std::optional<char32_t>(*above)
                   : !chars.empty()     ? std::optional<char32_t>(chars.front())
                                        : std::nullopt;
    }
    code = selected ? symbol_code(*selected) : std::string();
    scrollToRow = selected ? row_of(*this, *selected) : std::nullopt;
}

// Cheap to call each frame, since it returns at once while the shown font is the loaded one.
void SymbolForm::load() {
    const std::string name = shown_font(*this);
    if (loadedFont == name) return;
    std::vector<char32_t> points;
    const auto resolved = quirewell::fonts::word::resolve(name, false, false);
    // A name that resolves to no face still goes on to load_chars with an empty list. That empties
    // the grid and records the name, so the lookup is not repeated on the next frame.
    if (resolved.face)
        for (const auto& [cp, glyph] : resolved.face->chars()) points.push_back(cp);
    load_chars(name, std::move(points));
}

// Selects the character whose hex code is typed, if the loaded font holds it, and reports whether
// it did. On failure the selection is unchanged. The code field is never rewritten here, so
// half-typed text is not altered under the user's cursor.
bool SymbolForm::select_code(std::string_view text) {
    std::string_view t = base::trim_white_space(text);
    while (t.starts_with("U+")) t.remove_prefix(2);
    while (t.starts_with("u+")) t.remove_prefix(2);
    // Upper-case prefixes are removed first, then lower-case ones, then a single plus sign, so
    // "U+00e9", "u+e9" and "+E9" all mean 0xE9. Text with nothing left after that is refused.
    if (t.starts_with('+')) t.remove_prefix(1);
    if (t.empty()) return false;
    uint64_t value = 0;
    for (char c : t) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        value = value * 16 + static_cast<uint64_t>(digit);
        // Checked after each digit so that a very long entry cannot wrap the 64-bit value round to
        // a valid code. Leading zeros do no harm, because the value and not the length is limited.
        if (value > 0xFFFFFFFFull) return false;
    }
    // Surrogates and values beyond Unicode are refused before the conversion to a character.
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    const auto c = static_cast<char32_t>(value);
    if (!std::binary_search(chars.begin(), chars.end(), c)) return false;
    selected = c;
    scrollToRow = row_of(*this, c);
    return true;
}

// The arguments for insert.symbol, or none without a selection. The font is left out when it is
// empty, which is how "(normal text)" is expressed.
std::optional<nlohmann::json> SymbolForm::params() const {
    if (!selected) return std::nullopt;
    nlohmann::json out{{"char", utf8_of(*selected)}};
    if (!font.empty()) out["font"] = font;
    return out;
}

// The form's state as JSON; the selected character is null when there is none.
nlohmann::json symbol_json(const SymbolForm& f) {
    return {{"tab", f.tab},
            {"font", f.font},
            {"selected", f.selected ? nlohmann::json(utf8_of(*f.selected)) : nlohmann::json()},
            {"code", f.code},
            {"special", f.special},
            {"textFont", f.textFont}};
}

// Puts the symbol first and removes an equal entry further down, so using it again moves it
// instead of listing it twice. The oldest entries drop off past 20. More are kept than the recent
// row shows.
void remember_symbol(UiState& ui, const std::string& ch, const std::string& font) {
    auto& list = ui.recentSymbols;
    const RecentSymbol entry{ch, font};
    // The entry is built before the list changes, so `ch` and `font` may even refer to strings
    // held in the list.
    std::erase(list, entry);
    list.insert(list.begin(), entry);
    if (list.size() > kRecentSymbolsKept) list.resize(kRecentSymbolsKept);
}

// Rows with a command of their own run it with no arguments. The others share insert.symbol and
// send no font, so an Em Dash gives {"char": "—"}.
std::pair<std::string, nlohmann::json> detail::special_command(const SpecialCharacter& c) {
    if (!c.command.empty()) return {std::string(c.command), nlohmann::json::object()};
    return {"insert.symbol", nlohmann::json{{"char", utf8_of(c.ch)}}};
}

// ---- cells and their glyph images ----

std::string detail::glyph_key(std::string_view font, char32_t c, float scale) {
    // With font "Serif", character 0x3B1 and scale 1.5 the key is "symbol:Serif:3b1:1.5". The
    // scale is part of it, so displays of different density do not share a texture.
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(c));
    char density[32];
    // The shortest decimal form that reads back as the same float.
    for (int digits = 1; digits <= 9; ++digits) {
        // For 1.5, one digit gives "2", which does not read back as 1.5, and two digits give
        // "1.5", which does. Nine significant digits are enough for any finite float, so the loop
        // ends with an exact form.
        std::snprintf(density, sizeof density, "%.*g", digits, static_cast<double>(scale));
        if (std::strtof(density, nullptr) == scale) break;
    }
    return "symbol:" + std::string(font) + ":" + hex + ":" + density;
}

// Renders the character through the document renderer, as a centred one-character paragraph in a
// 28-point square, and turns the result into a mask that can be tinted. The blank document means
// that styles of the open one have no effect.
std::optional<GlyphImage> glyph_image(std::string_view font, char32_t c, float scale) {
    doc::props::CharProps chars;
    chars.font = std::string(font);
    chars.size = 16;
    doc::para::Paragraph p = doc::para::Paragraph::with_text(utf8_of(c), chars);
    doc::props::ParaProps& props = p.props.mut();
    props.align = doc::props::Align::center;
    props.spaceBefore = 4.6f;
    props.spaceAfter = 0.0f;
    props.lineSpacing = doc::props::LineSpacing{doc::props::LineSpacing::Rule::multiple, 1.0f};
    std::vector<doc::Block> blocks;
    blocks.emplace_back(std::move(p));
    const doc::Document blank;
    auto image = previews::snippet_blocks(blank, std::move(blocks), false, kGlyphBox, kGlyphBox, scale, 0);
    // The size is checked before any pixel is read: the background is taken from the first pixel,
    // and the buffer has to hold four bytes for each one. The product is computed as size_t to
    // avoid overflowing a narrower type.
    if (!image || image->rgba.empty() || image->rgba.size() < std::size_t(image->width) * image->height * 4)
        return std::nullopt;
    // A mask: each pixel's distance in lightness from the top-left one, the background.
    GlyphImage out{std::move(image->rgba), image->width, image->height};
    auto level = [&](std::size_t i) { return (int(out.rgba[i]) + out.rgba[i + 1] + out.rgba[i + 2]) / 3; };
    // Must be read before the loop, which overwrites the first pixel along with the others.
    const int background = level(0);
    for (std::size_t i = 0; i + 3 < out.rgba.size(); i += 4)
        std::fill_n(out.rgba.begin() + i, 4, static_cast<uint8_t>(std::abs(level(i) - background)));
    return out;
}

namespace {

// The cell's texture from the window's preview store, made there from the glyph's image: at most
// nine new ones a frame, and the store emptied once it holds more than 400. None while the frame's
// budget is spent, or for a glyph that cannot be drawn, which a later frame tries again.
std::optional<previews::Texture> glyph_texture(dialogs::DialogContext& ctx, const std::string& font, char32_t c,
                                               float scale) {
    // Without a host no texture is made, and cells show only their background and border.
    if (!ctx.host) return std::nullopt;
    // The glyph is rendered inside the callback, so a texture already stored under the key costs
    // no rendering.
    return ctx.widgets.previews.get_or(*ImGui::GetCurrentContext(), glyph_key(font, c, scale),
                                       [&]() -> std::optional<previews::Image> {
                                           auto image = glyph_image(font, c, scale);
                                           if (!image) return std::nullopt;
                                           return previews::Image{image->width, image->height, std::move(image->rgba)};
                                       });
}

// Pixels per point of the display. Zero, negative or non-finite values become 1, since symbol_cell
// divides by the result.
float display_scale() {
    const float s = ImGui::GetIO().DisplayFramebufferScale.x;
    return std::isfinite(s) && s > 0 ? s : 1.0f;
}

// What the pointer did to a cell in this frame.
struct CellResponse {
    bool clicked = false, double_clicked = false, hovered = false;
};

// One cell, 30 points square, under the id the caller pushed.
CellResponse symbol_cell(dialogs::DialogContext& ctx, const theme::Tokens& t, const std::string& font, char32_t c,
                         bool selected) {
    const ImVec2 min = ImGui::GetCursorScreenPos();
    CellResponse hit;
    hit.clicked = ImGui::InvisibleButton("##cell", ImVec2(kCell, kCell));
    hit.hovered = ImGui::IsItemHovered();
    const bool hovered = hit.hovered;
    hit.double_clicked = hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
    // A double-click is seen when the button goes down, whereas the invisible button reports a
    // click on release. Setting both makes the caller select this cell in the same frame in which
    // it inserts.
    if (hit.double_clicked) hit.clicked = true;
    const ImVec2 max(min.x + kCell, min.y + kCell);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(min, max, (selected ? t.accent : hovered ? t.hover : t.field).packed());
    // The half-point inset keeps the one-point line wholly inside the cell, so neighbouring cells
    // do not paint over it.
    dl->AddRect(ImVec2(min.x + 0.5f, min.y + 0.5f), ImVec2(max.x - 0.5f, max.y - 0.5f), t.border.packed(), 0, 0, 1);
    const float scale = display_scale();
    if (const auto tex = glyph_texture(ctx, font, c, scale)) {
        // Converts the texture's pixels back to points: 56 pixels at scale 2 are 28 points, drawn
        // (30 - 28) / 2 = 1 point in from the cell's edge. The mask is tinted here, so selected
        // and normal cells share one texture.
        const float side = float(tex->width) / scale;
        const ImVec2 a(min.x + (kCell - side) / 2, min.y + (kCell - side) / 2);
        dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(tex->id)), a, ImVec2(a.x + side, a.y + side),
                     ImVec2(0, 0), ImVec2(1, 1), (selected ? t.on_accent : t.text).packed());
    }
    return hit;
}

// ---- the Symbols tab ----

}  // namespace

widgets::RowPainter detail::symbol_font_rows(Host* host, const std::string& normal) {
    const widgets::RowPainter families = previews::Previews::font_preview_fn(host);
    // Both captures are copies, so the painter stays valid after this function returns.
    return [families, normal](float x, float y, float w, float h, const std::string& name) {
        if (name != normal) return families(x, y, w, h, name);
        ImGui::SetCursorScreenPos(ImVec2(x, y));
        return font_previews::text_entry(name);
    };
}

namespace {

// The arguments of an insertion asked for by a double-click, held until symbol_dialog has drawn
// its buttons.
struct Insertion {
    nlohmann::json args;
};

// Draws the Symbols tab.
void symbol_ui(dialogs::DialogContext& ctx, SymbolForm& f, std::optional<Insertion>& now) {
    const theme::Tokens& tokens = theme::Tokens::get();
    // Comes first so that the subset box, the grid and the code row all work on the characters of
    // the font being shown.
    f.load();
    // Font and subset.
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(i18n::t("Font:").c_str());
    ImGui::SameLine();
    const std::string normal = i18n::t("(normal text)");
    std::vector<std::string> names{normal};
    for (const std::string& n : widgets::font_boxes::font_names(ctx)) names.push_back(n);
    const widgets::RowPainter painter = symbol_font_rows(ctx.host, normal);
    ImGui::BeginGroup();
    const auto chosen =
        widgets::combo_impl("symbol_font", f.font.empty() ? normal : f.font, 190, names, &painter, false);
    ImGui::EndGroup();
    if (chosen) {
        // The normal entry is stored as an empty font, not as its translated text, so the form
        // does not depend on the interface language. Loading again at once keeps the rest of this
        // frame on the new font.
        f.font = *chosen == normal ? std::string() : std::string(base::trim_white_space(*chosen));
        f.load();
    }
    mark_item("symbol.font");
    ImGui::SameLine(0, 8);
    ImGui::TextUnformatted(i18n::t("Subset:").c_str());
    ImGui::SameLine();
    const SymbolSubset* current = f.selected ? subset_of(*f.selected) : nullptr;
    ImGui::SetNextItemWidth(170);
    if (widgets::combo_begin("##symbol_subset", current ? std::string(current->name).c_str() : "")) {
        for (const SymbolSubset& s : SYMBOL_SUBSETS) {
            // Finds the font's first character at or after the subset's start and skips the subset
            // if that lies past its end. With only 0x41 and 0x3B1 in the font, Basic Latin and
            // Greek and Coptic are offered; choosing the latter selects 0x3B1 and scrolls to it.
            const auto first = std::lower_bound(f.chars.begin(), f.chars.end(), s.first);
            if (first == f.chars.end() || *first > s.last) continue;
            if (widgets::selectable(std::string(s.name).c_str(), &s == current)) pick(f, *first, true);
        }
        widgets::combo_end();
    }
    mark_item("symbol.subset");
    widgets::space(4);

    // The grid, only the rows in view drawn.
    const std::size_t rows = (f.chars.size() + kPerRow - 1) / kPerRow;
    const float height = std::min(240.0f, std::max<float>(1, rows) * kCell);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::BeginChild("symbol_grid", ImVec2(kCell * kPerRow + ImGui::GetStyle().ScrollbarSize, height), false);
    // Has to run inside the child window, whose scroll it sets. The request is cleared as it is
    // used; otherwise the grid would jump back each frame and could not be scrolled by hand.
    // Requests made further down take effect in the next frame.
    if (f.scrollToRow) ImGui::SetScrollY(symbol_scroll_offset(*std::exchange(f.scrollToRow, std::nullopt)));
    // The clipper counts on rows exactly 30 points apart, so spacing between items has to be zero.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    std::optional<char32_t> picked;
    bool insert_now = false;
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(rows), kCell);
    while (clipper.Step())
        for (int r = clipper.DisplayStart; r < clipper.DisplayEnd; ++r) {
            const std::size_t from = std::size_t(r) * kPerRow;
            for (std::size_t i = from; i < std::min(from + kPerRow, f.chars.size()); ++i) {
                if (i > from) ImGui::SameLine();
                const char32_t c = f.chars[i];
                // The cells all use the same button label, so the index is what makes their ids
                // distinct.
                ImGui::PushID(static_cast<int>(i));
                const CellResponse hit = symbol_cell(ctx, tokens, shown_font(f), c, f.selected == c);
                ImGui::PopID();
                mark_item("symbol.cell." + symbol_code(c));
                if (hit.clicked) picked = c;
                if (hit.double_clicked) insert_now = true;
            }
        }
    ImGui::PopStyleVar();
    ImGui::EndChild();
    ImGui::PopStyleVar();
    mark_item("symbol.grid");
    if (f.chars.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, tokens.text_muted.packed());
        ImGui::TextUnformatted(i18n::t("This font has no characters to show.").c_str());
        ImGui::PopStyleColor();
    }
    // Applied after the loop, so one frame draws all its cells against the same selection. The
    // clicked cell is already in view, hence no scroll.
    if (picked) pick(f, *picked, false);

    // The recently used symbols.
    widgets::space(6);
    ImGui::TextUnformatted(i18n::t("Recently used symbols:").c_str());
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    const auto recent = ctx.ui.recentSymbols;  // a click may change the list
    bool any = false;
    std::optional<RecentSymbol> recent_pick;
    bool recent_now = false;
    for (std::size_t i = 0; i < std::min(recent.size(), kRecentSymbolsShown); ++i) {
        if (recent[i].ch.empty()) continue;
        if (any) ImGui::SameLine();
        any = true;
        const char32_t c = base::utf8::decode(recent[i].ch, 0).cp;
        ImGui::PushID(("recent" + std::to_string(i)).c_str());
        const CellResponse hit =
            symbol_cell(ctx, tokens, recent[i].font.empty() ? f.textFont : recent[i].font, c, false);
        ImGui::PopID();
        mark_item("symbol.recent." + std::to_string(i));
        if (hit.clicked) recent_pick = recent[i];
        if (hit.double_clicked) recent_now = true;
    }
    // Holds the row's height when there is nothing to show, so the code row below does not move.
    if (!any) ImGui::Dummy(ImVec2(kCell, kCell));
    ImGui::PopStyleVar();
    if (recent_pick) {
        f.font = recent_pick->font;
        const char32_t c = base::utf8::decode(recent_pick->ch, 0).cp;
        // Set before load(), because load_chars keeps a selection that the new font holds. If the
        // font is already loaded, load() returns at once, so the code and scroll row are refreshed
        // here in either case.
        f.selected = c;
        f.load();
        f.code = f.selected ? symbol_code(*f.selected) : std::string();
        f.scrollToRow = row_of(f, c);
        insert_now = insert_now || recent_now;
    }

    // The code row.
    widgets::space(6);
    const float top = ImGui::GetCursorPosY();
    fonts::push(fonts::Family::semibold, 12);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(f.selected ? ("U+" + symbol_code(*f.selected)).c_str() : "");
    fonts::pop();
    // Returns to the height of the "U+" label, so the code field and its texts share its line.
    ImGui::SetCursorPosY(top);
    {
        // Items are placed from the right edge inwards, so the code lists them in reverse of how
        // they read: the closing text, the field, then its label.
        RightToLeft row;
        const std::string from = i18n::t("from Unicode (hex)");
        row.place(ImGui::CalcTextSize(from.c_str()).x);
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(from.c_str());
        row.place(70);
        ImGui::SetNextItemWidth(70);
        if (widgets::line_field("##symbol_code", f.code)) f.select_code(std::string(f.code));
        mark_item("symbol.code");
        const std::string label = i18n::t("Character code:");
        row.place(ImGui::CalcTextSize(label.c_str()).x);
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(label.c_str());
    }
    // Comes last, once clicks and the code field have settled the selection.
    if (insert_now)
        if (auto args = f.params()) now = Insertion{std::move(*args)};
}

// Draws the Special Characters tab as a table of glyph, name and shortcut. A click sets f.special;
// a double-click also asks for insertion through `insert_now`.
void special_ui(dialogs::DialogContext& ctx, SymbolForm& f, bool& insert_now) {
    const theme::Tokens& t = theme::Tokens::get();
    ImGui::BeginChild("special_chars", ImVec2(0, 300), false);
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(7, 2));
    if (ImGui::BeginTable("special_grid", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
        ImGui::TableNextRow();
        fonts::push(fonts::Family::semibold, 12);
        ImGui::TableSetColumnIndex(0);
        ImGui::TextUnformatted(i18n::t("Character").c_str());
        ImGui::TableSetColumnIndex(2);
        ImGui::TextUnformatted(i18n::t("Shortcut key:").c_str());
        fonts::pop();
        for (std::size_t i = 0; i < SPECIAL_CHARACTERS.size(); ++i) {
            const SpecialCharacter& s = SPECIAL_CHARACTERS[i];
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            // Spaces, the optional hyphen and the zero-width characters have nothing visible to
            // draw, so their glyph column stays empty.
            const bool blank = base::is_white_space(s.ch) || s.ch == 0xAD || s.ch == 0x200B || s.ch == 0x2060;
            if (!blank) {
                // A character the interface's atlas lacks is in it from the next frame on.
                const std::string text = utf8_of(s.ch);
                if (fonts::want(text) && ctx.host) ctx.host->request_repaint();
                fonts::push(fonts::Family::proportional, 15);
                ImGui::PushStyleColor(ImGuiCol_Text, t.text.packed());
                ImGui::TextUnformatted(text.c_str());
                ImGui::PopStyleColor();
                fonts::pop();
            }
            ImGui::TableSetColumnIndex(1);
            ImGui::PushID(static_cast<int>(i));
            if (widgets::selectable(i18n::t(s.name).c_str(), f.special == i)) f.special = i;
            if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
                // Set here as well, so the row under the pointer is the one inserted even if the
                // selectable has not reported a click in this frame.
                f.special = i;
                insert_now = true;
            }
            mark_item("special." + std::to_string(i));
            ImGui::PopID();
            ImGui::TableSetColumnIndex(2);
            if (!s.command.empty()) ImGui::TextUnformatted(widgets::shortcut_text(ctx, s.command).c_str());
        }
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
    ImGui::EndChild();
    mark_item("special.list");
}

}  // namespace

// Draws one frame of the dialog and returns true only for Close, so it stays open after an
// insertion and several symbols can follow one another.
bool symbol_dialog(dialogs::DialogContext& ctx, SymbolForm& f) {
    // The tab strip.
    const std::array<std::string, 2> tabs{i18n::t("Symbols"), i18n::t("Special Characters")};
    for (uint8_t i = 0; i < 2; ++i) {
        if (i > 0) ImGui::SameLine();
        // A tab value of 1 means Special Characters; any other value counts as Symbols, as it does
        // in the branch below.
        const bool current = (f.tab == 1) == (i == 1);
        const ImVec2 size(ImGui::CalcTextSize(tabs[i].c_str()).x + 16, ImGui::GetFrameHeight());
        if (widgets::selectable((tabs[i] + "##tab" + std::to_string(i)).c_str(), current, 0, size)) f.tab = i;
        if (current || ImGui::IsItemHovered())
            ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                                theme::Tokens::get().border_strong.packed(), 3);
        mark_item(i == 0 ? "symbol.tab.symbols" : "symbol.tab.special");
    }
    ImGui::Separator();

    std::optional<Insertion> prepared;
    if (f.tab == 1) {
        bool now = false;
        special_ui(ctx, f, now);
        const auto [insert, close] = dialogs_insert::buttons(ctx, "Insert", "Close", true);
        // Close is tested first, so it wins over an insertion asked for in the same frame.
        if (close) return true;
        if ((insert || now) && f.special < SPECIAL_CHARACTERS.size()) {
            const SpecialCharacter& s = SPECIAL_CHARACTERS[f.special];
            const auto [id, args] = special_command(s);
            // Remembered only if the command succeeds, and with an empty font, so the character
            // later appears in the recent row in the text font.
            if (ctx.run(id, args)) remember_symbol(ctx.ui, utf8_of(s.ch), "");
        }
        return false;
    }
    symbol_ui(ctx, f, prepared);
    // Insert is enabled only while a character is selected, which is not the case for a font with
    // no characters to show.
    const auto [insert, close] = dialogs_insert::buttons(ctx, "Insert", "Close", f.selected.has_value());
    if (close) return true;
    // Enter confirms also when it commits a name typed into the font box: the character selected
    // in that font goes in.
    if (insert)
        if (auto args = f.params()) prepared = Insertion{std::move(*args)};
    // A double-click and the Insert button both end here, so one frame runs at most one insertion.
    // The remembered font is empty when the arguments name none, matching how the form stores the
    // normal text font.
    if (prepared && ctx.run("insert.symbol", prepared->args))
        remember_symbol(ctx.ui, prepared->args["char"].get<std::string>(),
                        prepared->args.contains("font") ? prepared->args["font"].get<std::string>() : std::string());
    return false;
}

}  // namespace quirewell::interface::dialogs_insert
