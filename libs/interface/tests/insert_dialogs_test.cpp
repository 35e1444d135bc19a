// The Field and Symbol dialogs without a window: what they open with, the instructions the Field
// options build and the arguments OK sends, the Symbol form's code lookup, recent list, grid rows
// and glyph images, and the subset table against Unicode's own block list.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include "dialog_frames.hpp"
#include "doc/model/document.hpp"
#include "engine/session.hpp"
#include "gallery_frames.hpp"
#include "interface/app.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/control_properties.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/dialogs/families.hpp"
#include "interface/dialogs/family_steps.hpp"
#include "interface/dialogs/insert_chart.hpp"
#include "interface/dialogs/insert_columns.hpp"
#include "interface/dialogs/insert_family.hpp"
#include "interface/dialogs/insert_field.hpp"
#include "interface/dialogs/insert_symbol.hpp"
#include "interface/previews/font_previews_internal.hpp"
#include "interface/previews/preview_cache.hpp"
#include "interface/widgets/colors.hpp"
#include "texture_host.hpp"
#include "toolkit_context.hpp"
#include "user_unit.hpp"

namespace quirewell::interface::dialogs_chart::detail {
// The identifier is the text that commands take as a chart's `type`: `scatter` goes out as
// {"type": "scatter"} in `chart.type`. kChartKindIds further down pins the spelling of all nine,
// so a changed identifier fails there.
std::string_view chart_kind_id(doc::chart::ChartType type);
// The command and arguments that apply `type`.
std::pair<std::string_view, nlohmann::json> chart_type_command(const ChartTypeForm& f, doc::chart::ChartType type);
// The three preview colours: the document's theme accents 1 to 3, each with its own fallback.
std::array<uint32_t, 3> chart_preview_palette(const dialogs::DialogContext& ctx);
// A value as its cell shows it: the shortest decimal text that reads back the same, no exponent.
std::string chart_value_text(double v);
// One data row of the editor, left to right: row `r`'s category box (when the form has that
// category), its "×" button (enabled when `remove_allowed`; a click sets `remove_request` to r)
// and its value boxes (when the form has that row of cells), each box 96 × 20 followed by 22
// points of room under its series' "×" button.
void chart_data_row(ChartDataForm& f, std::size_t r, bool remove_allowed, std::optional<std::size_t>& remove_request);
// The editor's row and series buttons: a series or a row goes (never the last one, nor past the
// end), or a new one comes named "Series n" or "Category n" with empty values (at most
// 255 series and 4,000 rows).
void remove_series(ChartDataForm& f, std::size_t index);
void remove_row(ChartDataForm& f, std::size_t index);
// The number in a new name is the new count, not the highest number already used: three rows left
// after a removal get "Category 4". The row's cells start as empty text, one for each series.
void add_row(ChartDataForm& f);
// Besides the name, the existing rows gain one empty cell at their end, so that the cells keep one
// column per series. With three series and a row of 7, 8, 9 the new name is "Series 4" and the row
// becomes 7, 8, 9 and an empty text.
void add_series(ChartDataForm& f);
}  // namespace quirewell::interface::dialogs_chart::detail
namespace quirewell::interface::dialogs_chart {
using detail::chart_data_row;
using detail::chart_kind_id;
using detail::chart_preview_palette;
using detail::chart_type_command;
using detail::chart_value_text;
}  // namespace quirewell::interface::dialogs_chart

// Steps of the dialog that its own interface cannot show on their own.
namespace quirewell::interface::dialogs_insert::detail {
// The grid scroll offset that shows `row` second from the top (the first row at the top).
float symbol_scroll_offset(std::size_t row);
// The Special Characters row's command and arguments.
std::pair<std::string, nlohmann::json> special_command(const SpecialCharacter& c);
// The key of a cell's glyph texture: "symbol:" font ":" lower-case hex ":" pixels per point.
std::string glyph_key(std::string_view font, char32_t c, float scale);
// The rows of the Symbol dialog's font box: the entry `normal` (the translated "(normal text)") as
// plain interface text, every family by the font-preview renderer in its own face.
widgets::RowPainter symbol_font_rows(Host* host, const std::string& normal);
}  // namespace quirewell::interface::dialogs_insert::detail
namespace quirewell::interface::dialogs_insert {
using detail::glyph_key;
using detail::special_command;
using detail::symbol_font_rows;
using detail::symbol_scroll_offset;
}  // namespace quirewell::interface::dialogs_insert

