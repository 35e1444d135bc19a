#pragma once
// What the OpenDocument reader's passes share: package entries, the event pump over one XML
// part, attribute lookup, styles and page setups.
#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "doc/model/losses.hpp"
#include "doc/props/section_props.hpp"
#include "formats/hub/model.hpp"
#include "zip/archive.hpp"

namespace quirewell::formats::odt {

using AttrList = std::vector<std::pair<std::string, std::string>>;

struct Start {
    std::string name;
    AttrList attrs;
};
struct End {
    std::string name;
};
struct Text {
    std::string text;
};
using Ev = std::variant<Start, End, Text>;

// The most bytes one entry of a package gives: 256 MiB.
inline constexpr std::size_t kMaxEntry = 268'435'456;

// Why an entry gives no bytes.
enum class EntryFault : std::uint8_t { missing, too_large, encrypted, unreadable };

class Package {
public:
    // Of two entries of one name the first is read.
    static std::optional<Package> open(std::string_view bytes, std::string& why);
    // The bytes of an entry: at most `limit`; larger ones are `too_large`. `read`, when given,
    // learns how many bytes were taken from the package (none when the declared size is over).
    std::expected<std::string, EntryFault> entry(std::string_view name, std::size_t limit = kMaxEntry,
                                                 std::size_t* read = nullptr) const;
    std::optional<std::string> read_entry(std::string_view name) const;

private:
    std::string_view bytes_;
    std::optional<zip::Archive> archive_;
};

// Calls the handler once per event of the part; stops at its end or at its first XML error.
// With `notes_entities`, the pass that takes the part's text notes each entity reference whose
// text is left out (xml::note_entity_left_out), once however many passes read the part, and
// the text a damaged part leaves unread (xml::note_text_left_unread): one cut short, one whose
// reading stops at a fault, one whose root closes before elements that follow it.
void pump(std::string_view xml, const std::function<void(Ev&)>& handler, bool notes_entities = false);
std::optional<std::string> get(const AttrList& attrs, std::string_view name);
std::string_view local(std::string_view qname);
// A whole decimal number with an optional leading "+", nothing else; capped at 2^30.
std::optional<std::uint64_t> whole_number(std::string_view s);

struct FmtDelta {
    std::optional<std::string> font;
    std::optional<float> size;
    std::optional<model::Rgb> color, highlight;
    std::optional<bool> bold, italic, underline, strike, superscript, subscript, code, small_caps, caps;
    void apply(model::Fmt& f) const;
};

struct StyleInfo {
    std::optional<std::string> parent, display, master_page;
    FmtDelta fmt;
    std::optional<model::Rgb> cell_background;
    // A table cell's padding ("fo:padding", "fo:padding-top"…): top, left, bottom, right, points.
    // With the lines below. Without them foreignElementSplit.odt's form loses every line the
    // office suite draws and compdocfileformat.odt's tables move (OdtCells.ARealFilesCells…).
    std::array<std::optional<float>, 4> cell_padding;
    // A table cell's lines ("fo:border", "fo:border-top"…), when the style says any.
    std::optional<doc::props::Borders> cell_borders;
    std::optional<doc::section::Columns> columns;
    // "style:page-number": unset, present without a number (auto), or a first page number.
    std::optional<std::optional<std::uint32_t>> page_number;
    std::optional<std::uint8_t> outline_level;
    bool automatic = false, break_before = false, bottom_border = false;
    std::optional<doc::props::Align> align;
    // A graphic style's fo:clip: the lengths cut at top, right, bottom and left, in points.
    // Without it CroppedPictureOffice.odt's picture shows whole where the office suite shows the
    // half left by its crop (PictureForms.TheClipOfAnOpenDocumentFrameIsThePicturesCrop).
    std::optional<std::array<float, 4>> clip;
    // "fo:break-before": whether it starts a page ("page") or not (any other value). Without it
    // compdocfileformat.odt's chapters run on and it takes 21 pages to the office suite's 25
    // (engine OdtPages.RealFilesTakeTheOfficeSuitesPageCount).
    std::optional<bool> page_break;
    // The paragraph's "fo:background-color": whether it is shaded (a colour that shows on the white
    // page) or not ("transparent", white), which the reader does not carry.
    std::optional<bool> shaded;
    // The paragraph's spacing and indents, in points, and its line height (a multiple of a
    // single line, or at least or exactly so many points). Without them compdocfileformat.odt
    // takes 23 pages to the office suite's 25 (engine OdtPages.RealFilesTakeTheOfficeSuitesPageCount).
    std::optional<float> space_before, space_after, indent_left, indent_right, indent_first;
    std::optional<doc::props::LineSpacing> line_spacing;
    // Whether the paragraph stays on the page of the next one ("fo:keep-with-next") and keeps its
    // lines together ("fo:keep-together"): "always" or "auto". Without them excelfileformat.odt's
    // lead-ins stand at a page's foot apart from their tables: 240 pages, 246 with, the suite's 247.
    std::optional<bool> keep_next, keep_lines;
    // Whether the space between it and a paragraph of its style is left out
    // ("style:contextual-spacing"). Without it foreignElementSplit.odt's list items ran together
    // where the office suite sets them 6 points apart (OdtReader.ListItemsKeepTheSpace…).
    std::optional<bool> contextual;
    // The lines around the paragraph ("fo:border", "fo:border-top"…, with their padding).
    // Without them compdocfileformat.odt's examples lose their grey frame (OdtLook.ParagraphBorders…).
    std::optional<doc::props::Borders> borders;
    // "style:tab-stops": positions from the paragraph's left indent. Without them the page
    // numbers of compdocfileformat.odt's contents lose their dotted right stop (OdtLook.TabStops…).
    std::optional<std::vector<doc::props::TabStop>> tabs;
    // A table column's width: in points, and relative to the other columns of its table. Without
    // it compdocfileformat.odt takes 28 pages and foreignElementSplit.odt 3 to the office suite's
    // 25 and 2 (engine OdtPages.RealFilesTakeTheOfficeSuitesPageCount; OdtLook.TableColumnWidths…).
    std::optional<float> column_width, rel_column_width;
    // A table's place between the margins ("table:align" left, center or right; unset for
    // "margins") and its distance from the left margin ("fo:margin-left"), points. Without them
    // compdocfileformat.odt's centred tables stood at the left margin (OdtReader.TablesStand…).
    std::optional<doc::props::Align> table_align;
    std::optional<float> table_indent;
    // A table row's height: at least or exactly so many points. Without it foreignElementSplit.odt's
    // and compdocfileformat.odt's rows shrink to their text (OdtKeptLooks.RowsKeepTheirHeights).
    std::optional<model::RowHeight> row_height;
};

struct Styles {
    std::map<std::string, StyleInfo> infos;
    // The default paragraph style ("style:default-style" of the paragraph family): what every
    // paragraph style starts from. Without it compdocfileformat.odt's text is not in its Thorndale
    // 12 pt, nor feature_bullets_numbering.odt's in Cambria (OdtLook.TheDefaultParagraphStyle…).
    StyleInfo paragraph_default;
    std::map<std::string, std::array<bool, 10>> list_levels;
    // What each level of a list style shows: its number's form and the text around it (or
    // its bullet), where it starts, and the indents of its paragraphs (points). Without them
    // feature_bullets_numbering.odt's labels (➢, ✓, I., i., 1.2.1.) come out as plain bullets and
    // "1." (OdtLook.ListLabelsAsTheListStylesGiveThem).
    struct ListLevel {
        bool numbered = false;
        std::string format, prefix, suffix, bullet;
        std::uint32_t display = 1, start = 1;
        std::optional<float> indent, first;  // fo:margin-left, fo:text-indent
        std::string followed = "listtab";
        // The label's look: its text style ("text:style-name") with the level's own text
        // properties over it; a size of the level's own as a share of the text's.
        std::optional<std::string> text_style;
        FmtDelta fmt;
        std::optional<std::string> font;  // the level's own font, whatever its kind
        std::optional<float> size_share;
        // A picture as the bullet ("text:list-level-style-image"): its entry and size (points).
        std::optional<std::string> picture;
        std::optional<float> picture_w, picture_h;
    };
    std::map<std::string, std::array<std::optional<ListLevel>, 10>> list_defs;
    // The numbering of headings by outline level, 1 to 10: the number's form ("1", "i", "A", or
    // empty for none), the text around it, how many levels it shows and where it starts.
    // Without it compdocfileformat.odt's headings lose their numbers "1", "1.1", "1.1.1"
    // (OdtLook.HeadingsKeepTheirStylesAndOutlineNumbers).
    struct OutlineLevel {
        std::string format, prefix, suffix;
        std::uint32_t display = 1, start = 1;
        std::string followed = "listtab";  // what follows the number: listtab, space or nothing
    };
    std::array<std::optional<OutlineLevel>, 10> outline;
    // The font faces declared, by name: the family each names ("'Times New Roman'"). Without them
    // compdocfileformat.odt's text asks for fonts named as its faces ("Thorndale1", "Cumberland1",
    // "StarSymbol1"), which none is, and its code loses its fixed pitch (OdtLook.TheDefault…).
    std::map<std::string, std::string> font_faces;
    // The families of the faces declared of the roman kind ("style:font-family-generic"). Without
    // them compdocfileformat.odt's missing Thorndale is drawn sans serif, not in a serif
    // (OdtLook.FacesOfTheRomanKindAreTheDocumentsRomanFonts).
    std::vector<std::string> roman_faces;
    // How footnotes and endnotes are numbered ("text:notes-configuration"): the number's form
    // and, for footnotes, where the count starts again; none where the file says nothing of it.
    // Without it NoteSettingsOffice.odt's notes (a, b… afresh on each page; I, II…) show 1, 2, 3
    // through the document (OdtNotes.NotesAreNumberedAsTheFileSays).
    struct NoteNumbering {
        std::optional<doc::NumFormat> format;
        std::optional<doc::section::NoteRestart> restart;
    };
    NoteNumbering footnotes, endnotes;

