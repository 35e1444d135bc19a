#pragma once
// The interchange flow: the flat model of paragraphs, tables, formats, revision marks and
// pictures that every lightweight-format reader builds and every writer consumes. Readers hand
// a flow to `to_doc_in` (to_doc.hpp); writers take one from `flow_of` (flow.hpp). All records
// are plain values; only picture bytes are shared.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/shared.hpp"
#include "doc/box.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/props/color.hpp"
#include "doc/props/para_props.hpp"
#include "doc/props/section_props.hpp"
#include "doc/styles/numbering.hpp"

namespace quirewell::formats::model {

using Rgb = doc::props::Rgb;
using SharedBytes = base::Shared<std::vector<std::uint8_t>>;

// A custom document property: its name, its kind as the document keeps it ("lpwstr", "i4",
// "r8", "bool", "filetime", … or "raw" for a value only the full format can hold) and its value.
struct MetaProp {
    std::string name, kind, value;
    bool operator==(const MetaProp&) const = default;
};

struct Meta {
    std::string title, author, subject, keywords, description, date;
    // Kept by the OpenDocument and RTF readers and writers only, the category by RTF alone.
    std::vector<MetaProp> custom;
    std::string category;
    bool operator==(const Meta&) const = default;
};

// Who made a tracked change and when; `rev` is the document revision it came from.
struct RevMark {
    std::string author;
    std::string date;
    std::optional<std::uint32_t> rev;
    bool operator==(const RevMark&) const = default;
    auto operator<=>(const RevMark&) const = default;
};

// A field that writers of formats with fields keep: page numbers and counts, dates, the text
// of the nearest heading (a chapter's name) and a form's check box (its text the box it shows,
// its data in `Fmt::form`). Its text is what it showed last; the other writers write that text.
// Kept: read as plain text, the footer "Page 3 of 3" of PageFieldsOffice.rtf and .odt shows 3 on
// every page.
enum class FieldKind : std::uint8_t { none, page, pages, section_pages, date, chapter, check_box };
// The kind a field instruction names by its first word ("PAGE \* roman" is a page field).
FieldKind field_kind(std::string_view instr);
// Whether a field instruction builds a table of contents: "TOC" with switches, but not a table
// of figures (a "\c" caption label).
bool is_contents_instr(std::string_view instr);
// The picture of a date field's `\@` switch as written (its quotes taken off, its escapes
// kept), if it has one.
std::optional<std::string> date_picture(std::string_view instr);
// The heading level a STYLEREF field names (`STYLEREF 1`, `STYLEREF "Heading 1"`), 0 for none.
std::uint8_t heading_level(std::string_view instr);
// Whether a style reference shows the paragraph's number (a `\n`, `\r` or `\w` switch) rather
// than its text.
bool shows_number(std::string_view instr);
// The number form a field's own `\*` switch gives it ("PAGE \* roman"); `none` leaves a page
// number to its section's numbering and a count to plain digits.
enum class FieldNum : std::uint8_t { none, decimal, lower_roman, upper_roman, lower_letter, upper_letter };
FieldNum field_num(std::string_view instr);
// The field's instruction: its word and, where it has one, its number switch ("PAGE \* roman").
std::string field_instr(FieldKind k, FieldNum n);

struct Fmt {
    std::optional<std::string> link;
    std::optional<std::string> font;
    doc::Box<RevMark> ins;  // held apart, as the borders below: large and rarely set
    doc::Box<RevMark> del;
    std::optional<float> size;  // pt
    std::optional<Rgb> color;
    std::optional<Rgb> background;
    bool bold = false, italic = false, underline = false, strike = false, code = false, superscript = false,
         subscript = false;
    // Lower-case letters shown as small capitals.
    bool small_caps = false;
    // Every letter shown as a capital, whatever case it was typed in.
    bool caps = false;
    // Of normal weight where its paragraph's style is bold (a heading's word set apart, say).
    bool not_bold = false;
    // The character style of the user's the text is in, by its name (empty for none).
    std::string style;
    FieldKind field = FieldKind::none;
    FieldNum field_num = FieldNum::none;
    bool field_locked = false;  // the field keeps its text (a fixed date)
    // The instruction of a date or chapter field as the document gave it.
    doc::Box<std::string> field_code;
    // A check box's form-field data as a document keeps it (its name and whether it is ticked).
    doc::Box<std::string> form;
    bool operator==(const Fmt&) const;
};

struct Img {
    std::string format;  // file-type word, the extension of the stored media name
    std::string alt;
    SharedBytes data;
    float width = 0;  // pt, as shown: what the crop leaves of the picture
    float height = 0;
    // Fractions of the picture cut at left, top, right, bottom. Kept: without them the picture of
    // CroppedPictureOffice.odt shows its clipped half too, squeezed into the frame.
    std::array<float, 4> crop{0, 0, 0, 0};
    bool operator==(const Img&) const = default;
};

struct Text {
    std::string text;
    Fmt fmt;
    bool operator==(const Text&) const = default;
};
struct Bookmark {
    std::string name;
    // A place (`point`), or where a bookmark that marks text starts or ends within the paragraph.
    enum class Edge : std::uint8_t { point, start, end };
    Edge edge = Edge::point;
    bool operator==(const Bookmark&) const = default;
};
// A drawing graphic of the document, by its alternative text; builders drop it.
struct Graphic {
    std::string alt;
    bool operator==(const Graphic&) const = default;
};
struct Equation {
    std::string linear;
    bool display = false;
    bool operator==(const Equation&) const = default;
};

// A phonetic guide over its base text, in the formatting of the base text. Kept: without it the
// guide of PhoneticGuideOffice.rtf (an EQ field with an empty result) is lost with its base text.
struct Ruby {
    doc::para::obj::Ruby guide;
    Fmt fmt;
    bool operator==(const Ruby&) const = default;
};

struct Para;
// A footnote or endnote at its reference mark, with its own paragraphs. Kept: without it the
// notes' text of footnote.odt, NoteMarksOffice.odt and testRTFVarious.rtf is lost.
struct Note {
    std::vector<Para> paras;
    bool endnote = false;
    std::string mark;  // the mark the note is cited by, when not its number
    // The tracked changes its reference mark is part of, when the revisions are kept.
    doc::Box<RevMark> ins;
    doc::Box<RevMark> del;
    bool operator==(const Note&) const;
};

// Where a comment's range starts, carrying the comment, or where it ends; `id` pairs the two
// within one flow. Only writers that ask for comments are given them. Kept: without it the
// comments' text of testComment.odt and NoteMarksOffice.odt is lost.
struct CommentMark {
    std::uint32_t id = 0;
    bool end = false;
    std::string author, date;
    std::vector<Para> paras;  // the start's only
    bool operator==(const CommentMark&) const;
};

using Inline = std::variant<Text, Img, Bookmark, Graphic, Equation, Note, CommentMark, Ruby>;

enum class ParaKind : std::uint8_t { Normal, Heading, Title, Quote, Code, Rule };

struct ListMark {
    bool ordered = false;
    std::uint8_t level = 0;
    // The item's number at its level as the document labels it (restarts and start values
    // applied), 0 when not known; `num` is the document's list instance (0 outside a document).
    std::uint32_t number = 0;
    std::uint32_t num = 0;
    bool operator==(const ListMark&) const = default;
};

struct Para {
    std::vector<Inline> inlines;
    std::optional<float> space_before, space_after, indent_left, indent_right, indent_first;
    std::optional<doc::props::LineSpacing> line_spacing;
    // The space above or below is "auto", as pages from the web have it: the 14 points above,
    // which readers that know such spacing may take as theirs.
    bool before_auto = false, after_auto = false;
    // The space between it and a neighbour of the same style is left out (a list's items, say),
    // or kept, where its reader or document says either way.
    std::optional<bool> contextual;
    // It stays on the page of the paragraph after it, and its lines on one page, where its
    // reader says either way.
    std::optional<bool> keep_next, keep_lines;
    // The paragraph's own tab stops, where its reader or document gives them.
    std::optional<std::vector<doc::props::TabStop>> tabs;
    doc::Box<doc::props::Borders> borders;
    doc::Box<doc::section::SectionProps> section;
    doc::Box<RevMark> ins;
    doc::Box<RevMark> del;
    std::optional<ListMark> list;
    // A list item's label as the document shows it ("3.", "1)", a bullet), empty when not known.
    std::string list_label;
    ParaKind kind = ParaKind::Normal;
    std::uint8_t level = 0;  // heading level of a `Heading`
    bool page_break_before = false;
    std::optional<doc::props::Align> align;
    // A paragraph of a table of contents: the title paragraph that holds the table's field (its
    // instruction, "TOC \o "1-3" \h"), or an entry at its level (1 to 9; 0 for other paragraphs).
    // Kept: without them the office suite draws the RTF copy of toc.docx with its entries spaced
    // otherwise (page 1 differs by 10.6 %), and our copy read back loses its contents again.
    doc::Box<std::string> toc;
    std::uint8_t toc_level = 0;
    // The paragraph style of the user's it is in, by its name (empty for none); its look is
    // also the paragraph's own above, for the writers that know no styles.
    std::string style;