namespace quirewell::interface {
namespace {

using Json = nlohmann::json;
using dialogs_insert::FieldForm;

// A form as a new dialog makes it, over lists of the test's own.
FieldForm with_lists(std::vector<std::string> bookmarks, std::vector<std::string> merge_fields,
                     std::vector<std::string> style_names) {
    // The lists go in before the select, because selecting a name is what picks a target out of
    // them. DATE needs no target, so a test that wants one selects its own field name afterwards.
    FieldForm f;
    f.bookmarks = std::move(bookmarks);
    f.mergeFields = std::move(merge_fields);
    f.styleNames = std::move(style_names);
    f.select("DATE");
    return f;
}
using dialogs_insert::SymbolForm;

// The null third argument is the texture host, which StoreWindow further down fills in with a real
// one. The app is returned as a temporary and so built directly in the caller's variable, without
// a move.
ZuvaApp make_app(const char* text = "words") {
    return ZuvaApp{std::make_unique<engine::Session>(doc::Document::from_text(text)), Services{}, nullptr};
}

// Names are compared exactly: another case or a plural opens nothing. The two accepted symbol
// names make the same form and differ in the tab it starts on, 0 for symbols and 1 for special
// characters.
TEST(InsertFamily, KindNamesAreExactAndSymbolAndSpecialCharactersShareTheDialog) {
    ZuvaApp app = make_app();
    for (const char* name : {"Symbol", "SYMBOL", "symbols", "Field"})
        EXPECT_FALSE(dialogs::Dialog::open(name, app)) << name;
    auto symbol = dialogs::Dialog::open("symbol", app);
    auto special = dialogs::Dialog::open("specialCharacters", app);
    ASSERT_TRUE(symbol && special);
    EXPECT_EQ(symbol->title(), "Symbol");
    EXPECT_EQ(special->title(), "Symbol");
    // The whole object is compared, so a member added to the form's JSON has to be added here too.
    // Nothing is selected and the font is empty because the recent list of a new app has no entry
    // to start from.
    EXPECT_EQ(symbol->to_json(), (Json{{"dialog", "insert"},
                                       {"form", "symbol"},
                                       {"tab", 0},
                                       {"font", ""},
                                       {"selected", nullptr},
                                       {"code", ""},
                                       {"special", 0},
                                       {"textFont", "Aptos"}}));
    EXPECT_EQ(special->to_json()["tab"], 1);
    auto field = dialogs::Dialog::open("field", app);
    ASSERT_TRUE(field);
    // `code` already holds the instruction built from the options although `codes` is false, so
    // switching to the code view starts from what the options say.
    EXPECT_EQ(field->to_json(), (Json{{"dialog", "insert"},
                                      {"form", "field"},
                                      {"category", "(All)"},
                                      {"name", "DATE"},
                                      {"dateFormat", "M/d/yyyy"},
                                      {"numberFormat", ""},
                                      {"target", ""},
                                      {"styleSwitches", ""},
                                      {"preserve", true},
                                      {"codes", false},
                                      {"code", "DATE \\@ \"M/d/yyyy\" \\* MERGEFORMAT"}}));
}

// ---- Field ----

struct InstructionCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table may capture nothing. Null leaves the
    // form as selecting the name made it.
    void (*set)(FieldForm&);
    const char* instruction;
};

// Each case selects a field name, changes some options and compares the finished instruction. The
// parts come in a fixed order: name, target, the type's own switches, number format, and last the
// MERGEFORMAT switch when `preserve` is on.
TEST(FieldForm, OptionsBuildTheInstruction) {
    // Targets are cleaned to suit their type. Bookmark and sequence names are trimmed and a run of
    // spaces becomes one underscore, so " my  mark " gives my_mark. Merge field and style names
    // lose quotes and backslashes instead, and a merge field name is quoted when it holds a space.
    // Style switches come out in the form's order, so "wn" gives \n \w, and are left out when the
    // target is blank. TOC takes no MERGEFORMAT whatever `preserve` says, and AUTHOR ignores a
    // number format and a target.
    const InstructionCase cases[] = {
        {"DATE", nullptr, "DATE \\@ \"M/d/yyyy\" \\* MERGEFORMAT"},
        {"TIME", nullptr, "TIME \\@ \"h:mm am/pm\" \\* MERGEFORMAT"},
        {"DATE", [](FieldForm& f) { f.dateFormat = "   "; }, "DATE \\* MERGEFORMAT"},
        {"DATE", [](FieldForm& f) { f.dateFormat = " d \"of\" MMMM "; }, "DATE \\@ \"d of MMMM\" \\* MERGEFORMAT"},
        {"REF", nullptr, "REF \\* MERGEFORMAT"},
        {"PAGEREF", [](FieldForm& f) { f.target = " my  mark "; }, "PAGEREF my_mark \\h \\* MERGEFORMAT"},
        {"SEQ", [](FieldForm& f) { f.target = ""; }, "SEQ Figure \\* MERGEFORMAT"},
        {"SEQ", [](FieldForm& f) { f.target = "My Table"; }, "SEQ My_Table \\* MERGEFORMAT"},
        {"SEQ", [](FieldForm& f) { f.target = "Table", f.numberFormat = "Arabic"; },
         "SEQ Table \\* Arabic \\* MERGEFORMAT"},
        {"PAGE", [](FieldForm& f) { f.numberFormat = "roman", f.preserve = false; }, "PAGE \\* roman"},
        {"MERGEFIELD", [](FieldForm& f) { f.target = "First \"Name\""; }, "MERGEFIELD \"First Name\" \\* MERGEFORMAT"},
        {"MERGEFIELD", [](FieldForm& f) { f.target = "City"; }, "MERGEFIELD City \\* MERGEFORMAT"},
        {"TOC", nullptr, "TOC \\o \"1-3\" \\h \\z \\u"},
        {"TOC", [](FieldForm& f) { f.preserve = false; }, "TOC \\o \"1-3\" \\h \\z \\u"},
        {"STYLEREF", [](FieldForm& f) { f.styleSwitches = "wn"; }, "STYLEREF \"Heading 1\" \\n \\w \\* MERGEFORMAT"},
        {"STYLEREF", [](FieldForm& f) { f.target = "A\\\"b", f.styleSwitches = "l"; },
         "STYLEREF \"Ab\" \\l \\* MERGEFORMAT"},
        {"STYLEREF", [](FieldForm& f) { f.target = " ", f.styleSwitches = "lnrwtp"; }, "STYLEREF \\* MERGEFORMAT"},
        {"AUTHOR", [](FieldForm& f) { f.numberFormat = "roman", f.target = "x"; }, "AUTHOR \\* MERGEFORMAT"},
    };
    for (const auto& c : cases) {
        // With empty lists the targets fall back to built-in ones, which is why the STYLEREF case
        // without a target of its own expects "Heading 1" and the plain REF case has no target at
        // all.
        FieldForm f = with_lists({}, {}, {});
        f.select(c.name);
        // The options are set after the select, since selecting resets them and would wipe what
        // the case had set.
        if (c.set) c.set(f);
        EXPECT_EQ(f.instruction(), c.instruction) << c.name;
    }
}

// Selecting does three things in turn: it resets the options that belong to the type, picks a
// target from the matching list, and rebuilds `code`. The steps below run on one form on purpose,
// so that each sees what the select before it left behind.
TEST(FieldForm, SelectingResetsTheTypesOptionsAndPicksItsTarget) {
    FieldForm f = with_lists({"alpha", "beta"}, {"Last Name", "City"}, {"Caption", "heading 1", "Normal"});
    f.select("TIME");
    EXPECT_EQ(f.dateFormat, "h:mm am/pm");
    f.select("SAVEDATE");
    EXPECT_EQ(f.dateFormat, "M/d/yyyy");
    // The pattern is changed by hand first, so that the next select shows whether it is touched.
    // Date and time names put their own default in, while PAGE has no use for a pattern and leaves
    // "yyyy" alone.
    f.dateFormat = "yyyy";
    f.select("PAGE");
    EXPECT_EQ(f.dateFormat, "yyyy") << "a name of another kind keeps the date pattern";
    f.numberFormat = "ROMAN";
    f.select("PAGE");
    EXPECT_EQ(f.numberFormat, "") << "clicking the selected name again resets it";
    // REF and MERGEFIELD take the first entry of their list. STYLEREF looks for Heading 1 without
    // regard to case, then falls back to the list's first style, and with an empty list to the
    // literal "Heading 1"; the two forms at the end cover the fallbacks.
    f.select("REF");
    EXPECT_EQ(f.target, "alpha");
    f.select("MERGEFIELD");
    EXPECT_EQ(f.target, "Last Name");
    f.select("STYLEREF");
    EXPECT_EQ(f.target, "heading 1") << "the list's own spelling of Heading 1";
    f.styleSwitches = "n";
    f.select("SEQ");
    EXPECT_EQ(f.target, "Figure");
    EXPECT_EQ(f.styleSwitches, "");
    // `preserve` and `codes` are choices about the dialog rather than about one field type, so a
    // select keeps them. With `preserve` off the rebuilt code is the bare name, without
    // MERGEFORMAT.
    f.preserve = false;
    f.codes = true;
    f.select("NUMPAGES");
    EXPECT_FALSE(f.preserve);
    EXPECT_TRUE(f.codes);
    EXPECT_EQ(f.code, "NUMPAGES");
    FieldForm none = with_lists({}, {}, {"Caption"});
    none.select("STYLEREF");
    EXPECT_EQ(none.target, "Caption");
    none = with_lists({}, {}, {});
    none.select("STYLEREF");
    EXPECT_EQ(none.target, "Heading 1");
}

// The arguments come from one of two sources: the options while `codes` is false, the typed `code`
// while it is true. A merge field also gets a `result`, its name in guillemets, and that name is
// read back out of the instruction being sent.
TEST(FieldForm, ParamsSendTheShownInstructionAndAMergeFieldsPlaceholder) {
    FieldForm f = with_lists({}, {}, {});
    f.select("MERGEFIELD");
    f.target = "First Name";
    EXPECT_EQ(f.params(), (Json{{"instr", "MERGEFIELD \"First Name\" \\* MERGEFORMAT"}, {"result", "«First Name»"}}));
    f.codes = true;
    // Typed code is trimmed at its ends but otherwise sent as written, inner double space
    // included. The field name is recognised in any case, and an unquoted merge name ends at the
    // next space, so "Foo bar" gives «Foo».
    f.code = "  mergefield  Foo bar";
    EXPECT_EQ(f.params(), (Json{{"instr", "mergefield  Foo bar"}, {"result", "«Foo»"}}));
    f.code = "MERGEFIELD";
    EXPECT_EQ(f.params(), (Json{{"instr", "MERGEFIELD"}, {"result", "«»"}}));
    // A leading equals sign does not hide the field name, and a quoted name without its closing
    // quote runs to the end of the code.
    f.code = "=MERGEFIELD \"Unclosed name";
    EXPECT_EQ((*f.params())["result"], "«Unclosed name»");
    f.code = " \t ";
    EXPECT_FALSE(f.params()) << "a blank code disables OK";
    // The limit is inclusive: 4,096 characters are accepted and one more is refused.
    f.code = std::string(4096, 'A');
    EXPECT_TRUE(f.params());
    f.code = std::string(4097, 'A');
    EXPECT_FALSE(f.params());
    // The typed code is still too long here, but it no longer counts once the options are the
    // source, so the arguments are valid again.
    f.codes = false;
    EXPECT_EQ((*f.params())["instr"], "MERGEFIELD \"First Name\" \\* MERGEFORMAT") << "the options govern again";
    // Comparing the whole object shows that a field which is no merge field sends no `result`
    // member at all.
    f.select("INCLUDETEXT");
    EXPECT_EQ(f.params(), (Json{{"instr", "INCLUDETEXT \\* MERGEFORMAT"}}));
}

// Both lists are read when the form is built from the app, so each check below makes a new
// FieldForm after the document has been prepared.
TEST(FieldForm, ListsComeFromTheDocument) {
    doc::Document d = doc::Document::from_text("one two");
    auto& list = d.styles.styles.mut();
    auto style = [](const char* id, const char* name, doc::styles::StyleKind kind, bool hidden) {
        doc::styles::Style s;
        s.id = id;
        s.name = name;
        s.kind = kind;
        s.hidden = hidden;
        return s;
    };
    // The five styles cover the rules together: two share the exact name "zz mark" under different
    // kinds, one differs from it in case alone, one is hidden and one is a table style. Paragraph
    // and character styles are both listed.
    list.push_back(style("ZzLower", "zz mark", doc::styles::StyleKind::paragraph, false));
    list.push_back(style("ZzTwin", "zz mark", doc::styles::StyleKind::character, false));
    list.push_back(style("ZzUpper", "ZZ Mark", doc::styles::StyleKind::character, false));
    list.push_back(style("ZzHidden", "zz hidden", doc::styles::StyleKind::paragraph, true));
    list.push_back(style("ZzGrid", "zz grid", doc::styles::StyleKind::table, false));
    ZuvaApp app{std::make_unique<engine::Session>(std::move(d)), Services{}, nullptr};
    // The range covers "one", the first three characters of the first paragraph, and gives the
    // bookmarks something to mark. They are inserted out of order to show the sorting, and the one
    // that begins with an underscore must not be listed.
    ASSERT_TRUE(app.run("select.range", Json{{"anchor", {{"story", "body"}, {"path", {0}}, {"off", 0}}},
                                             {"focus", {{"story", "body"}, {"path", {0}}, {"off", 3}}}}));
    for (const char* name : {"zeta", "Alpha", "_Hidden"}) ASSERT_TRUE(app.run("insert.bookmark", Json{{"name", name}}));
    EXPECT_EQ(FieldForm(app).bookmarks, (std::vector<std::string>{"Alpha", "zeta"}));
    const auto styles = FieldForm(app).styleNames;
    std::vector<std::string> ours;
    // The document brings styles of its own, so the list is narrowed to the test's names. The
    // hidden and the table style would pass this filter too, so their absence from the result
    // comes from the form and not from here.
    for (const auto& n : styles)
        if (n.starts_with("zz") || n.starts_with("ZZ")) ours.push_back(n);
    EXPECT_EQ(ours, (std::vector<std::string>{"zz mark", "ZZ Mark"}))
        << "names equal in lower case keep the sheet's order, exact twins come once, hidden and table styles never";
}

// Sorting by code point would put É (U+00C9) before é (U+00E9) and so Étude first. In lower case
// both names begin with é, and c before t puts écart first. The Cyrillic pair works the same way:
// its first two letters are equal in lower case and the third decides.
TEST(FieldForm, StyleNamesSortByTheirUnicodeLowerCase) {
    doc::Document d = doc::Document::from_text("one");
    auto& list = d.styles.styles.mut();
    for (const char* name : {"\u00C9tude", "\u00E9cart", "\u0416\u0430\u0440", "\u0436\u0430\u0431\u0430"}) {
        doc::styles::Style s;
        s.id = name;
        s.name = name;
        s.kind = doc::styles::StyleKind::paragraph;
        list.push_back(std::move(s));
    }
    ZuvaApp app{std::make_unique<engine::Session>(std::move(d)), Services{}, nullptr};
    std::vector<std::string> ours;
    // A first byte of 0x80 or more means the UTF-8 name starts outside ASCII, which picks out the
    // four names added above. The cast is needed because plain char may be signed, and such a byte
    // would then compare as negative.
    for (const auto& n : FieldForm(app).styleNames)
        if (static_cast<unsigned char>(n[0]) >= 0x80) ours.push_back(n);
    EXPECT_EQ(ours,
              (std::vector<std::string>{"\u00E9cart", "\u00C9tude", "\u0436\u0430\u0431\u0430", "\u0416\u0430\u0440"}))
        << "\u00C9 and \u0416 sort as \u00E9 and \u0436";
}

// ---- Symbol ----

}  // namespace
namespace dialogs_insert {
// Loading code points of the test's own, as the form loads a face's.
struct SymbolFormSteps {
    static void load_chars(SymbolForm& f, const std::string& name, std::vector<char32_t> points) {
        // The points may come in any order and may hold control characters; load_chars sorts them
        // and drops the controls before it settles the selection.
        f.load_chars(name, std::move(points));
    }
};
}  // namespace dialogs_insert
namespace {
using dialogs_insert::SymbolFormSteps;

// The table of codes is run on one form loaded with six usable characters. A code is taken only
// when it parses and the loaded font has the character; otherwise the selection stays as it was.
TEST(SymbolForm, CodesSelectOnlyCharactersOfTheFont) {
    SymbolForm f;
    SymbolFormSteps::load_chars(f, "Test", {0x41, 0x20AC, 0x21, 0x10, 0x20, 0x7F, 0x85, 0xA9, 0x1F600});
    EXPECT_EQ(f.chars, (std::vector<char32_t>{0x20, 0x21, 0x41, 0xA9, 0x20AC, 0x1F600})) << "controls are dropped";
    // The space is the first character in the list, but an empty-looking cell makes a poor start,
    // so the selection goes to the first one above it. The code box follows the selection, padded
    // to four digits.
    EXPECT_EQ(f.selected, std::optional<char32_t>(0x21)) << "the first character above the space";
    EXPECT_EQ(f.code, "0021");
    // Accepted are hexadecimal digits in either case, with spaces around them and with any of the
    // prefixes "U+" and "+", even doubled. Refused are the character itself, a letter that is no
    // digit, a value past 10FFFF, a surrogate, empty text, a lone plus and a minus. 2192 is a
    // valid code but not in this font. 100000000 is two to the power of 32, which would wrap round
    // to 0 in 32 bits.
    const std::pair<const char*, bool> codes[] = {
        {"U+20AC", true},  {"u+20ac", true}, {"20AC", true},    {" +20ac ", true},    {"U+U+20ac", true},
        {"\u20AC", false}, {"20AG", false},  {"110000", false}, {"D800", false},      {"", false},
        {"+", false},      {"-20AC", false}, {"2192", false},   {"100000000", false}, {"1f600", true},
    };
    for (const auto& [text, found] : codes) {
        // The selection is put back to U+0041 before each code, so a refused code can be told from
        // one that cleared or changed the selection.
        f.selected = 0x41;
        EXPECT_EQ(f.select_code(text), found) << text;
        // One entry of the table contains "1f" and stands for U+1F600; the other accepted ones all
        // stand for U+20AC. A new accepted code for a third character would need this choice
        // extended.
        EXPECT_EQ(f.selected,
                  std::optional<char32_t>(found ? (std::string(text).find("1f") != std::string::npos ? 0x1F600 : 0x20AC)
                                                : 0x41))
            << text;
    }
    SymbolForm wide;
    SymbolFormSteps::load_chars(wide, "Wide", {0x1F600});
    EXPECT_EQ(wide.code, "1F600") << "more than four digits when the code needs them";
    // This relies on the order of the table above: its last entry, "1f600", is what left U+1F600
    // selected. With the font empty no `font` member is sent.
    EXPECT_EQ(f.params(), (Json{{"char", "\U0001F600"}}));
    f.font = "Symbol";
    EXPECT_EQ(f.params(), (Json{{"char", "\U0001F600"}, {"font", "Symbol"}}));
    f.selected.reset();
    EXPECT_FALSE(f.params());
}

// Loading another font keeps the selected character when the new font has it, and otherwise starts
// again from the first one above the space. Either way the form asks for a scroll to the selected
// row, unless nothing is left to select.
TEST(SymbolForm, LoadingKeepsASelectionTheFontHasAndScrollsToIt) {
    SymbolForm f;
    f.selected = 0xA9;
    std::vector<char32_t> many;
    for (char32_t c = 0x20; c < 0x200; ++c) many.push_back(c);
    SymbolFormSteps::load_chars(f, "Big", many);
    EXPECT_EQ(f.selected, std::optional<char32_t>(0xA9));
    // Row 6: U+007F to U+009F are not in the grid.
    EXPECT_EQ(f.scrollToRow, std::optional<std::size_t>((0xA9 - 0x20 - 33) / 16));
    SymbolFormSteps::load_chars(f, "Small", {0x41, 0x42});
    EXPECT_EQ(f.selected, std::optional<char32_t>(0x41));
    SymbolFormSteps::load_chars(f, "Spaces", {0x20});
    EXPECT_EQ(f.selected, std::optional<char32_t>(0x20)) << "only the space: it is taken";
    // A font without characters clears the selection, the code and the wish to scroll, so nothing
    // of the font before it stays behind.
    SymbolFormSteps::load_chars(f, "None", {});
    EXPECT_FALSE(f.selected);
    EXPECT_EQ(f.code, "");
    EXPECT_FALSE(f.scrollToRow);
    // One row of context stays above the wanted one, so row 10 scrolls by nine rows of 30, which
    // is 270. Rows 0 and 1 both give 0, because the offset does not go negative.
    EXPECT_EQ(dialogs_insert::symbol_scroll_offset(0), 0);
    EXPECT_EQ(dialogs_insert::symbol_scroll_offset(1), 0);
    EXPECT_EQ(dialogs_insert::symbol_scroll_offset(10), 270);
    // A list of 40 characters has rows 0 to 2, the last with 8.
    std::vector<char32_t> forty;
    // The characters run from U+0041 to U+0068. U+0068 has index 39 and U+0061 index 32, both in
    // row 2, while U+0060 has index 31 and is the last cell of row 1.
    for (char32_t c = 0x41; c < 0x41 + 40; ++c) forty.push_back(c);
    SymbolFormSteps::load_chars(f, "Forty", forty);
    const std::pair<const char*, std::size_t> rows[] = {{"68", 2}, {"61", 2}, {"60", 1}};
    for (const auto& [code, row] : rows) {
        ASSERT_TRUE(f.select_code(code)) << code;
        EXPECT_EQ(f.scrollToRow, std::optional<std::size_t>(row)) << code;
    }
}

// An entry is the pair of character and font, so the same character in another font counts as
// another entry.
TEST(SymbolForm, RecentSymbolsKeepEachPairOnceNewestFirstAndTwentyAtMost) {
    ZuvaApp app = make_app();
    // The third call repeats the first pair. It moves that pair to the front instead of adding it
    // again, so two entries remain.
    dialogs_insert::remember_symbol(app.ui, "\u00A9", "Symbol");
    dialogs_insert::remember_symbol(app.ui, "\u00A9", "");
    dialogs_insert::remember_symbol(app.ui, "\u00A9", "Symbol");
    EXPECT_EQ(app.ui.recentSymbols, (std::vector<dialogs_insert::RecentSymbol>{{"\u00A9", "Symbol"}, {"\u00A9", ""}}));
    for (int i = 0; i < 20; ++i)
        dialogs_insert::remember_symbol(app.ui, std::string(1, static_cast<char>('a' + i)), "");
    // Two earlier entries and twenty letters make 22, of which the two oldest must go. The size is
    // asserted, not just expected, because front() and back() on an empty list would be undefined.
    ASSERT_EQ(app.ui.recentSymbols.size(), 20u);
    EXPECT_EQ(app.ui.recentSymbols.front().ch, "t");
    EXPECT_EQ(app.ui.recentSymbols.back().ch, "a") << "the two oldest dropped";
    // A new dialog starts on the newest entry.
    app.ui.recentSymbols.insert(app.ui.recentSymbols.begin(), dialogs_insert::RecentSymbol{"\u2192", "DejaVu Sans"});
    // The newest entry stores its character as UTF-8 text. The form turns it back into the code
    // point U+2192 and takes over the font, before any face has been loaded.
    const SymbolForm f = SymbolForm(app, false);
    EXPECT_EQ(f.font, "DejaVu Sans");
    EXPECT_EQ(f.selected, std::optional<char32_t>(0x2192));
    EXPECT_EQ(f.code, "2192");
}

// A special character either names a command of its own, which is sent without arguments, or has
// none and is sent as an `insert.symbol` with its text. The two positions checked by number hold
// one of each kind, so moving the table's rows means changing them here.
TEST(SymbolForm, SpecialCharactersRunTheirOwnCommands) {
    using dialogs_insert::SPECIAL_CHARACTERS;
    EXPECT_EQ(dialogs_insert::special_command(SPECIAL_CHARACTERS[7]),
              (std::pair<std::string, Json>{"text.nbsp", Json::object()}));
    EXPECT_EQ(dialogs_insert::special_command(SPECIAL_CHARACTERS[13]),
              (std::pair<std::string, Json>{"insert.symbol", Json{{"char", "\u2026"}}}));
    ZuvaApp app = make_app();
    // The command names in the table are plain text that the compiler cannot check, so each one
    // that is not empty is looked up in the session's registry.
    for (const auto& c : SPECIAL_CHARACTERS) {
        if (!c.command.empty()) {
            EXPECT_TRUE(app.session->registry->get(c.command)) << c.command;
        }
    }
}

// Every subset against the blocks of Unicode's Blocks.txt: a subset is one block under its own
// name, or the run of touching blocks listed here; only "Basic Latin" starts inside its block.
TEST(SymbolSubsets, MatchUnicodeBlocks) {
    // The reference comes from the system it runs on and not from the sources, so the test stops
    // with a message where the file is not installed, instead of failing once for each subset.
    std::ifstream in("/usr/share/unicode/Blocks.txt");
    ASSERT_TRUE(in) << "Blocks.txt of the unicode-data package is needed";
    struct Block {
        char32_t first, last;
    };
    std::map<std::string, Block> blocks;
    std::map<char32_t, std::string> by_start;
    std::string line;
    while (std::getline(in, line)) {
        // Comment and blank lines are skipped here, and a line without both separators just below,
        // so that what reaches the number parsing is a range with a name.
        if (line.empty() || line[0] == '#') continue;
        const auto dots = line.find(".."), semi = line.find(';');
        if (dots == std::string::npos || semi == std::string::npos) continue;
        // For a line such as "0000..007F; Basic Latin" the dots are at 4 and the semicolon at 10.
        // The first number is then characters 0 to 3, and the second starts at 6 and is 10 - 4 - 2
        // = 4 characters long. Both are read in base 16.
        const auto first = static_cast<char32_t>(std::stoul(line.substr(0, dots), nullptr, 16));
        const auto last = static_cast<char32_t>(std::stoul(line.substr(dots + 2, semi - dots - 2), nullptr, 16));
        // The name starts right after the semicolon, with a space before it. It is trimmed at both
        // ends, and also of a carriage return, since the subsets' names are compared with it
        // exactly.
        std::string name = line.substr(semi + 1);
        while (!name.empty() && (name.front() == ' ')) name.erase(name.begin());
        while (!name.empty() && (name.back() == ' ' || name.back() == '\r')) name.pop_back();
        blocks[name] = {first, last};
        by_start[first] = name;
    }
    // Guards against a file that was cut short or parsed wrongly, which would otherwise show up as
    // many misleading failures further down.
    ASSERT_GT(blocks.size(), 300u);
    // The exceptions: subsets that join several blocks, and one that shortens its block's name. A
    // subset not listed here must carry the exact name of a single block. The order within a list
    // matters, since each block has to start where the one before it ends.
    const std::map<std::string, std::vector<std::string>> spans{
        {"Cyrillic", {"Cyrillic", "Cyrillic Supplement"}},
        {"Phonetic Extensions", {"Phonetic Extensions", "Phonetic Extensions Supplement"}},
        {"Supplemental Arrows", {"Supplemental Arrows-A"}},
        {"Emoji and Pictographs",
         {"Miscellaneous Symbols and Pictographs", "Emoticons", "Ornamental Dingbats", "Transport and Map Symbols",
          "Alchemical Symbols", "Geometric Shapes Extended", "Supplemental Arrows-C",
          "Supplemental Symbols and Pictographs", "Chess Symbols", "Symbols and Pictographs Extended-A"}},
    };
    char32_t previous_last = 0;
    for (const auto& s : dialogs_insert::SYMBOL_SUBSETS) {
        const std::string name(s.name);
        SCOPED_TRACE(name);
        // The comparison is strict, so a subset may neither overlap the one before it nor share a
        // code point with it. Starting from 0 works because the first subset begins at the space.
        EXPECT_GT(s.first, previous_last) << "subsets ascend without overlapping";
        previous_last = s.last;
        const auto it = spans.find(name);
        const std::vector<std::string> names = it != spans.end() ? it->second : std::vector<std::string>{name};
        char32_t expect_first = 0;
        for (std::size_t i = 0; i < names.size(); ++i) {
            // The presence of the name is asserted before the lookup, because indexing a map with
            // an unknown name would quietly add an empty block and compare against that.
            ASSERT_TRUE(blocks.contains(names[i])) << names[i] << " is no block";
            const Block b = blocks[names[i]];
            if (i == 0) expect_first = b.first;
            if (i > 0) {
                EXPECT_EQ(b.first, blocks[names[i - 1]].last + 1) << names[i] << " touches the one before";
            }
        }
        // The block Basic Latin starts at 0 with control characters, which the grid does not show,
        // so its subset starts at the space instead.
        EXPECT_EQ(s.first, name == "Basic Latin" ? char32_t(0x20) : expect_first);
        EXPECT_EQ(s.last, blocks[names.back()].last);
    }
}

TEST(SymbolCells, GlyphKeysAndImages) {
    // The code is written in lower-case hexadecimal without padding, and the scale in its shortest
    // decimal form: 2 and not 2.0, 1.1 and not the digits of the nearest float. The same glyph at
    // another scale therefore gets a key, and so a texture, of its own.
    EXPECT_EQ(dialogs_insert::glyph_key("Aptos", 0xA9, 2.0f), "symbol:Aptos:a9:2");
    EXPECT_EQ(dialogs_insert::glyph_key("Symbol", 0x2192, 1.5f), "symbol:Symbol:2192:1.5");
    EXPECT_EQ(dialogs_insert::glyph_key("Symbol", 0x2192, 1.0f), "symbol:Symbol:2192:1");
    EXPECT_EQ(dialogs_insert::glyph_key("X", 0x41, 1.1f), "symbol:X:41:1.1");
    for (float scale : {1.0f, 2.0f}) {
        // The picture is a square of 28 points, so 28 pixels at scale 1 and 56 at scale 2.
        const auto image = dialogs_insert::glyph_image("DejaVu Sans", U'A', scale);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, static_cast<uint32_t>(28 * scale));
        EXPECT_EQ(image->height, image->width);
        std::size_t inked = 0;
        // The four channels of a pixel are equal: the mask is white premultiplied by its own
        // coverage. One channel is therefore enough to tell whether a pixel is inked, and more
        // than 128 counts as at least half covered.
        for (std::size_t i = 0; i + 3 < image->rgba.size(); i += 4) {
            EXPECT_TRUE(image->rgba[i] == image->rgba[i + 1] && image->rgba[i] == image->rgba[i + 2] &&
                        image->rgba[i] == image->rgba[i + 3]);
            inked += image->rgba[i] > 128;
        }
        // Ink grows with the area, so the bound is multiplied by the scale twice: more than 20
        // pixels at scale 1 and more than 80 at scale 2.
        EXPECT_GT(inked, 20u * scale * scale) << "the letter shows";
        EXPECT_EQ(image->rgba[0], 0) << "the corner stays clear";
        // Centred across: as much ink left of the middle as right of it, within a few columns.
        long left = 0, right = 0;
        // The coverage is summed for each half of the picture. The two sums may differ by less
        // than a fifth of their total: with 10,000 in all, a split of 5,900 to 4,100 passes and
        // one of 6,100 to 3,900 does not.
        for (uint32_t y = 0; y < image->height; ++y) {
            for (uint32_t x = 0; x < image->width; ++x)
                (x < image->width / 2 ? left : right) += image->rgba[(y * image->width + x) * 4];
        }
        EXPECT_LT(std::abs(left - right), (left + right) / 5);
    }
    // A character without ink is still a success: the result is a picture with every byte zero,
    // not an empty optional.
    const auto space = dialogs_insert::glyph_image("DejaVu Sans", U' ', 1.0f);
    ASSERT_TRUE(space);
    for (uint8_t b : space->rgba) ASSERT_EQ(b, 0) << "a blank rendering gives a clear mask";
}