    void read(std::string_view xml, bool content);
    std::vector<std::pair<std::string, const StyleInfo*>> chain(std::string_view name) const;
    model::Fmt text_fmt(std::string_view name, const model::Fmt& base) const;
    std::optional<model::Rgb> cell_background(std::string_view name) const;
    // The padding of a cell in the style: each side as the nearest style of the chain sets it,
    // else none (the format's default).
    std::array<float, 4> cell_padding(std::string_view name) const;
    // The lines of a cell in the style: the nearest style's that says any; none without.
    std::optional<doc::props::Borders> cell_borders(std::string_view name) const;
    // Whether the space above a cell's first paragraph and below its last one counts; the
    // document's settings ("AddParaTableSpacingAtStart", "AddParaSpacingToTableCells") can
    // leave them out. Without these and `spacing_adds`, compdocfileformat.odt takes 26 pages to
    // the office suite's 25 (engine OdtPages; OdtCells.ARealFilesCellsHaveTheirPaddingAndLines).
    bool cell_space_above = true, cell_space_below = true;
    // "AddParaTableSpacing": whether the space below a paragraph and above the next add up.
    std::optional<bool> spacing_adds;
    void read_settings(std::string_view xml);
    std::optional<doc::section::Columns> columns(std::string_view name) const;
    // The text of paragraphs in no style of their own but "Standard": the default paragraph
    // style with "Standard" over it.
    FmtDelta base_fmt() const;
};

// The columns of a "style:columns" element, and whether its "column-sep" draws a line.
doc::section::Columns columns_of(const AttrList& attrs);
bool column_sep(const AttrList& attrs);

struct Pages {
    std::optional<doc::section::SectionProps> first;
    // The setups' headers and footers name the entries of `parts` from 1 (`part_id`): the
    // document gives them their part ids once it is built.
    std::map<std::string, doc::section::SectionProps> masters;
    // The master page the text begins with, and the master page that follows each that names
    // one (the pages after a title page).
    std::string first_name;
    std::map<std::string, std::string> next;
    // The headers and footers of the master pages, each as the XML of its content.
    struct MarginPart {
        bool footer = false;
        std::string xml;
    };
    std::vector<MarginPart> parts;
};
// The number a setup of `Pages` gives the part at `index` of its parts.
inline std::uint32_t part_id(std::size_t index) { return static_cast<std::uint32_t>(index + 1); }
Pages read_pages(std::string_view xml);
doc::section::SectionProps new_page();

model::Meta read_meta(std::string_view xml);

struct BodyResult {
    std::string over_budget;  // the limit of the reading budget the body passed, as a message
    model::Flow flow;
    doc::section::SectionProps last_section;
    std::optional<bool> track_changes;
    doc::Losses left_out;  // notes, comments, text boxes and placed pictures passed over
    // The named style of the first heading of each level, 1 to 6.
    std::array<std::optional<std::string>, 6> heading_styles;
    // The pictures list levels show as their bullets, by the id the levels name.
    struct PictureBullet {
        std::uint32_t id = 0;
        std::string bytes, ext;
        float w = 0, h = 0;
    };
    std::vector<PictureBullet> picture_bullets;
};
// The main text reads its notes and annotations; a header's or footer's text (`main_text`
// false) passes them over, as notes and comments belong to the main text alone.
BodyResult read_body(std::string_view content, const Styles& styles, const Pages& pages,
                     const doc::section::SectionProps& page, const Package& package, bool main_text = true);

// A field's number form as a `style:num-format` value ("1", "i", "I", "a", "A"; empty for
// none), and back (none for any other value).
std::string_view num_format_value(model::FieldNum n);
model::FieldNum field_num_of(std::string_view value);

}  // namespace quirewell::formats::odt