    std::string text() const;
    std::string shown_text() const;
    void push_text(std::string_view text, const Fmt& fmt);
    void trim_with(std::u32string_view start, std::u32string_view end);
    // A later paragraph of the same list item: a line break, then its inlines.
    void join_after_break(Para&& next);
    bool operator==(const Para&) const;
};

struct FTable;
struct FBlock;

struct Cell {
    std::vector<FBlock> blocks;
    doc::Box<doc::props::Borders> borders;
    std::optional<Rgb> shading;
    // The space between the cell's edges and its text: top, left, bottom, right, points; unset
    // for the table's own.
    std::optional<std::array<float, 4>> margins;
    std::uint32_t col_span = 1;
    std::uint32_t row_span = 1;
    bool covered = false;
    bool header = false;

    std::string text() const;
    bool operator==(const Cell&) const;
};

// A row's height where it is given one: at least or exactly so many points. Kept: without it
// the 2 cm and 1 cm rows of RowHeightsOffice.rtf (and the exact rows of compdocfileformat.odt)
// shrink to one line of text.
struct RowHeight {
    float value = 0;
    bool exact = false;
    bool operator==(const RowHeight&) const = default;
};

struct FTable {
    std::vector<std::vector<Cell>> rows;
    // Per row, its height where it has one of its own (empty, or one entry a row).
    std::vector<std::optional<RowHeight>> heights;
    // The leading rows that repeat at the top of each page the table runs onto, where the
    // document says (its cells' `header` also covers a heading row that only looks like one).
    std::optional<std::uint32_t> repeated_rows;
    // The first row's text is bold by the table's style (its heading row's look, where the table
    // shows its style's heading row).
    bool first_row_bold = false;
    std::vector<float> widths;  // pt
    // Its place between the margins and its distance from the left margin (pt), where its reader
    // gives them.
    std::optional<doc::props::Align> align;
    std::optional<float> indent;
    bool borderless = false;
    // The lines drawn are the cells' own alone (no table style's): a cell without any has none.
    bool cell_lines = false;
    // The cells of the widest row as the file gave them, where the reader kept fewer than it
    // read (0 when it kept them all).
    std::uint32_t columns_read = 0;