// A character its font lacks shows as the document would show it, in the face the layout falls
// back to: 中 in DejaVu Sans is the ideograph, whose middle stroke runs down the cell's centre
// (a missing-glyph box would leave the centre column clear between its two edges), and the
// line sits below a small space before it, as in a page.
TEST(SymbolCells, AMissingCharacterShowsInTheFaceTheLayoutFallsBackTo) {
    const auto image = dialogs_insert::glyph_image("DejaVu Sans", U'\u4E2D', 2.0f);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 56u);
    ASSERT_EQ(image->height, 56u);
    auto at = [&](uint32_t x, uint32_t y) { return image->rgba[(std::size_t(y) * image->width + x) * 4]; };
    // `top` starts at the picture's height and falls to the first inked row. In a blank picture it
    // would stay at 56 and pass the check on the space above, which is why the count of inked
    // middle rows is checked as well.
    uint32_t down_the_middle = 0, top = image->height;
    for (uint32_t y = 0; y < image->height; ++y) {
        bool inked = false;
        // The band is five columns wide, 26 to 30 of 56, so that a stroke which is a pixel or two
        // off centre after rasterising still counts.
        for (uint32_t x = image->width / 2 - 2; x <= image->width / 2 + 2; ++x) inked = inked || at(x, y) > 128;
        down_the_middle += inked;
        for (uint32_t x = 0; x < image->width; ++x)
            if (at(x, y) > 128) top = std::min(top, y);
    }
    EXPECT_GT(down_the_middle, 20u) << "the ideograph's middle stroke, 16 points at 2 pixels a point";
    // At 2 pixels a point the 4.6 points come to 9.2 pixels, so the first inked row is 9 or later.
    EXPECT_GE(top, 9u) << "below 4.6 points of space before the line";
}

