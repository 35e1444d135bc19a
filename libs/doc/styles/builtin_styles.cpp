// The built-in style set of a new document, kept as one table, and the completion of a style
// sheet read from a file with the built-in gallery styles.
#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>

#include "base/ascii.hpp"
#include "doc/styles/style_sheet.hpp"
#include "doc/text/chars.hpp"

namespace quirewell::doc::styles {
namespace {

using props::Rgb;

// Paragraph properties a built-in style sets. `line` is a multiple of lines; `keep` sets both
// keep-with-next and keep-lines; `rule` draws top and bottom lines of that colour 10 pt away;
// `headerTabs` gives the centre and right stops of headers and footers.
struct ParaRow {
    // An empty optional is copied as empty by `para_of`, so the style leaves that property unset.
    // Zero is a real value: Heading8 sets `before` to 0, while Title does not set it at all.
    std::optional<float> before{};
    std::optional<float> after{};
    std::optional<float> line{};
    std::optional<float> left{};
    std::optional<float> right{};
    std::optional<props::Align> align{};
    // The flags can turn a property on but not off. `para_of` writes it only when the flag is
    // true, so false means "not set here", not an explicit "off".
    bool contextual = false;
    bool keep = false;
    // Counted from zero: Heading1 has 0 and Heading9 has 8. TOCHeading is based on Heading1 and
    // sets 9 so that it does not keep the 0 of its base.
    std::optional<std::uint8_t> outline{};
    bool headerTabs = false;
    std::optional<Rgb> rule{};
};

// Character properties a built-in style sets, read by `chr_of`. An empty `font`, an empty optional
// or a false flag leaves the property unset in the style. Sizes are in points, and `spacing` may
// be negative, as in Title (-0.5).
struct ChrRow {
    std::string_view font{};
    std::optional<float> size{};
    bool bold = false;
    bool italic = false;
    std::optional<Rgb> color{};
    std::optional<float> spacing{};
    std::optional<float> kern{};
    bool smallCaps = false;
    bool underline = false;
    bool superscript = false;
};

// The conditional parts of a table style, by family.
enum class Cond : std::uint8_t { none, grid, plain, gridLight, gridAccent, listAccent };

// `dark` and `light` are read only for the two accent families; the other families use fixed greys
// or no colour. The accent rows fill this struct by position, so the order cond, dark, light has
// to stay.
struct TableRow {
    Cond cond = Cond::none;
    Rgb dark{};
    Rgb light{};
};

// One built-in style, turned into a `Style` by `style_of`. The rows use designated initialisers,
// which must follow the order of declaration, so moving a field here means reordering it in the
// rows too. An empty `basedOn`, `next` or `linked` means there is no such reference.
struct Row {
    std::string_view id{};
    std::string_view name{};
    StyleKind kind = StyleKind::paragraph;
    std::string_view basedOn{};
    std::string_view next{};
    std::string_view linked{};
    // The marker has to be negative because 0 is in use: Normal has priority 0. TableNormal is the
    // row that leaves this at -1.
    int priority = -1;  // -1: none
    bool quick = false;
    bool hidden = false;
    ParaRow para{};
    ChrRow chr{};
    TableRow table{};
};

constexpr auto P = StyleKind::paragraph;
constexpr auto C = StyleKind::character;
constexpr auto T = StyleKind::table;
constexpr Rgb kBlue{15, 71, 97}, kGrey89{89, 89, 89}, kGrey39{39, 39, 39}, kGrey64{64, 64, 64};
constexpr Rgb kBlueDark{21, 96, 130}, kBlueLight{193, 228, 245};
constexpr Rgb kOrangeDark{233, 113, 50}, kOrangeLight{251, 226, 213};
constexpr Rgb kGreenDark{25, 107, 36}, kGreenLight{193, 240, 200};
constexpr Rgb kPurpleDark{113, 46, 141}, kPurpleLight{229, 210, 238};
// Both values are written out because they differ from the sheet defaults set in `builtin`, which
// are 8 pt after and 1.15 lines. `before` stays unset.
constexpr ParaRow kTight{.after = 0, .line = 1.0f};
// Must stay equal to the id of the default character style's row, because the other character
// styles name it in `basedOn`.
constexpr std::string_view DPF = "DefaultParagraphFont";

// clang-format off
const Row kRows[] = {
    {.id = "Normal", .name = "Normal", .kind = P, .priority = 0, .quick = true},
    {.id = "DefaultParagraphFont", .name = "Default Paragraph Font", .kind = C, .priority = 1, .hidden = true},
    {.id = "NoSpacing", .name = "No Spacing", .kind = P, .basedOn = "Normal", .priority = 1, .quick = true,
     .para = kTight},
    {.id = "Heading1", .name = "Heading 1", .kind = P, .basedOn = "Normal", .next = "Normal", .linked = "Heading1Char",
     .priority = 10, .quick = true, .para = {.before = 18, .after = 4, .keep = true, .outline = 0},
     .chr = {.font = "Aptos Display", .size = 20, .color = kBlue}},
    {.id = "Heading2", .name = "Heading 2", .kind = P, .basedOn = "Normal", .next = "Normal", .linked = "Heading2Char",
     .priority = 11, .quick = true, .para = {.before = 8, .after = 4, .keep = true, .outline = 1},
     .chr = {.font = "Aptos Display", .size = 16, .color = kBlue}},
    {.id = "Heading3", .name = "Heading 3", .kind = P, .basedOn = "Normal", .next = "Normal", .linked = "Heading3Char",
     .priority = 12, .quick = true, .para = {.before = 8, .after = 4, .keep = true, .outline = 2},
     .chr = {.font = "Aptos", .size = 14, .color = kBlue}},
    {.id = "Heading4", .name = "Heading 4", .kind = P, .basedOn = "Normal", .next = "Normal", .linked = "Heading4Char",
     .priority = 13, .para = {.before = 4, .after = 2, .keep = true, .outline = 3},
     .chr = {.font = "Aptos", .size = 12, .italic = true, .color = kBlue}},
    {.id = "Heading5", .name = "Heading 5", .kind = P, .basedOn = "Normal", .next = "Normal", .linked = "Heading5Char",
     .priority = 14, .para = {.before = 4, .after = 2, .keep = true, .outline = 4},
     .chr = {.font = "Aptos", .size = 12, .color = kBlue}},
    {.id = "Heading6", .name = "Heading 6", .kind = P, .basedOn = "Normal", .next = "Normal", .linked = "Heading6Char",
     .priority = 15, .para = {.before = 2, .after = 0, .keep = true, .outline = 5},
     .chr = {.font = "Aptos", .size = 12, .italic = true, .color = kGrey89}},
    {.id = "Heading7", .name = "Heading 7", .kind = P, .basedOn = "Normal", .next = "Normal", .linked = "Heading7Char",
     .priority = 16, .para = {.before = 2, .after = 0, .keep = true, .outline = 6},
     .chr = {.font = "Aptos", .size = 12, .color = kGrey89}},
    {.id = "Heading8", .name = "Heading 8", .kind = P, .basedOn = "Normal", .next = "Normal", .linked = "Heading8Char",
     .priority = 17, .para = {.before = 0, .after = 0, .keep = true, .outline = 7},
     .chr = {.font = "Aptos", .size = 12, .italic = true, .color = kGrey39}},
    {.id = "Heading9", .name = "Heading 9", .kind = P, .basedOn = "Normal", .next = "Normal", .linked = "Heading9Char",
     .priority = 18, .para = {.before = 0, .after = 0, .keep = true, .outline = 8},
     .chr = {.font = "Aptos", .size = 12, .color = kGrey39}},
    {.id = "Title", .name = "Title", .kind = P, .basedOn = "Normal", .next = "Normal", .priority = 10, .quick = true,
     .para = {.after = 4, .line = 1.0f, .contextual = true},
     .chr = {.font = "Aptos Display", .size = 28, .spacing = -0.5f, .kern = 14}},
    {.id = "Subtitle", .name = "Subtitle", .kind = P, .basedOn = "Normal", .next = "Normal", .priority = 11,
     .quick = true, .chr = {.size = 14, .color = kGrey89, .spacing = 0.75f}},
    {.id = "SubtleEmphasis", .name = "Subtle Emphasis", .kind = C, .basedOn = DPF, .priority = 19, .quick = true,
     .chr = {.italic = true, .color = kGrey64}},
    {.id = "Emphasis", .name = "Emphasis", .kind = C, .basedOn = DPF, .priority = 20, .quick = true,
     .chr = {.italic = true}},
    {.id = "IntenseEmphasis", .name = "Intense Emphasis", .kind = C, .basedOn = DPF, .priority = 21, .quick = true,
     .chr = {.italic = true, .color = kBlue}},
    {.id = "Strong", .name = "Strong", .kind = C, .basedOn = DPF, .priority = 22, .quick = true,
     .chr = {.bold = true}},
    {.id = "Quote", .name = "Quote", .kind = P, .basedOn = "Normal", .next = "Normal", .priority = 29, .quick = true,
     .para = {.before = 8, .align = props::Align::center}, .chr = {.italic = true, .color = kGrey64}},
    {.id = "IntenseQuote", .name = "Intense Quote", .kind = P, .basedOn = "Normal", .next = "Normal", .priority = 30,
     .quick = true,
     .para = {.before = 18, .after = 18, .left = 43.2f, .right = 43.2f, .align = props::Align::center,
              .rule = kBlue},
     .chr = {.italic = true, .color = kBlue}},
    {.id = "SubtleReference", .name = "Subtle Reference", .kind = C, .basedOn = DPF, .priority = 31, .quick = true,
     .chr = {.color = Rgb{90, 90, 90}, .smallCaps = true}},
    {.id = "IntenseReference", .name = "Intense Reference", .kind = C, .basedOn = DPF, .priority = 32, .quick = true,
     .chr = {.bold = true, .color = kBlue, .spacing = 0.25f, .smallCaps = true}},
    {.id = "BookTitle", .name = "Book Title", .kind = C, .basedOn = DPF, .priority = 33, .quick = true,
     .chr = {.bold = true, .italic = true, .spacing = 0.25f}},
    {.id = "ListParagraph", .name = "List Paragraph", .kind = P, .basedOn = "Normal", .priority = 34, .quick = true,
     .para = {.left = 36, .contextual = true}},
    {.id = "Hyperlink", .name = "Hyperlink", .kind = C, .basedOn = DPF, .priority = 99,
     .chr = {.color = Rgb{70, 120, 134}, .underline = true}},
    {.id = "Caption", .name = "Caption", .kind = P, .basedOn = "Normal", .next = "Normal", .priority = 35,
     .para = {.after = 10, .line = 1.0f}, .chr = {.size = 9, .italic = true, .color = Rgb{14, 40, 65}}},
    {.id = "Header", .name = "Header", .kind = P, .basedOn = "Normal", .priority = 99,
     .para = {.after = 0, .line = 1.0f, .headerTabs = true}},
    {.id = "Footer", .name = "Footer", .kind = P, .basedOn = "Normal", .priority = 99,
     .para = {.after = 0, .line = 1.0f, .headerTabs = true}},
    {.id = "FootnoteText", .name = "Footnote Text", .kind = P, .basedOn = "Normal", .priority = 99, .para = kTight,
     .chr = {.size = 10}},
    {.id = "FootnoteReference", .name = "Footnote Reference", .kind = C, .basedOn = DPF, .priority = 99,
     .chr = {.superscript = true}},
    {.id = "EndnoteText", .name = "Endnote Text", .kind = P, .basedOn = "Normal", .priority = 99, .para = kTight,
     .chr = {.size = 10}},
    {.id = "EndnoteReference", .name = "Endnote Reference", .kind = C, .basedOn = DPF, .priority = 99,
     .chr = {.superscript = true}},
    {.id = "TOCHeading", .name = "TOC Heading", .kind = P, .basedOn = "Heading1", .next = "Normal", .priority = 39,
     .para = {.before = 12, .outline = 9}},
    {.id = "TOC1", .name = "TOC 1", .kind = P, .basedOn = "Normal", .next = "Normal", .priority = 39,
     .para = {.after = 5, .left = 0}},
    {.id = "TOC2", .name = "TOC 2", .kind = P, .basedOn = "Normal", .next = "Normal", .priority = 39,
     .para = {.after = 5, .left = 12}},
    {.id = "TOC3", .name = "TOC 3", .kind = P, .basedOn = "Normal", .next = "Normal", .priority = 39,
     .para = {.after = 5, .left = 24}},
    {.id = "TOC4", .name = "TOC 4", .kind = P, .basedOn = "Normal", .next = "Normal", .priority = 39,
     .para = {.after = 5, .left = 36}},
    {.id = "TOC5", .name = "TOC 5", .kind = P, .basedOn = "Normal", .next = "Normal", .priority = 39,
     .para = {.after = 5, .left = 48}},
    {.id = "TOC6", .name = "TOC 6", .kind = P, .basedOn = "Normal", .next = "Normal", .priority = 39,
     .para = {.after = 5, .left = 60}},
    {.id = "TOC7", .name = "TOC 7", .kind = P, .basedOn = "Normal", .next = "Normal", .priority = 39,
     .para = {.after = 5, .left = 72}},
    {.id = "TOC8", .name = "TOC 8", .kind = P, .basedOn = "Normal", .next = "Normal", .priority = 39,
     .para = {.after = 5, .left = 84}},
    {.id = "TOC9", .name = "TOC 9", .kind = P, .basedOn = "Normal", .next = "Normal", .priority = 39,
     .para = {.after = 5, .left = 96}},
    {.id = "TableGrid", .name = "Table Grid", .kind = T, .priority = 59, .para = kTight,
     .table = {.cond = Cond::grid}},
    {.id = "TableNormal", .name = "Normal Table", .kind = T, .hidden = true},
    {.id = "PlainTable1", .name = "Plain Table 1", .kind = T, .basedOn = "TableNormal", .priority = 60,
     .para = kTight, .table = {.cond = Cond::plain}},
    {.id = "GridTable1Light", .name = "Grid Table 1 Light", .kind = T, .basedOn = "TableNormal", .priority = 60,
     .para = kTight, .table = {.cond = Cond::gridLight}},
    {.id = "GridTable4AccentBlue", .name = "Grid Table 4 \u2013 Blue", .kind = T, .basedOn = "TableNormal",
     .priority = 60, .para = kTight, .table = {Cond::gridAccent, kBlueDark, kBlueLight}},
    {.id = "ListTable3AccentBlue", .name = "List Table 3 \u2013 Blue", .kind = T, .basedOn = "TableNormal",
     .priority = 60, .para = kTight, .table = {Cond::listAccent, kBlueDark, kBlueLight}},
    {.id = "GridTable4AccentOrange", .name = "Grid Table 4 \u2013 Orange", .kind = T, .basedOn = "TableNormal",
     .priority = 60, .para = kTight, .table = {Cond::gridAccent, kOrangeDark, kOrangeLight}},
    {.id = "ListTable3AccentOrange", .name = "List Table 3 \u2013 Orange", .kind = T, .basedOn = "TableNormal",
     .priority = 60, .para = kTight, .table = {Cond::listAccent, kOrangeDark, kOrangeLight}},
    {.id = "GridTable4AccentGreen", .name = "Grid Table 4 \u2013 Green", .kind = T, .basedOn = "TableNormal",
     .priority = 60, .para = kTight, .table = {Cond::gridAccent, kGreenDark, kGreenLight}},
    {.id = "ListTable3AccentGreen", .name = "List Table 3 \u2013 Green", .kind = T, .basedOn = "TableNormal",
     .priority = 60, .para = kTight, .table = {Cond::listAccent, kGreenDark, kGreenLight}},
    {.id = "GridTable4AccentPurple", .name = "Grid Table 4 \u2013 Purple", .kind = T, .basedOn = "TableNormal",
     .priority = 60, .para = kTight, .table = {Cond::gridAccent, kPurpleDark, kPurpleLight}},
    {.id = "ListTable3AccentPurple", .name = "List Table 3 \u2013 Purple", .kind = T, .basedOn = "TableNormal",
     .priority = 60, .para = kTight, .table = {Cond::listAccent, kPurpleDark, kPurpleLight}},
};
// clang-format on

static_assert(std::size(kRows) == 54);

// Turns the table's empty string into "absent", so that a style without a base, next or linked
// style does not carry a reference to a style whose id is "". Other text is copied into an owned
// string.
std::optional<std::string> opt_text(std::string_view s) {
    if (s.empty()) return std::nullopt;
    return std::string(s);
}

props::Border thin(std::optional<Rgb> color) { return props::Border{props::BorderStyle::single, 0.5f, color, 0}; }

// The four outer edges are drawn in every case. `inner` adds the lines between rows and columns
// through `between` and `inside_v`; without it these stay unset and the table has just a frame.
props::Borders sides(std::optional<Rgb> color, bool inner) {
    props::Borders b;
    b.top = b.left = b.bottom = b.right = thin(color);
    if (inner) b.between = b.inside_v = thin(color);
    return b;
}

// Bold text for the header row or the first column. The colour is set only when one is given, so
// plain `bold()` leaves the text colour to the rest of the formatting.
props::CharProps bold(std::optional<Rgb> color = std::nullopt) {
    props::CharProps c;
    c.bold = true;
    if (color) c.color = props::TextColor::of(*color);
    return c;
}

// Expands the short form of a row into full paragraph properties, writing only what the row sets.
// Anything else stays unset, so a style does not pin values it has no opinion on.
props::ParaProps para_of(const ParaRow& r) {
    props::ParaProps p;
    p.spaceBefore = r.before;
    p.spaceAfter = r.after;
    // The number alone would not say how to read it, so it is stored with the `multiple` rule: 1.0
    // means single spacing, not 1 pt.
    if (r.line) p.lineSpacing = props::LineSpacing{props::LineSpacing::Rule::multiple, *r.line};
    p.indentLeft = r.left;
    p.indentRight = r.right;
    p.align = r.align;
    if (r.contextual) p.contextualSpacing = true;
    if (r.keep) p.keepNext = p.keepLines = true;
    p.outlineLevel = r.outline;
    // The stops are fixed positions that do not follow the page width. The centre stop at 234 pt
    // is half of the right stop at 468 pt, so centred text sits midway between the left edge and
    // the right stop.
    if (r.headerTabs)
        p.tabs = std::vector<props::TabStop>{{234, props::TabAlign::center, props::TabLeader::none},
                                             {468, props::TabAlign::right, props::TabLeader::none}};
    // Only top and bottom are set, so the sides stay open. The last value, 10, is the distance
    // from the text in points; `thin` passes 0 there, which is why it is not used here.
    if (r.rule) {
        props::Borders b;
        b.top = b.bottom = props::Border{props::BorderStyle::single, 0.5f, *r.rule, 10};
        p.borders = b;
    }
    return p;
}

// The character counterpart of `para_of`, with the same rule that unset stays unset. Emphasis, for
// example, yields nothing but italic, so applying it leaves font, size and colour alone.
props::CharProps chr_of(const ChrRow& r) {
    props::CharProps c;
    if (!r.font.empty()) c.font = std::string(r.font);
    c.size = r.size;
    if (r.bold) c.bold = true;
    if (r.italic) c.italic = true;
    if (r.color) c.color = props::TextColor::of(*r.color);
    c.spacing = r.spacing;
    c.kern = r.kern;
    if (r.smallCaps) c.small_caps = true;
    if (r.underline) c.underline = props::Underline::single;
    if (r.superscript) c.vert_align = props::VertAlign::superscript;
    return c;
}

// Builds the conditional formatting of a table style. A null result stands for "no table parts",
// which is what paragraph and character rows get, but also TableNormal. A null `table` therefore
// does not prove that a style is not a table style; test `kind` for that.
Box<TableStyleParts> table_of(const TableRow& r) {
    TableStyleParts t;
    // There is no default branch. A new `Cond` value needs its own case here, or its styles would
    // get a non-null but empty set of parts.
    switch (r.cond) {
    case Cond::none:
        return nullptr;
    case Cond::grid:
        t.borders = sides(std::nullopt, true);
        break;
    case Cond::plain:
        t.borders = sides(Rgb{191, 191, 191}, true);
        t.headerChr = bold();
        t.bandFill = Rgb{242, 242, 242};
        t.firstColChr = bold();
        break;
    case Cond::gridLight:
        t.borders = sides(Rgb{153, 153, 153}, true);
        t.headerChr = bold();
        t.firstColChr = bold();
        break;
    // The light colour serves both for the grid lines and for the band fill, so lines inside a
    // shaded band blend into it. The header takes the dark fill and needs white text to stay
    // readable on it.
    case Cond::gridAccent:
        t.borders = sides(r.light, true);
        t.headerFill = r.dark;
        t.headerChr = bold(Rgb{255, 255, 255});
        t.bandFill = r.light;
        t.firstColChr = bold();
        break;
    // Unlike the grid family this has a dark frame without inner lines, no bands and no bold first
    // column. The total row is set apart by a dark line above it.
    case Cond::listAccent:
        t.borders = sides(r.dark, false);
        t.headerFill = r.dark;
        t.headerChr = bold(Rgb{255, 255, 255});
        t.totalBorderTop = thin(r.dark);
        break;
    }
    return t;
}

// Makes a self-contained `Style` from a row. The texts are copied into owned strings, so the
// result can be edited or moved into a document without touching the constant table.
Style style_of(const Row& r) {
    Style s;
    s.id = std::string(r.id);
    s.name = std::string(r.name);
    s.kind = r.kind;
    s.basedOn = opt_text(r.basedOn);
    s.next = opt_text(r.next);
    s.linked = opt_text(r.linked);
    s.para = para_of(r.para);
    s.chr = chr_of(r.chr);
    // The check must come before the cast: -1 converted to an unsigned 32-bit number would become
    // 4294967295 instead of "no priority".
    if (r.priority >= 0) s.priority = static_cast<std::uint32_t>(r.priority);
    s.quick = r.quick;
    s.hidden = r.hidden;
    // Marks the style as one of the built-in set. `add_default_gallery` relies on this flag when
    // it decides whether an existing style may be changed.
    s.builtin = true;
    s.table = table_of(r.table);
    return s;
}

}  // namespace

// Builds a fresh sheet on each call: first the document defaults, then one style per table row in
// table order. Callers that need a single style still pay for the whole set.
StyleSheet StyleSheet::builtin() {
    StyleSheet sh;
    sh.defaultChr.font = "Aptos";
    sh.defaultChr.size = 12;
    sh.defaultChr.kern = 1;
    sh.defaultChr.lang = "en-US";
    // These defaults are what the rows are written against. Heading1 gives its own space before
    // and after but no line spacing, whereas NoSpacing has to state 0 pt and 1.0 lines to get away
    // from the values here.
    sh.defaultPara.spaceBefore = 0;
    sh.defaultPara.spaceAfter = 8;
    sh.defaultPara.lineSpacing = props::LineSpacing{props::LineSpacing::Rule::multiple, 1.15f};
    sh.defaultPara.widowControl = true;
    sh.defaultParaPresent = true;
    std::vector<Style> list;
    list.reserve(std::size(kRows));
    for (const Row& r : kRows) list.push_back(style_of(r));
    sh.styles = std::move(list);
    return sh;
}

// Makes sure the sheet offers the quick paragraph and character styles of the built-in set. Each
// is looked up by id, then by name. A match is at most promoted to the gallery and keeps its
// formatting; without a match the built-in style is appended. Running it again adds nothing, since
// the styles added the first time are then found by id.
void StyleSheet::add_default_gallery() {
    const StyleSheet built = builtin();
    // Ids are compared exactly, names further down without regard to ASCII case. Both helpers read
    // the live list on each call, so they also see styles appended earlier in the loop.
    auto has_id = [&](std::string_view id) {
        const auto& list = styles.headers();
        return std::any_of(list.begin(), list.end(), [&](const Style& s) { return s.id == id; });
    };
    auto has_name = [&](std::string_view name) {
        const auto& list = styles.headers();
        return std::any_of(list.begin(), list.end(), [&](const Style& s) { return base::ascii_iequal(s.name, name); });
    };
    for (const Style& b : built.styles) {
        // Leaves out everything that is not a gallery style, such as Heading4, Caption or the TOC
        // styles. Those are not added to a sheet that lacks them.
        if (!b.quick || b.kind == StyleKind::table) continue;
        // The id is tried before the name, so a style with the right id wins even if it was
        // renamed. The pointer is used only within this pass of the loop, before anything is
        // appended, because an append may move the styles.
        Style* match = get_mut(b.id);
        if (!match)
            for (std::size_t i = 0; i < styles.size(); ++i)
                if (base::ascii_iequal(styles.headers()[i].name, b.name)) {
                    // Reached when a file stores the style under another id: one with the id "H1"
                    // and the name "heading 1" matches the built-in "Heading 1". The first such
                    // style in list order is taken.
                    match = &styles.mut()[i];
                    break;
                }
        if (match) {
            // A user's own style that merely shares the id or name, or one of a different kind, is
            // left as it is.
            if (match->builtin && match->kind == b.kind) {
                match->quick = true;
                // A priority that came with the file is kept; only a missing one is filled in from
                // the built-in style.
                if (!match->priority) match->priority = b.priority;
            }
            // Any match ends the work for this style, even when nothing was changed. Otherwise a
            // second style with the same name would appear beside the existing one.
            continue;
        }
        // The linked style is considered together with the main one, so that a pair is not added
        // by halves when the set holds both.
        std::optional<std::string> ids[2] = {b.id, b.linked};
        for (const auto& id : ids) {
            if (!id) continue;
            const Style* source = nullptr;
            // Looks for the style to copy in the built-in set. An id that has no style there
            // leaves `source` null and is passed over.
            for (const auto& s : built.styles)
                if (s.id == *id) {
                    source = &s;
                    break;
                }
            // Checks the id, the name, and also whether some style uses the display name as its
            // id: an existing id "No Spacing" keeps NoSpacing from being added. Ids and names thus
            // stay free of duplicates.
            if (!source || has_id(*id) || has_id(source->name) || has_name(source->name)) continue;
            styles.mut().push_back(*source);
        }
    }
}

}  // namespace quirewell::doc::styles