    void insert_covered();
    bool operator==(const FTable&) const;
};

struct FBlock {
    std::variant<Para, FTable> v;
    FBlock(Para p) : v(std::move(p)) {}    // NOLINT: implicit by design
    FBlock(FTable t) : v(std::move(t)) {}  // NOLINT: implicit by design
    const Para* para() const { return std::get_if<Para>(&v); }
    Para* para() { return std::get_if<Para>(&v); }
    const FTable* table() const { return std::get_if<FTable>(&v); }
    FTable* table() { return std::get_if<FTable>(&v); }
    bool operator==(const FBlock&) const;
};

// A style of the user's that paragraphs or text of the flow are in: its name, what it is based
// on (another of these by name, empty for the body text's style) and the look it gives, its
// bases' included.
struct FStyle {
    std::string name;
    bool character = false;
    std::string base;
    std::optional<float> space_before, space_after, indent_left, indent_right, indent_first;
    std::optional<doc::props::LineSpacing> line_spacing;
    bool before_auto = false, after_auto = false;  // as a paragraph's
    std::optional<doc::props::Align> align;
    Fmt fmt;  // its character formatting; the style itself and the revision marks unset
    bool operator==(const FStyle&) const;
};

// Gives a look (a paragraph's, a style's) the spacing, indents and line spacing that paragraph
// properties set, as they stand.
template <class Look>
void take_spacing(Look& look, const doc::props::ParaProps& pp) {
    look.space_before = pp.spaceBefore;
    look.space_after = pp.spaceAfter;
    look.indent_left = pp.indentLeft;
    look.indent_right = pp.indentRight;
    look.indent_first = pp.indentFirst;
    look.line_spacing = pp.lineSpacing;
}

struct Flow {
    std::vector<FBlock> blocks;
    // The styles of the user's that its paragraphs and text name, bases before the styles on them.
    std::vector<FStyle> styles;
    Meta meta;
    // The file's own list definitions, where its reader keeps them. A list item whose `num`
    // names one of these instances belongs to it, so one list keeps counting across whatever
    // stands between its items; other list items are gathered into lists run by run.
    doc::numbering::Numbering lists;
    bool operator==(const Flow&) const;
};

// List labels of writers that number items themselves.
struct ListCounter {
    std::array<std::uint32_t, 9> counters{};
    std::array<bool, 9> ordered{};
    // The next label at that level; a nonzero `number` is the item's own number.
    std::string label(bool ordered, std::uint8_t level, std::uint32_t number = 0);
};

// The numbers of the ordered items a writer has met, to tell where a list starts counting again.
struct ListRun {
    std::array<std::uint32_t, 9> last{};  // number last met at each level, 0 for none
    // Whether the item does not follow on from the one before it at its level (a restart or a
    // jump), which a writer shows as a new list; then notes the item.
    bool breaks(const ListMark& m);
};

// Pairs the starts and ends of bookmarks that mark text, in reading order across paragraphs
// and tables: a start whose end never follows becomes a place, an end without a start before
// it goes. The paragraphs of each note and comment are a story of their own.
void settle_bookmarks(std::vector<FBlock>& blocks);
void settle_bookmarks(std::vector<Para>& paras);

// A column span read as 1 when 0 and at most 63.
inline std::uint32_t clamped_span(std::uint32_t span) { return span == 0 ? 1 : (span > 63 ? 63 : span); }

}  // namespace quirewell::formats::model