// A window's toolkit, its textures and its interface root, whose preview store starts empty.
struct StoreWindow {
    // The order of the members matters. They are destroyed in reverse, so the app goes first,
    // while the host it points to and the toolkit it draws with are still there.
    ToolkitContext toolkit;
    TextureHost host;
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("words")), Services{}, &host};
    previews::Previews& store = app.previews;
    StoreWindow() {
        engine::Services services;
        services.layout = engine::page_layout_service();
        app.session->set_services(std::move(services));
        ImGui::GetIO().DisplaySize = ImVec2(900, 700);
    }
};

// The grid's glyphs are textures of the window's preview store: nine new ones a frame, each
// made once under its key and drawn again from the store, until every cell in view has one.
TEST(SymbolCells, GlyphsComeFromThePreviewStore) {
    // The number of stored pictures is noted after each frame. It must rise by nine a frame at
    // first and then stop, which shows both the limit per frame and that finished cells are
    // reused.
    StoreWindow w;
    ZuvaApp& app = w.app;
    TextureHost& host = w.host;
    previews::Previews& store = w.store;
    SymbolForm f = SymbolForm(app, false);
    f.font = "DejaVu Sans";
    std::vector<std::size_t> held;
    // Forty frames at nine new glyphs each are enough as long as no more than 351 cells are in
    // view, because the last two frames must already agree.
    for (int i = 0; i < 40; ++i) {
        frame_in_window("symbol", 900, 700, [&] { dialogs_insert::symbol_dialog(app, f); });
        held.push_back(store.size());
    }
    ASSERT_GE(held.size(), 3u);
    EXPECT_EQ(held[0], 9u) << "nine in the first frame";
    EXPECT_EQ(held[1], 18u) << "nine more in the next";
    EXPECT_GT(held.back(), 18u);
    EXPECT_EQ(held.back(), held[held.size() - 2]) << "every cell in view drawn from the store";
    // The host counts the textures it was asked to make. If a cell had its picture made again in a
    // later frame, the host would hold more of them than the store.
    EXPECT_EQ(host.textures.size(), store.size()) << "the store's textures, made once each";
}

TEST(SymbolForm, TheFontBoxShowsNormalTextAsPlainTextAndFamiliesInTheirFaces) {
    ToolkitContext toolkit;
    ImGui::GetIO().DisplaySize = ImVec2(900, 700);
    TextureHost host;
    // The font previews are kept outside any app or window, so they are cleared before the test to
    // start the count at 0, and again at its end so that no later test finds this one's pictures.
    font_previews::detail::forget();
    const std::string normal = i18n::t("(normal text)");
    const widgets::RowPainter rows = dialogs_insert::symbol_font_rows(&host, normal);
    // The flag starts out true so that the false below can only come from the row painter having
    // run and reported no click.
    bool clicked = true;
    frame_in_window("fonts", 400, 100, [&] { clicked = rows(0, 0, 260, 24, normal); });
    EXPECT_FALSE(clicked);
    EXPECT_TRUE(host.textures.empty()) << "the normal-text row is text, not a picture of a face";
    EXPECT_EQ(font_previews::detail::kept_count(), 0u);
    frame_in_window("fonts", 400, 100, [&] { rows(0, 0, 260, 24, "DejaVu Sans"); });
    EXPECT_EQ(host.textures.size(), 1u) << "a family is drawn in its own face";
    EXPECT_EQ(font_previews::detail::kept_count(), 1u);
    font_previews::detail::forget();
}

// The dialog opens on its second tab here, and three frames give it the chance to ask for glyph
// pictures. Both the store and the host must stay empty.
TEST(SymbolForm, SpecialCharactersShowTheirCharactersAsInterfaceText) {
    StoreWindow w;
    SymbolForm f = SymbolForm(w.app, true);
    for (int i = 0; i < 3; ++i)
        frame_in_window("special", 900, 700, [&] { EXPECT_FALSE(dialogs_insert::symbol_dialog(w.app, f)); });
    EXPECT_EQ(w.store.size(), 0u) << "no glyph pictures: the characters are text of the interface font";
    EXPECT_TRUE(w.host.textures.empty());
}

// ---- Columns ----

using dialogs_insert::ColumnsForm;

}  // namespace
namespace dialogs_insert {
// The steps of reading the form and of the page's selected tile, on sections made up here.
struct ColumnsFormSteps {
    static ColumnsForm of(uint32_t count, float space, bool separator,
                          const std::vector<std::pair<float, float>>& widths, float text_width_pt, bool several) {
        // `space`, `widths` and `text_width_pt` go in as points, but the form holds them in the
        // user's unit: 36 becomes 0.5 under inches and 1.27 under centimetres. The expected
        // numbers therefore depend on the UserUnit in force when this is called.
        return ColumnsForm::of(count, space, separator, widths, text_width_pt, several);
    }
    // No value means that none of the tiles describes the columns as they are, as with twelve
    // columns.
    static std::optional<std::string_view> current_preset(const ColumnsForm& f) { return f.current_preset(); }
};
}  // namespace dialogs_insert
namespace {
using dialogs_insert::ColumnsFormSteps;

void expect_cols(const ColumnsForm& f, const std::vector<std::pair<float, float>>& cols) {
    // The sizes are asserted first because the loop indexes both lists. A failed assertion leaves
    // this helper only; the calling test goes on.
    ASSERT_EQ(f.cols.size(), cols.size());
    for (std::size_t i = 0; i < cols.size(); ++i) {
        EXPECT_NEAR(f.cols[i].first, cols[i].first, 1e-4) << "width " << i;
        EXPECT_NEAR(f.cols[i].second, cols[i].second, 1e-4) << "spacing " << i;
    }
}

TEST(ColumnsForm, ReadingAndPresets) {
    // One column, 36 points apart, 6.5 inches of text, in inches.
    std::optional<UserUnit> unit(std::in_place, geom::Unit::inches);
    // 468 points are 6.5 inches and 36 points are 0.5. A single column takes the full width and
    // still keeps its spacing, ready for when a second one is added.
    ColumnsForm f = ColumnsFormSteps::of(1, 36, false, {}, 468, false);
    EXPECT_EQ(f.count, 1u);
    EXPECT_TRUE(f.equal);
    expect_cols(f, {{6.5f, 0.5f}});
    EXPECT_EQ(ColumnsFormSteps::current_preset(f), std::optional<std::string_view>("one"));
    EXPECT_EQ(f.params(), (Json{{"count", 1}, {"space", 36.0}, {"separator", false}, {"apply", "document"}}));
    // Two equal columns share what the spacing leaves, (6.5 - 0.5) / 2 = 3 inches each. "left"
    // gives the first column a third of those 6 inches and the second the rest, so 2 and 4. The
    // last column's spacing is 0, as nothing follows it.
    f.preset("two");
    expect_cols(f, {{3.0f, 0.5f}, {3.0f, 0.0f}});
    f.preset("left");
    expect_cols(f, {{2.0f, 0.5f}, {4.0f, 0.0f}});
    EXPECT_EQ(ColumnsFormSteps::current_preset(f), std::optional<std::string_view>("left"));
    // Unequal columns send a list of width and spacing pairs instead of a count and one common
    // spacing. The values are back in points: 2 inches are 144 and 4 inches are 288.
    EXPECT_EQ(f.params(),
              (Json{{"widths", {{144.0, 36.0}, {288.0, 0.0}}}, {"separator", false}, {"apply", "document"}}));
    f.preset("right");
    EXPECT_EQ(ColumnsFormSteps::current_preset(f), std::optional<std::string_view>("right"));
    // A name that is no preset falls back to a single column instead of leaving the two columns of
    // "right" in place.
    f.preset("nonsense");
    EXPECT_EQ(f.count, 1u);
    // Twelve columns on 3 inches leave no room for spacing.
    ColumnsForm narrow = ColumnsFormSteps::of(12, 36, false, {}, 216, false);
    ASSERT_EQ(narrow.cols.size(), 12u);
    for (const auto& [w, s] : narrow.cols) {
        EXPECT_NEAR(w, 0.25f, 1e-5);
        EXPECT_NEAR(s, 0.0f, 1e-5);
    }
    EXPECT_EQ(ColumnsFormSteps::current_preset(narrow), std::nullopt);
    // Counts out of range, explicit widths, several sections.
    EXPECT_EQ(ColumnsFormSteps::of(0, 36, false, {}, 468, false).count, 1u);
    EXPECT_EQ(ColumnsFormSteps::of(40, 36, false, {}, 468, false).count, 12u);
    // Ending one UserUnit and starting another switches the test from inches to points, which is
    // why the unit is held in an optional. The form is built after the switch, so its numbers
    // equal the points passed in.
    unit.reset();
    unit.emplace(geom::Unit::points);
    // Two pairs for two columns are taken as they are and make the form unequal. The last argument
    // says that the document has several sections, and the form then applies to the section by
    // default instead of the whole document.
    ColumnsForm explicit_widths = ColumnsFormSteps::of(2, 36, true, {{100, 20}, {348, 0}}, 468, true);
    EXPECT_FALSE(explicit_widths.equal);
    expect_cols(explicit_widths, {{100, 20}, {348, 0}});
    EXPECT_EQ(explicit_widths.apply, "section");
    EXPECT_EQ(explicit_widths.params(),
              (Json{{"widths", {{100.0, 20.0}, {348.0, 0.0}}}, {"separator", true}, {"apply", "section"}}));
    EXPECT_TRUE(ColumnsFormSteps::of(3, 36, false, {{100, 20}, {348, 0}}, 468, false).equal)
        << "widths for another count are not taken";
    EXPECT_NEAR(ColumnsFormSteps::of(1, 36, false, {}, 4, false).textWidth, 18, 1e-5) << "at least 18 points";
}

// The tests change a field directly, as typing would, and then call rebalance with the index of
// the edited column. Afterwards the widths and the spacings between them must again add up to the
// width of the text.
TEST(ColumnsForm, EditsAreRebalanced) {
    // Equal columns: a wider first column takes the spacing away.
    std::optional<UserUnit> unit(std::in_place, geom::Unit::inches);
    ColumnsForm f = ColumnsFormSteps::of(2, 36, false, {}, 468, false);
    // Two columns of 3.5 need 7 of the 6.5 inches, so the spacing would be -0.5. It is held at 0,
    // and the width is then worked out again from it: 6.5 / 2 = 3.25 for both.
    f.cols[0].first = 3.5f;
    f.rebalance(0);
    expect_cols(f, {{3.25f, 0.0f}, {3.25f, 0.0f}});
    // An edited spacing becomes the common spacing.
    f.cols[0].second = 1.0f;
    // The equal widths follow from the new spacing: (6.5 - 1) / 2 = 2.75.
    f.rebalance(0);
    expect_cols(f, {{2.75f, 1.0f}, {2.75f, 0.0f}});
    // Unequal columns: the neighbour takes the difference, down to 18 points.
    f.preset("left");
    // The spacing of 0.5 stays, so the neighbour gets 6.5 - 0.5 - 3 = 3 inches.
    f.cols[0].first = 3.0f;
    f.rebalance(0);
    expect_cols(f, {{3.0f, 0.5f}, {3.0f, 0.0f}});
    f.preset("left");
    // A first column of 6.4 would leave its neighbour less than nothing. The neighbour stops at 18
    // points, 0.25 inch, and the edited column is cut back to 6.5 - 0.5 - 0.25 = 5.75.
    f.cols[0].first = 6.4f;
    f.rebalance(0);
    expect_cols(f, {{5.75f, 0.5f}, {0.25f, 0.0f}});
    // The last column gives to the one before it.
    f.preset("right");
    f.cols[1].first = 3.0f;
    f.rebalance(1);
    expect_cols(f, {{3.0f, 0.5f}, {3.0f, 0.0f}});
    // One column, equal: an edited width snaps back.
    ColumnsForm one = ColumnsFormSteps::of(1, 36, false, {}, 468, false);
    one.cols[0].first = 2;
    one.rebalance(0);
    expect_cols(one, {{6.5f, 0.5f}});
    // Rounding of the arguments to two decimals of a point.
    unit.reset();
    unit.emplace(geom::Unit::centimeters);
    // Under centimetres the 36 points are held as 1.27. Converting back gives exactly 36 again
    // only because the arguments are rounded, and the edited 1 cm, 28.346 points, goes out as
    // 28.35.
    ColumnsForm cm = ColumnsFormSteps::of(3, 36, false, {}, 468, false);
    EXPECT_EQ(cm.params()["space"], 36.0);
    cm.cols[0].second = 1.0f;  // 1 cm
    EXPECT_NEAR(cm.params()["space"].get<double>(), 28.35, 1e-4);
}

// The picker column opens with its heading at the row's top: the category box follows the
// heading's line and the "Categories:" label's, with nothing above the heading.
TEST(FieldForm, ThePickerColumnOpensWithItsHeading) {
    ToolkitContext toolkit;
    ZuvaApp app = make_app();
    FieldForm f = with_lists({}, {}, {"Normal"});
    float top = 0, heading = 0, label = 0, spacing = 0;
    for (int i = 0; i < 2; ++i)
        frame_in_window("field", 900, 600, [&] {
            // The three heights are measured inside the same window, just before the form is drawn
            // there. The semibold font is pushed only to measure the heading and popped again, so
            // that the form starts from the usual font.
            top = ImGui::GetCursorScreenPos().y;
            spacing = ImGui::GetStyle().ItemSpacing.y;
            label = ImGui::GetTextLineHeight();
            fonts::push(fonts::Family::semibold, 12.5f);
            heading = ImGui::GetTextLineHeight();
            fonts::pop();
            dialogs_insert::field_ui(app, f);
        });
    // A noted item's rectangle is x, y, width and height, so index 1 is the top of the category
    // box. The dump of all items tells what was drawn instead if the box is missing.
    const Json box = dialogs::drawn_items()["field.category"]["rect"];
    ASSERT_TRUE(box.is_array()) << dialogs::drawn_items().dump();
    // Within the toolkit's rounding of a line's bottom to a whole pixel.
    EXPECT_NEAR(box[1].get<float>(), top + heading + spacing + label + spacing, 1.0f);
}

// ---- Chart type ----

// The width-and-spacing grid keeps 12 between its columns and 4 between its rows: a row's width
// field stands 100 + 12 right of its column's label cell, and the next row's field 4 below the
// first one's bottom.
TEST(ColumnsForm, TheWidthGridKeepsTwelveAcrossAndFourDown) {
    ToolkitContext toolkit;
    ZuvaApp app = make_app();
    const UserUnit inches(geom::Unit::inches);
    ColumnsForm f = ColumnsFormSteps::of(2, 36, false, {}, 468, false);
    f.equal = false;
    for (int i = 0; i < 2; ++i) frame_in_window("columns", 900, 600, [&] { dialogs_insert::columns_ui(f); });
    const Json items = dialogs::drawn_items();
    const Json w1 = items["columns.width.1"]["rect"], w2 = items["columns.width.2"]["rect"];
    const Json s1 = items["columns.spacing.1"]["rect"];
    ASSERT_TRUE(w1.is_array() && w2.is_array() && s1.is_array()) << items.dump();
    // The gap is the left edge of the spacing field less the right edge of the width field beside
    // it, x plus width. The gap down is measured in the same way with y plus height.
    EXPECT_FLOAT_EQ(s1[0].get<float>() - (w1[0].get<float>() + w1[2].get<float>()), 12) << "across";
    EXPECT_FLOAT_EQ(w2[1].get<float>() - (w1[1].get<float>() + w1[3].get<float>()), 4) << "down";
    EXPECT_FLOAT_EQ(w2[0].get<float>(), w1[0].get<float>());
}

// A preset tile is a 44 × 52 area that takes the click, with its translated name as a label
// below the drawing, starting at the tile's left edge.
TEST(ColumnsForm, APresetTileIsItsAreaWithItsNameBelow) {
    ToolkitContext toolkit;
    ZuvaApp app = make_app();
    const UserUnit inches(geom::Unit::inches);
    ColumnsForm f = ColumnsFormSteps::of(1, 36, true, {}, 468, false);
    for (int i = 0; i < 2; ++i) frame_in_window("columns", 900, 600, [&] { dialogs_insert::columns_ui(f); });
    const Json items = dialogs::drawn_items();
    // The tiles are noted under the preset's key, the labels under the name shown. The name is the
    // translated text, so these pairs hold while the interface language is English.
    const std::pair<const char*, const char*> presets[] = {
        {"one", "One"}, {"two", "Two"}, {"three", "Three"}, {"left", "Left"}, {"right", "Right"}};
    for (const auto& [key, name] : presets) {
        const Json tile = items[std::string("columns.preset.") + key]["rect"];
        const Json label = items[std::string("columns.presetName.") + name]["rect"];
        ASSERT_TRUE(tile.is_array() && label.is_array()) << name << " in " << items.dump();
        EXPECT_FLOAT_EQ(label[0].get<float>(), tile[0].get<float>()) << name;
        EXPECT_GE(label[1].get<float>(), tile[1].get<float>() + 52) << name;
        EXPECT_FLOAT_EQ(tile[2].get<float>(), 44) << name;
    }
}

// The chart kinds in their order, with the identifier commands and scripts name them by.
const std::array<std::pair<doc::chart::ChartType, std::string_view>, 9> kChartKindIds{{
    {doc::chart::ChartType::column, "column"},
    {doc::chart::ChartType::columnStacked, "columnStacked"},
    {doc::chart::ChartType::bar, "bar"},
    {doc::chart::ChartType::barStacked, "barStacked"},
    {doc::chart::ChartType::line, "line"},
    {doc::chart::ChartType::area, "area"},
    {doc::chart::ChartType::pie, "pie"},
    {doc::chart::ChartType::doughnut, "doughnut"},
    {doc::chart::ChartType::scatter, "scatter"},
}};

// One app goes through the three states in order: no chart, a chart inserted, and that chart
// selected. Changing needs a selected chart, while inserting works in any state and borrows the
// selected chart's type when there is one.
TEST(ChartTypeForm, OpensOnTheSelectedChartAndAppliesThroughItsCommand) {
    ZuvaApp app = make_app("Sales");
    EXPECT_FALSE(dialogs::Dialog::open("changeChartType", app)) << "no chart is selected";
    auto insert = dialogs::Dialog::open("insertChart", app);
    ASSERT_TRUE(insert);
    EXPECT_EQ(insert->to_json(),
              (Json{{"dialog", "insert"}, {"form", "chartType"}, {"type", "column"}, {"change", false}}));
    EXPECT_EQ(insert->title(), "Insert Chart");
    // Offset 5 is the end of "Sales", so the chart lands after the word, and the selection from 5
    // to 8 below takes in just the chart.
    ASSERT_TRUE(app.run("caret.set", Json{{"pos", {{"story", "body"}, {"path", {0}}, {"off", 5}}}}));
    ASSERT_TRUE(app.run("insert.chart", Json{{"type", "pie"}}));
    ASSERT_TRUE(app.run("select.range", Json{{"anchor", {{"story", "body"}, {"path", {0}}, {"off", 5}}},
                                             {"focus", {{"story", "body"}, {"path", {0}}, {"off", 8}}}}));
    auto change = dialogs::Dialog::open("changeChartType", app);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->title(), "Change Chart Type");
    const auto* f = change->get<dialogs_insert::InsertDialog>();
    ASSERT_TRUE(f && std::holds_alternative<dialogs_chart::ChartTypeForm>(f->form));
    const auto& changing = std::get<dialogs_chart::ChartTypeForm>(f->form);
    EXPECT_EQ(changing.type, doc::chart::ChartType::pie);
    // The same form serves both dialogs. While changing, a tile's click sends `chart.type`; while
    // inserting it sends `insert.chart`.
    EXPECT_EQ(dialogs_chart::chart_type_command(changing, doc::chart::ChartType::scatter),
              (std::pair<std::string_view, Json>{"chart.type", Json{{"type", "scatter"}}}));
    auto again = dialogs::Dialog::open("insertChart", app);
    ASSERT_TRUE(again);
    const auto* g = again->get<dialogs_insert::InsertDialog>();
    ASSERT_TRUE(g && std::holds_alternative<dialogs_chart::ChartTypeForm>(g->form));
    const auto& inserting = std::get<dialogs_chart::ChartTypeForm>(g->form);
    EXPECT_EQ(inserting.type, doc::chart::ChartType::pie) << "a new chart starts on the selected one's type";
    EXPECT_EQ(dialogs_chart::chart_type_command(inserting, inserting.type).first, "insert.chart");
    for (const auto& [type, id] : kChartKindIds) EXPECT_EQ(dialogs_chart::chart_kind_id(type), id);
}

// The nine tiles stand in the grid "chart_types", three a row in the kinds' order, 112 by 92
// points each and 8 points apart across and down.
TEST(ChartTypeForm, TheTilesStandThreeARowEightApartInTheirGrid) {
    ToolkitContext toolkit;
    ZuvaApp app = make_app();
    dialogs_chart::ChartTypeForm f;
    bool grid = false;
    for (int i = 0; i < 2; ++i)
        frame_in_window("chart", 900, 600, [&] {
            (void)dialogs_chart::type_ui(app, f);
            // The table's ID depends on the window it is looked up in, so the lookup has to happen
            // here, inside the frame and after the tiles were drawn.
            grid = ImGui::TableFindByID(ImGui::GetID("chart_types")) != nullptr;
        });
    EXPECT_TRUE(grid);
    const Json items = dialogs::drawn_items();
    auto rect = [&](std::string_view id) { return items["chart." + std::string(id)]["rect"]; };
    for (std::size_t i = 0; i < kChartKindIds.size(); ++i) {
        const Json r = rect(kChartKindIds[i].second), first = rect(kChartKindIds[0].second);
        ASSERT_TRUE(r.is_array() && first.is_array()) << items.dump();
        EXPECT_FLOAT_EQ(r[2].get<float>(), 112) << i;
        EXPECT_FLOAT_EQ(r[3].get<float>(), 92) << i;
        // The remainder gives the column and the quotient the row. Tile 4, the line chart, is in
        // column 1 and row 1, so it stands 120 right of the first tile and 100 below it.
        EXPECT_FLOAT_EQ(r[0].get<float>() - first[0].get<float>(), static_cast<float>(i % 3) * (112 + 8)) << i;
        EXPECT_FLOAT_EQ(r[1].get<float>() - first[1].get<float>(), static_cast<float>(i / 3) * (92 + 8)) << i;
    }
}

TEST(ChartTypeForm, PreviewColoursAreTheThemeAccentsWithTheirOwnFallbacks) {
    ZuvaApp app = make_app();
    auto& colors = app.session->doc.settings.themeColors;
    // The accents follow four other theme colours, so accent 1 is the fifth entry. The list ends
    // there, so accents 2 and 3 are missing and take their own fallbacks. Cutting the list to two
    // entries below takes accent 1 away as well.
    colors = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {10, 20, 30}};
    const auto palette = dialogs_chart::chart_preview_palette(app);
    EXPECT_EQ(palette[0], (theme::Rgba{10, 20, 30, 255}.packed()));
    EXPECT_EQ(palette[1], (theme::Rgba{0xE9, 0x71, 0x32, 255}.packed()));
    EXPECT_EQ(palette[2], (theme::Rgba{0x19, 0x6B, 0x24, 255}.packed()));
    colors.resize(2);
    EXPECT_EQ(dialogs_chart::chart_preview_palette(app)[0], (theme::Rgba{0x15, 0x60, 0x82, 255}.packed()));
}

// The doughnut's hole is the surface of the appearance in force: white, or #1E1E1E when dark.
TEST(ChartTypeForm, TheDoughnutPreviewsHoleIsTheSurfaceColour) {
    ToolkitContext toolkit;
    const std::array<uint32_t, 3> palette{theme::Rgba{200, 0, 0, 255}.packed(), theme::Rgba{0, 200, 0, 255}.packed(),
                                          theme::Rgba{0, 0, 200, 255}.packed()};
    for (const auto& [appearance, hole] : {std::pair{Appearance::light, theme::Rgba{0xFF, 0xFF, 0xFF, 255}},
                                           std::pair{Appearance::dark, theme::Rgba{0x1E, 0x1E, 0x1E, 255}}}) {
        theme::apply(appearance);
        // The list belongs to the test and to no window. It has no draw command to begin with, so
        // one is added before anything is drawn into it.
        ImDrawList dl(ImGui::GetDrawListSharedData());
        dl.AddDrawCmd();
        dialogs_chart::preview(&dl, 0, 0, 76, 60, doc::chart::ChartType::doughnut, palette, 0xFF000000u);
        ASSERT_FALSE(dl.VtxBuffer.empty());
        // The hole is painted last, over the slices, so its colour is on the last vertex. The
        // slices come first, in palette order. Drawing anything after the hole would break this
        // check without the picture being wrong.
        EXPECT_EQ(dl.VtxBuffer.back().col, hole.packed()) << theme::Tokens::get().dark;
        EXPECT_EQ(dl.VtxBuffer.front().col, palette[0]) << "slice A first";
    }
    // The theme is shared by the whole program, so the light one is put back for the tests that
    // follow.
    theme::apply(Appearance::light);
}

// ---- Edit Data ----

using dialogs_chart::ChartDataForm;

TEST(ChartDataForm, CellsShowTheValuesAndMissingOnesEmpty) {
    doc::chart::ChartSpec chart;
    chart.categories = {"North", "", "South"};
    // The values cover a fraction, a missing value inside a series, a series shorter than the
    // categories, a number that would usually print with an exponent, and a negative zero, whose
    // sign has to survive.
    chart.series = {{"Sales", {12.0, 0.25, std::nullopt}}, {"", {1e21, -0.0}}};
    const dialogs_chart::ChartDataForm f = dialogs_chart::ChartDataForm::of(chart);
    EXPECT_EQ(f.names, (std::vector<std::string>{"Sales", ""}));
    // Cells are indexed by row and then by series, the other way round from the chart, which holds
    // its values by series. The third value missing from the second series is filled up with an
    // empty text.
    EXPECT_EQ(f.cells,
              (std::vector<std::vector<std::string>>{{"12", "1000000000000000000000"}, {"0.25", "-0"}, {"", ""}}));
    EXPECT_EQ(dialogs_chart::chart_value_text(0.1), "0.1");
    EXPECT_EQ(dialogs_chart::chart_value_text(-1234.5), "-1234.5");
    // The result is either the arguments or a message as text. Empty cells go back as null, so the
    // shorter series comes back with three values.
    EXPECT_EQ(f.params(),
              (std::variant<Json, std::string>(Json{{"data",
                                                     {{"categories", {"North", "", "South"}},
                                                      {"series",
                                                       {{{"name", "Sales"}, {"values", {12.0, 0.25, nullptr}}},
                                                        {{"name", ""}, {"values", {1e21, -0.0, nullptr}}}}}}}})));
}

// Reading a cell trims it and allows a leading plus. An empty cell is a missing value and not an
// error, while anything else that is no number stops the whole form with a message.
TEST(ChartDataForm, CellsReadAsNumbersOrNameTheFirstBadOne) {
    dialogs_chart::ChartDataForm f;
    f.categories = {"A", "", "C"};
    f.names = {"One", "Two"};
    // One comma counts as the decimal separator and never groups thousands: "3,5" is 3.5 and
    // "1,000" is 1, not a thousand.
    f.cells = {{" 3 ", "3,5"}, {"", "+2"}, {"1,000", ""}};
    const auto good = f.params();
    ASSERT_TRUE(std::holds_alternative<Json>(good));
    EXPECT_EQ(std::get<Json>(good)["data"]["series"][0]["values"], (Json::array({3.0, nullptr, 1.0})));
    EXPECT_EQ(std::get<Json>(good)["data"]["series"][1]["values"], (Json::array({3.5, 2.0, nullptr})));
    // The search goes through one series before the next. In the first case "x" stands in an
    // earlier row, but "inf" belongs to the first series and is named. A row without a category is
    // named by its number counted from 1, hence "2". A second comma, or a comma together with a
    // point, makes a cell unreadable, and words such as inf and nan are no numbers here.
    const std::pair<std::vector<std::vector<std::string>>, const char*> bad[] = {
        {{{"1", "x"}, {"2", "2"}, {"inf", "3"}}, "\u201Cinf\u201D (C, One) isn't a number."},
        {{{"1", "3,5,1"}, {"2", "2"}, {"3", "3"}}, "\u201C3,5,1\u201D (A, Two) isn't a number."},
        {{{"1", "1"}, {"nan", "2"}, {"3", "3"}}, "\u201Cnan\u201D (2, One) isn't a number."},
        {{{"1", "1"}, {"1,000.5", "2"}, {"3", "3"}}, "\u201C1,000.5\u201D (2, One) isn't a number."},
    };
    for (const auto& [cells, message] : bad) {
        f.cells = cells;
        const auto r = f.params();
        ASSERT_TRUE(std::holds_alternative<std::string>(r)) << message;
        EXPECT_EQ(std::get<std::string>(r), message);
    }
}

TEST(ChartDataForm, RowsAndSeriesComeAndGoButNeverTheLast) {
    dialogs_chart::ChartDataForm f;
    f.categories = {"A", "B", "C"};
    f.names = {"S1", "S2", "S3"};
    f.cells = {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}};
    // With three of each, adding a series and then removing the first shows that the names and the
    // cells move together: row 0 goes from 1, 2, 3 and empty to 2, 3 and empty.
    dialogs_chart::detail::add_series(f);
    EXPECT_EQ(f.names.back(), "Series 4");
    EXPECT_EQ(f.cells[2], (std::vector<std::string>{"7", "8", "9", ""}));
    dialogs_chart::detail::remove_series(f, 0);
    EXPECT_EQ(f.names, (std::vector<std::string>{"S2", "S3", "Series 4"}));
    EXPECT_EQ(f.cells[0], (std::vector<std::string>{"2", "3", ""}));
    dialogs_chart::detail::add_row(f);
    EXPECT_EQ(f.categories.back(), "Category 4");
    EXPECT_EQ(f.cells.back(), (std::vector<std::string>(3, "")));
    dialogs_chart::detail::remove_row(f, 1);
    EXPECT_EQ(f.categories, (std::vector<std::string>{"A", "C", "Category 4"}));
    // An index past the end is ignored, so the three rows stay.
    dialogs_chart::detail::remove_row(f, 7);
    EXPECT_EQ(f.categories.size(), 3u);
    f.names = {"only"};
    dialogs_chart::detail::remove_series(f, 0);
    EXPECT_EQ(f.names.size(), 1u) << "the last series stays";
    f.categories = {"only"};
    f.cells.resize(1);
    dialogs_chart::detail::remove_row(f, 0);
    EXPECT_EQ(f.categories.size(), 1u) << "the last row stays";
    // The list is filled straight to the limit of 4,000 rows, and adding one more then does
    // nothing.
    f.categories.assign(4000, "x");
    dialogs_chart::detail::add_row(f);
    EXPECT_EQ(f.categories.size(), 4000u);
}

// The table of the editor: the header's remove buttons enabled from two series on, and the rows
// area drawing only the rows it shows, 24 points each plus the item spacing, at most 280 points
// tall however many categories there are.
TEST(ChartDataForm, TheTableShowsOnlyItsVisibleRowsInAFixedArea) {
    ToolkitContext toolkit;
    ZuvaApp app = make_app();
    dialogs_chart::ChartDataForm f;
    for (int i = 0; i < 100; ++i) {
        f.categories.push_back("C" + std::to_string(i));
        f.cells.push_back({std::to_string(i)});
    }
    f.names = {"Only"};
    const auto draw = [&] { frame_in_window("table", 800, 600, [&] { dialogs_chart::data_ui(app, f); }); };
    for (int i = 0; i < 2; ++i) draw();
    Json items = dialogs::drawn_items();
    EXPECT_EQ(items["chart.removeSeries.0"]["enabled"], false) << "a single series stays";
    ASSERT_TRUE(items.contains("chart.category.0") && items.contains("chart.category.1")) << items.dump();
    // Each row is 24 points high and the toolkit puts its item spacing between rows. With a
    // spacing of 4, for example, that makes 28.
    const float pitch = 24 + ImGui::GetStyle().ItemSpacing.y;
    const float top = items["chart.category.0"]["rect"][1].get<float>();
    EXPECT_FLOAT_EQ(items["chart.category.1"]["rect"][1].get<float>() - top, pitch);
    // Rows whose top lies below the 280 points of the area are not drawn at all.
    int drawn = 0;
    for (int i = 0; i < 100; ++i)
        if (items.contains("chart.category." + std::to_string(i))) ++drawn;
    // A spacing of 4 would let 280 / 28 = 10 whole rows fit. The two extra allow for rows that are
    // cut off at the top and the bottom edge.
    EXPECT_LE(drawn, static_cast<int>(280 / pitch) + 2);
    EXPECT_FALSE(items.contains("chart.category.99"));
    const Json add = items["chart.addRow"]["rect"];
    ASSERT_TRUE(add.is_array());
    // The button for a new row stands right below the rows area. Its top therefore tells the
    // area's height without the area itself being noted: at least 280 points, and less than 40
    // more.
    EXPECT_GE(add[1].get<float>(), top + 280) << "the area keeps its full height";
    EXPECT_LT(add[1].get<float>(), top + 280 + 40) << "and no more";

    dialogs_chart::detail::add_series(f);
    for (int i = 0; i < 2; ++i) draw();
    items = dialogs::drawn_items();
    EXPECT_EQ(items["chart.removeSeries.0"]["enabled"], true);
    EXPECT_EQ(items["chart.removeSeries.1"]["enabled"], true);
}

// The header row: "Categories" in a 96 × 20 box, 22 points of room above the rows' "×" buttons,
// then per series its name box, 96 × 20 like the value boxes under it, and its "×" button,
// 22 × 20; each name box stands over its series' values.
TEST(ChartDataForm, TheHeaderHoldsBoxesOfTheRowsSizes) {
    ToolkitContext toolkit;
    ZuvaApp app = make_app();
    dialogs_chart::ChartDataForm f;
    f.categories = {"North", "South"};
    f.names = {"Sales", ""};
    f.cells = {{"1", "2"}, {"3", "4"}};
    for (int i = 0; i < 2; ++i) frame_in_window("table", 800, 600, [&] { dialogs_chart::data_ui(app, f); });
    const Json items = dialogs::drawn_items();
    // A missing item is reported by an EXPECT and answered with zeros, because an ASSERT returns
    // without a value and cannot be used in a function that has one to give.
    const auto rect = [&](const std::string& key) {
        const Json r = items[key]["rect"];
        EXPECT_TRUE(r.is_array()) << key << " in " << items.dump();
        return r.is_array()
                   ? std::array<float, 4>{r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()}
                   : std::array<float, 4>{};
    };
    const auto caption = rect("chart.categories");
    EXPECT_FLOAT_EQ(caption[2], 96);
    EXPECT_FLOAT_EQ(caption[3], 20);
    // The second series has an empty name, which must not make its box narrower or move the button
    // after it.
    for (int s = 0; s < 2; ++s) {
        const auto name = rect("chart.name." + std::to_string(s));
        const auto cell = rect("chart.cell.0." + std::to_string(s));
        const auto remove = rect("chart.removeSeries." + std::to_string(s));
        EXPECT_FLOAT_EQ(name[2], 96) << s;
        EXPECT_FLOAT_EQ(name[3], 20) << s;
        EXPECT_FLOAT_EQ(name[0], cell[0]) << "the name box stands over its values";
        EXPECT_FLOAT_EQ(remove[2], 22);
        EXPECT_FLOAT_EQ(remove[3], 20);
        EXPECT_FLOAT_EQ(name[1], caption[1]) << "one row";
    }
    EXPECT_FLOAT_EQ(caption[0], rect("chart.category.0")[0]);
}

// A data row: its category box when the form has the category, its "×" button, then its value
// boxes, each box 96 × 20 with 22 points of room after it; the button asks for the row's removal
// only while removing is allowed, and removes nothing itself.
TEST(ChartDataForm, ARowDrawsWhatTheFormHasOfIt) {
    ToolkitContext toolkit;
    ChartDataForm f;
    // There are four rows of cells but three categories. Row 1 has an empty category, which still
    // gets its box, while row 3 has none and starts with its button.
    f.categories = {"North", "", "South"};
    f.names = {"Sales", "Costs"};
    f.cells = {{"1", "2"}, {"3", "4"}, {"5", "6"}, {"7", "8"}};
    struct Case {
        std::size_t row;
        bool category;
    };
    for (const Case& c : {Case{1, true}, Case{3, false}}) {
        std::optional<std::size_t> request;
        frame_in_window("row", 800, 200, [&] { dialogs_chart::chart_data_row(f, c.row, true, request); });
        const Json items = dialogs::drawn_items();
        const std::string r = std::to_string(c.row);
        EXPECT_EQ(items.contains("chart.category." + r), c.category) << r;
        ASSERT_TRUE(items.contains("chart.removeRow." + r) && items.contains("chart.cell." + r + ".1")) << r;
        const Json remove = items["chart.removeRow." + r]["rect"];
        const Json first = items["chart.cell." + r + ".0"]["rect"], second = items["chart.cell." + r + ".1"]["rect"];
        const float spacing = ImGui::GetStyle().ItemSpacing.x;
        EXPECT_FLOAT_EQ(first[0].get<float>(), remove[0].get<float>() + 22 + spacing) << r;
        // From one value box to the next there is the box of 96, an item spacing, the 22 points
        // that match the series' button in the header, and another spacing.
        EXPECT_FLOAT_EQ(second[0].get<float>() - first[0].get<float>(), 96 + spacing + 22 + spacing) << r;
        for (const Json& box : {first, second}) {
            EXPECT_FLOAT_EQ(box[2].get<float>(), 96);
            EXPECT_FLOAT_EQ(box[3].get<float>(), 20);
        }
        if (c.category) {
            const Json category = items["chart.category." + r]["rect"];
            EXPECT_FLOAT_EQ(category[2].get<float>(), 96);
            EXPECT_FLOAT_EQ(category[3].get<float>(), 20);
            EXPECT_FLOAT_EQ(remove[0].get<float>(), category[0].get<float>() + 96 + spacing);
        }
        EXPECT_FALSE(request);
    }
    // A click on the third row's "×": its removal is asked for, only while removing is allowed.
    for (const bool allowed : {true, false}) {
        std::optional<std::size_t> request;
        std::optional<ImVec2> at;
        // The first frame finds out where the button is, the second puts the pointer over it, the
        // third presses and the fourth releases. The toolkit counts the click at the release, so
        // the request comes in the last frame.
        for (int step = 0; step < 4; ++step) {
            ImGuiIO& io = ImGui::GetIO();
            if (at) io.MousePos = *at;
            io.MouseDown[0] = step == 2;
            frame_in_window("row", 800, 200, [&] { dialogs_chart::chart_data_row(f, 2, allowed, request); });
            const Json remove = dialogs::drawn_items()["chart.removeRow.2"]["rect"];
            // The middle of a button of 22 × 20.
            at = ImVec2(remove[0].get<float>() + 11, remove[1].get<float>() + 10);
        }
        EXPECT_EQ(request, allowed ? std::optional<std::size_t>(2) : std::nullopt) << allowed;
        EXPECT_EQ(f.categories.size(), 3u) << "nothing removed while drawing";
    }
}

// The names the editor gives new rows and series, and its refusal of a cell, follow the
// interface language; what is typed and stored stays as it is.
TEST(ChartDataForm, NewNamesAndTheRefusalAreInTheInterfaceLanguage) {
    struct Case {
        const char* lang;
        const char* category;
        const char* series;
        const char* refusal;
    };
    // Null means that the text is not compared for that language; the check that the refusal is
    // not the English one still applies to all three.
    const Case cases[] = {
        {"de", "Kategorie 2", "Reihe 2", "\u201Ex\u201C (Nord, Umsatz) ist keine Zahl."},
        {"fr", "Cat\u00E9gorie 2", "S\u00E9rie 2", "\u00AB x \u00BB (Nord, Umsatz) n\u2019est pas un nombre."},
        {"ja", "\u9805\u76EE 2", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // The language is a setting of the whole program, so the new names and the message pick it
        // up without being told. It is set to English again after the loop, since other tests
        // compare English texts.
        i18n::CURRENT = *i18n::Lang::from_code(c.lang);
        dialogs_chart::ChartDataForm f;
        f.categories = {"Nord"};
        f.names = {"Umsatz"};
        // A single cell that is no number is enough to get the refusal, which has to quote the
        // cell, the category and the series as they were typed.
        f.cells = {{"x"}};
        dialogs_chart::detail::add_row(f);
        dialogs_chart::detail::add_series(f);
        EXPECT_EQ(f.categories.back(), c.category) << c.lang;
        if (c.series) {
            EXPECT_EQ(f.names.back(), c.series) << c.lang;
        }
        const auto r = f.params();
        ASSERT_TRUE(std::holds_alternative<std::string>(r)) << c.lang;
        if (c.refusal) {
            EXPECT_EQ(std::get<std::string>(r), c.refusal) << c.lang;
        }
        EXPECT_EQ(std::get<std::string>(r).find("isn't"), std::string::npos) << c.lang << " shows English";
    }
    i18n::CURRENT = i18n::english();
}

// ---- Content Control Properties ----

using dialogs_controls::ControlForm;

}  // namespace
namespace dialogs_controls {
// Descriptions the engine never gives (members of other types, entries that are not objects).
struct ControlFormDescriptions {
    static ControlForm of(const Json& described) { return ControlForm::of(described); }
};
}  // namespace dialogs_controls
namespace {
using dialogs_controls::ControlFormDescriptions;

// Reading is lenient and sending is strict: a member of the wrong type becomes an empty or false
// one, and blank entries are sorted out when the arguments are made.
TEST(ControlForm, ReadsTheDescriptionAndSendsWhatTheKindHas) {
    const Json described = Json::parse(R"({"type": "dropDown", "title": "Colour", "tag": "c", "lockDelete": true,
        "lockEdit": "yes", "placeholder": "  ", "start": {"story": "body", "path": [0], "off": 2},
        "items": [{"display": "Red", "value": ""}, {"display": "Green", "value": "g"}, {"display": "  ", "value": "x"},
                  {"value": "only"}, 5, "Blue"]})");
    ControlForm f = ControlFormDescriptions::of(described);
    EXPECT_EQ(f.kind, "dropDown");
    EXPECT_TRUE(f.lock_delete);
    EXPECT_FALSE(f.lock_edit) << "a member of another type reads as false";
    // All six entries stay in the form, even the number and the bare text, which become entries
    // with an empty display and an empty value.
    ASSERT_EQ(f.items.size(), 6u);
    EXPECT_EQ(f.items[3].display, "");
    EXPECT_EQ(f.items[3].value, "only");
    EXPECT_EQ(f.items[4].display, "");
    EXPECT_EQ(f.items[5].value, "");
    // Two of the six entries are left. "Red" has no value of its own and sends its display as the
    // value, while the other four have a blank display and are dropped.
    EXPECT_EQ(f.params(), Json::parse(R"({"at": {"story": "body", "path": [0], "off": 2}, "title": "Colour",
        "tag": "c", "lockDelete": true, "lockEdit": false, "temporary": false,
        "items": [{"display": "Red", "value": "Red"}, {"display": "Green", "value": "g"}]})"))
        << "blank displays and a blank placeholder are left out";
    EXPECT_EQ(dialogs::json(f)["items"][1], (Json{{"display", "Green"}, {"value", "g"}}));

    const std::pair<const char*, Json> kinds[] = {
        {"date", Json{{"format", "d.M.yyyy"}}},
        {"plainText", Json{{"multiLine", true}}},
        {"checkBox", Json{{"checkedSymbol", "x"}, {"uncheckedSymbol", "o"}}},
        {"richText", Json::object()},
    };
    // Every option is set on every kind, so an option sent by a kind that does not have it would
    // show up as an extra member.
    for (const auto& [kind, extra] : kinds) {
        ControlForm k = ControlFormDescriptions::of(Json{{"type", kind}});
        EXPECT_TRUE(k.at.is_null());
        k.format = "d.M.yyyy";
        k.multi_line = true;
        k.checked_symbol = "x";
        k.unchecked_symbol = "o";
        // The placeholder is tested for being blank but is not trimmed, so the spaces around its
        // text are sent along.
        k.placeholder = " Type here ";
        Json expected{{"at", nullptr},
                      {"title", ""},
                      {"tag", ""},
                      {"lockDelete", false},
                      {"lockEdit", false},
                      {"temporary", false},
                      {"placeholder", " Type here "}};
        for (const auto& [key, value] : extra.items()) expected[key] = value;
        EXPECT_EQ(k.params(), expected) << kind;
    }
    // A description that is not an object at all gives an empty form and throws nothing.
    EXPECT_EQ(ControlFormDescriptions::of(Json("nonsense")).kind, "");
}

TEST(ControlForm, OpensOnlyInAControl) {
    ZuvaApp app = make_app("Pick one");
    // The dialog does not open without a control at the caret, and the reason goes to the status
    // line instead.
    EXPECT_FALSE(dialogs::Dialog::open("controlProperties", app));
    EXPECT_EQ(app.status_message, std::optional<std::string>("Put the caret in a content control first."));
    // Offset 8 is the end of "Pick one". The command inserts the control there and leaves the
    // caret where the dialog finds it, so no further caret move is needed.
    ASSERT_TRUE(app.run("caret.set", Json{{"pos", {{"story", "body"}, {"path", {0}}, {"off", 8}}}}));
    ASSERT_TRUE(app.run("developer.dropDown", Json{{"title", "Colour"}, {"items", {"Red", "Green"}}}));
    auto d = dialogs::Dialog::open("controlProperties", app);
    ASSERT_TRUE(d);
    const Json j = d->to_json()["form"];
    EXPECT_EQ(d->to_json()["dialog"], "control");
    EXPECT_EQ(j["kind"], "dropDown");
    EXPECT_EQ(j["title"], "Colour");
    EXPECT_EQ(j["items"].size(), 2u) << j.dump();
    EXPECT_TRUE(j["at"].is_object()) << j.dump();
}

// The confirm row: Cancel at the right edge, OK to its left, both drawn in every frame; Escape
// closes the dialog without applying anything, in the frame OK is drawn too.
TEST(ControlForm, EscapeClosesWithoutApplyingAndTheRowKeepsBothButtons) {
    DialogFrames frames;
    ZuvaApp app = make_app("Pick one");
    ASSERT_TRUE(app.run("caret.set", Json{{"pos", {{"story", "body"}, {"path", {0}}, {"off", 8}}}}));
    ASSERT_TRUE(app.run("developer.dropDown", Json{{"title", "Colour"}, {"items", {"Red", "Green"}}}));
    ASSERT_TRUE(dialogs::open_named(app, "controlProperties"));
    // The pointer leads into the open dialog and is good only while that dialog exists, so it is
    // not used after Escape.
    auto* form = app.dialog->get<dialogs_controls::ControlForm>();
    ASSERT_TRUE(form);
    // The title is changed in the form alone. If closing applied the form, the document would have
    // "Shade" at the end.
    form->title = "Shade";
    frames(app);
    frames(app, true);
    EXPECT_FALSE(app.dialog);
    // Both items are looked up after the frame that closed the dialog, which shows that the row
    // was still drawn completely in it.
    const Json ok = frames.item("confirm")["rect"], cancel = frames.item("cancel")["rect"];
    ASSERT_TRUE(ok.is_array() && cancel.is_array());
    EXPECT_LT(ok[0].get<float>() + ok[2].get<float>(), cancel[0].get<float>() + 1) << "OK left of Cancel";
    // The title is asked of the engine, which describes the control in the document, and not read
    // from a form.
    const Json described = *app.session->run("developer.control", Json::object());
    EXPECT_EQ(described["title"], "Colour") << "nothing applied";
}

// Escape closes the dialog also while a colour dialog is open (this dialog has no colour of its
// own for one to be answering).
TEST(ControlForm, EscapeClosesWhateverElseIsOpen) {
    DialogFrames frames;
    ZuvaApp app = make_app("Pick one");
    ASSERT_TRUE(app.run("caret.set", Json{{"pos", {{"story", "body"}, {"path", {0}}, {"off", 8}}}}));
    ASSERT_TRUE(app.run("developer.dropDown", Json{{"title", "Colour"}, {"items", {"Red"}}}));
    ASSERT_TRUE(dialogs::open_named(app, "controlProperties"));
    // The colour dialog is put in place directly. A frame without Escape comes first, to show that
    // having it open does not close this dialog by itself.
    app.colors = std::make_unique<colors::ColorsDialog>(colors::Target::cmd("format.color"), std::nullopt);
    frames(app);
    ASSERT_TRUE(app.dialog);
    frames(app, true);
    EXPECT_FALSE(app.dialog);
}

// A click on OK applies the form, also when Escape comes in the same frame; a refused form stays
// open as it was, its refusal in the status line.
TEST(ControlForm, EveryClickOnOkApplies) {
    struct Case {
        const char* what;
        bool escape, refused;
        const char* title_after;
        bool open_after;
    };
    const Case cases[] = {
        {"a click", false, false, "Shade", false},
        {"a click with Escape", true, false, "Shade", false},
        {"a refused click", false, true, "Colour", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogFrames frames;
        ZuvaApp app = make_app("Pick one");
        ASSERT_TRUE(app.run("caret.set", Json{{"pos", {{"story", "body"}, {"path", {0}}, {"off", 8}}}}));
        ASSERT_TRUE(app.run("developer.dropDown", Json{{"title", "Colour"}, {"items", {"Red", "Green"}}}));
        ASSERT_TRUE(dialogs::open_named(app, "controlProperties"));
        auto* form = app.dialog->get<dialogs_controls::ControlForm>();
        ASSERT_TRUE(form);
        form->title = "Shade";
        // The document has no paragraph 7, so applying the form to this place is refused.
        if (c.refused) form->at = Json{{"story", "body"}, {"path", {7}}, {"off", 0}};
        const Json opened = app.dialog->to_json();
        // The button's place is read after a few frames, once the dialog has had time to settle,
        // since the click below is aimed at it.
        for (int i = 0; i < 3; ++i) frames(app);
        const Json r = frames.item("confirm")["rect"];
        ASSERT_TRUE(r.is_array());
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(r[0].get<float>() + r[2].get<float>() / 2, r[1].get<float>() + r[3].get<float>() / 2);
        // A click takes three frames: one with the pointer over the button, one with the mouse
        // button down and one with it up again. Escape is sent in the last of them, where the
        // click and the key compete.
        frames(app);
        io.MouseDown[0] = true;
        frames(app);
        io.MouseDown[0] = false;
        frames(app, c.escape);  // the click lands in this frame
        EXPECT_EQ(bool(app.dialog), c.open_after);
        if (c.open_after) {
            // The snapshot was taken before the click, so equality shows that a refusal neither
            // resets nor changes what was typed.
            EXPECT_EQ(app.dialog->to_json(), opened) << "the form as it was";
            ASSERT_TRUE(app.status_message);
            EXPECT_FALSE(app.status_message->empty());
        }
        // The document has the final word: the new title after both accepted clicks, the old one
        // after the refused click.
        const Json described = *app.session->run("developer.control", Json::object());
        EXPECT_EQ(described["title"], c.title_after);
    }
}

// OK is filled with the same blue and captioned in white in both themes, while the pointer is away
// from it and while it is over it.
TEST(ControlForm, OkKeepsItsBlueAndWhiteInEveryTheme) {
    constexpr ImU32 kFill = IM_COL32(0x3B, 0x5B, 0xDB, 0xFF), kWhite = IM_COL32(0xFF, 0xFF, 0xFF, 0xFF);
    for (const auto appearance : {Appearance::light, Appearance::dark}) {
        for (const bool over : {false, true}) {
            SCOPED_TRACE(std::string(appearance == Appearance::dark ? "dark" : "light") + (over ? " over" : " away"));
            DialogFrames frames;
            // The theme is set before the dialog is first drawn, so that none of its frames use
            // the colours of the round before.
            theme::apply(appearance);
            ZuvaApp app = make_app("Pick one");
            ASSERT_TRUE(app.run("caret.set", Json{{"pos", {{"story", "body"}, {"path", {0}}, {"off", 8}}}}));
            ASSERT_TRUE(app.run("developer.dropDown", Json{{"items", {"Red"}}}));
            ASSERT_TRUE(dialogs::open_named(app, "controlProperties"));
            ImGuiIO& io = ImGui::GetIO();
            io.MousePos = ImVec2(-100, -100);
            for (int i = 0; i < 3; ++i) frames(app);
            const Json r = frames.item("confirm")["rect"];
            ASSERT_TRUE(r.is_array());
            const ImRect ok(r[0].get<float>(), r[1].get<float>(), r[0].get<float>() + r[2].get<float>(),
                            r[1].get<float>() + r[3].get<float>());
            if (over) {
                // Two frames follow the move, so that the draw data read below comes from a frame
                // in which the button already shows as hovered.
                io.MousePos = ok.GetCenter();
                frames(app);
                frames(app);
            }
            // The solid fills and the glyphs drawn inside the button.
            std::set<ImU32> fills, glyphs;
            // The toolkit draws solid shapes with the texture coordinate of one white pixel, and
            // glyphs with those of their letters. Comparing a vertex with that pixel tells the two
            // apart.
            const ImVec2 white = io.Fonts->TexUvWhitePixel;
            const ImDrawData* data = ImGui::GetDrawData();
            for (int l = 0; data && l < data->CmdListsCount; ++l)
                for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
                    // The margins shrink the button's rectangle on all sides, and negative ones
                    // widen it. Fills are taken up to half a pixel outside, as their corner points
                    // lie on the edge; glyphs are taken only well within the rounding, where no
                    // outline reaches.
                    const auto inside = [&](float across, float down) {
                        return v.pos.x >= ok.Min.x + across && v.pos.x <= ok.Max.x - across &&
                               v.pos.y >= ok.Min.y + down && v.pos.y <= ok.Max.y - down;
                    };
                    // The outline, drawn along the edge and round the corners, is neither.
                    if (v.uv.x == white.x && v.uv.y == white.y) {
                        if (inside(-0.5f, -0.5f)) fills.insert(v.col);
                    } else if (inside(ImGui::GetStyle().FrameRounding + 1, 2)) {
                        glyphs.insert(v.col);
                    }
                }
            EXPECT_TRUE(fills.count(kFill)) << "filled with the blue";
            // The check against the accent counts only in the dark theme, where the button must
            // not take the theme's own colour.
            EXPECT_FALSE(fills.count(theme::Tokens::get().accent.packed()) && theme::Tokens::get().dark)
                << "not the dark theme's accent";
            // The sets must be equal, so a caption in a second colour fails, and so does a button
            // without a caption.
            EXPECT_EQ(glyphs, std::set<ImU32>{kWhite}) << "captioned in white";
            theme::apply(Appearance::light);
        }
    }
}

}  // namespace
}  // namespace quirewell::interface
