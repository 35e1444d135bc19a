#pragma once
// The document root: the body and the secondary stories (parts), style sheet, list
// definitions, comments, revisions, settings, properties, sources, note separators, media and
// carried-through package parts; and the queries and edits the model offers over them.
#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/shared.hpp"
#include "doc/control/memo.hpp"
#include "doc/eq/math.hpp"
#include "doc/error.hpp"
#include "doc/forward.hpp"
#include "doc/function_ref.hpp"
#include "doc/model/ids.hpp"
#include "doc/model/position.hpp"
#include "doc/props/section_props.hpp"
#include "doc/props/table_props.hpp"
#include "doc/styles/numbering.hpp"
#include "doc/styles/style_sheet.hpp"

namespace quirewell::doc {

enum class PartKind : std::uint8_t { header, footer, footnote, endnote, comment, textBox };
enum class TextVert : std::uint8_t { horz, vert, vert270, stacked };

struct TextBody {
    TextVert vert = TextVert::horz;
    props::VAlign anchor = props::VAlign::top;
    std::optional<std::uint32_t> next;                  // next box of a linked chain
    std::optional<std::array<std::uint32_t, 4>> inset;  // left, top, right, bottom in EMU
    bool autoFit = false;
    // Lines as long as their content, not wrapped at the box's width. Without it a box that does not
    // wrap (test_2006ml.doc's word art, 2 in wide, one line where the office suite draws it) breaks
    // its 36 pt line in four and squeezes its table's grid.
    bool noWrap = false;
    bool operator==(const TextBody&) const = default;
};

struct Part {
    PartKind kind = PartKind::header;
    Blocks blocks;
    TextBody body;
    bool operator==(const Part&) const;
};

struct Comment {
    std::string author;
    std::string initials;
    std::string date;
    std::optional<std::uint32_t> parent;
    bool resolved = false;
    std::uint32_t part = 0;
    std::optional<std::string> durableId;
    std::optional<std::string> dateUtc;
    bool operator==(const Comment&) const = default;
};

enum class RevisionKind : std::uint8_t { insert, delete_, format };

struct Revision {
    RevisionKind kind = RevisionKind::insert;
    std::string author;
    std::string date;
    std::optional<std::string> move_name;
    bool operator==(const Revision&) const = default;
};

struct Source {
    std::string tag, kind, author, title, year, publisher, city, journal, volume, pages, url, editor, edition, issue,
        month, day, accessed, doi;
    bool operator==(const Source&) const = default;
};

struct CustomProp {
    std::string name;
    std::string kind;
    std::string value;
    bool operator==(const CustomProp&) const = default;
};

struct CoreProps {
    std::string title, subject, creator, keywords, description, category, lastModifiedBy, created, modified;
    std::uint32_t revision = 0;
    bool operator==(const CoreProps&) const = default;
};

struct PagePicture {
    std::string media;
    std::string fill_type;
    std::string title;
    bool operator==(const PagePicture&) const = default;
};

struct Watermark {
    std::string text;
    std::string font;
    props::Rgb color;
    bool diagonal = false;
    bool semitransparent = false;
    // The header and footer parts that draw the watermark, as a file gave them; empty: every
    // page. (Kept on the settings alone, a watermark that a file's first header draws would show
    // on every page, also on those of later sections whose headers have none.)
    std::vector<std::uint32_t> parts{};
    // Whether a page showing these header and footer parts draws the watermark.
    bool shown_with(std::optional<std::uint32_t> header, std::optional<std::uint32_t> footer) const {
        if (parts.empty()) return true;
        for (std::uint32_t part : parts)
            if (part == header || part == footer) return true;
        return false;
    }
    // Watermarks are alike when they look alike, wherever they are drawn.
    bool operator==(const Watermark& o) const {
        return text == o.text && font == o.font && color == o.color && diagonal == o.diagonal &&
               semitransparent == o.semitransparent;
    }
};

enum class ZoomFit : std::uint8_t { onePage, pageWidth, textWidth };

struct Zoom {
    std::uint32_t percent = 100;
    std::optional<ZoomFit> fit;
    bool operator==(const Zoom&) const = default;
};

// The document settings; a default-constructed record holds the defaults of a new document.
struct Settings {
    bool trackChanges = false;
    float defaultTab = 36;
    bool evenOddHeaders = false;
    bool mirrorMargins = false;
    bool autoHyphenation = false;
    float hyphenationZone = 18;
    bool hyphenateCaps = true;
    std::uint32_t consecutiveHyphenLimit = 0;
    std::optional<props::Rgb> pageColor;
    std::optional<PagePicture> pagePicture;
    std::optional<Watermark> watermark;
    std::string majorFont = "Aptos Display";
    std::string minorFont = "Aptos";
    // The default theme's twelve colours, in Office Open XML scheme order.
    std::vector<props::Rgb> themeColors{
        props::Rgb::from_u32(0x000000), props::Rgb::from_u32(0xFFFFFF), props::Rgb::from_u32(0x0E2841),
        props::Rgb::from_u32(0xE8E8E8), props::Rgb::from_u32(0x156082), props::Rgb::from_u32(0xE97132),
        props::Rgb::from_u32(0x196B24), props::Rgb::from_u32(0x0F9ED5), props::Rgb::from_u32(0xA02B93),
        props::Rgb::from_u32(0x4EA72E), props::Rgb::from_u32(0x467886), props::Rgb::from_u32(0x96607D)};
    std::string themeName = "Tolvane";
    NumFormat footnoteFormat{NumFormat::decimal};
    NumFormat endnoteFormat{NumFormat::lowerRoman};
    section::NoteProps footnotePr;
    section::NoteProps endnotePr;
    std::optional<std::string> protection;
    bool protectFormatting = false;
    std::vector<std::pair<std::string, std::string>> protectHash;
    std::uint32_t compatMode = 15;
    std::vector<std::string> romanFonts;
    bool sumParagraphSpacing = false;
    bool allowSpaceOfSameStyleInTable = false;
    float gridH = 9;
    float gridV = 9;
    std::optional<math::MathProps> math;
    std::optional<std::string> bibStyle;
    std::optional<std::string> attachedTemplate;
    bool linkStyles = false;
    std::optional<Zoom> zoom;
    bool removePersonalInfo = false;
    bool removeDateTime = false;

    bool operator==(const Settings&) const = default;
};

struct NoteSeparators {
    std::optional<Blocks> separator;
    std::optional<Blocks> continuationSeparator;
    std::optional<Blocks> continuationNotice;
    bool is_empty() const { return !separator && !continuationSeparator && !continuationNotice; }
    bool operator==(const NoteSeparators&) const;
};

// The effective note settings of one section.
struct NoteOptions {
    std::uint32_t start = 1;
    NumFormat format;
    section::NotePos pos = section::NotePos::pageBottom;
    section::NoteRestart restart = section::NoteRestart::continuous;
    bool operator==(const NoteOptions&) const = default;
};

using Bytes = base::Shared<std::vector<std::uint8_t>>;

// Guards text-box walks against runaway nesting: at most 4 boxes open at once and 64 entered
// below one outermost box.
struct BoxBudget {
    std::vector<std::uint32_t> open;
    std::uint32_t nested = 0;
    std::uint32_t entered = 0;
    bool enter(std::uint32_t id);
};

// One editing-permission range.
struct PermRange {
    std::uint32_t id = 0;
    std::string group;
    std::string editor;
    Pos start;
    Pos end;
    // The group is "everyone" in any ASCII case.
    bool everyone() const;
    bool operator==(const PermRange&) const = default;
};

// The references an inline object makes to parts: (part id, accepted part kinds).
using PartRefs = std::vector<std::pair<std::uint32_t, std::vector<PartKind>>>;

class Document {
public:
    Blocks body;
    doc::section::SectionProps lastSection;
    std::map<std::uint32_t, Part> parts;
    doc::styles::StyleSheet styles;
    doc::numbering::Numbering numbering;
    std::map<std::uint32_t, Comment> comments;
    std::vector<Revision> revisions;
    Settings settings;
    CoreProps core;
    std::vector<Source> sources;
    std::vector<CustomProp> customProps;
    NoteSeparators footnoteSeparators;
    NoteSeparators endnoteSeparators;
    std::map<std::string, Bytes> media;
    std::map<std::string, Bytes> passthrough;

    // A blank document: one empty paragraph, a Letter page, the built-in style sheet.
    Document();
    // Copying, moving and destroying a document are compiled once, in the model, instead of in
    // every file that holds one.
    Document(const Document&);
    Document(Document&&) noexcept;
    Document& operator=(const Document&);
    Document& operator=(Document&&) noexcept;
    ~Document();
    // One paragraph per line of the text.
    static Document from_text(std::string_view text);

    bool operator==(const Document&) const;

    // ---- root: parts, ids, media, properties, sections ----
    std::expected<std::uint32_t, DocError> try_add_part(PartKind kind, Blocks blocks);
    std::uint32_t add_part(PartKind kind, Blocks blocks);
    std::uint32_t next_shape_id() const;
    std::string add_media(std::vector<std::uint8_t> bytes, std::string_view ext);
    void set_custom_prop(std::string_view name, std::string_view value);
    void remove_custom_prop(std::string_view name);
    std::vector<std::pair<std::size_t, const doc::section::SectionProps*>> sections() const;
    doc::section::SectionProps& section_mut(std::size_t block);
    std::size_t section_index_of(std::size_t block) const;
    NoteOptions note_options(const doc::section::SectionProps& section, bool endnotes) const;
    std::vector<StoryRef> reachable(const std::vector<StoryRef>& roots,
                                    FunctionRef<PartRefs(const doc::para::InlineObject&)> refs) const;
    void ensure_nonempty();

    // ---- stories, paths and traversal ----
    const Blocks* story_blocks(StoryRef story) const;
    Blocks* story_blocks_mut(StoryRef story);
    const Block* block(StoryRef story, const Path& path) const;
    const doc::para::Paragraph* para(StoryRef story, const Path& path) const;
    const doc::table::Table* table(StoryRef story, const Path& path) const;
    const Blocks* container(StoryRef story, const Path& path) const;
    std::expected<Blocks*, DocError> container_mut(StoryRef story, const Path& path);
    std::expected<doc::para::Paragraph*, DocError> para_mut(StoryRef story, const Path& path);
    std::expected<doc::table::Table*, DocError> table_mut(StoryRef story, const Path& path);
    Pos clamp(const Pos& pos) const;
    Pos start_of(StoryRef story) const;
    Pos end_of(StoryRef story) const;
    std::optional<Path> next_para(StoryRef story, const Path& path) const;
    std::optional<Path> prev_para(StoryRef story, const Path& path) const;
    std::vector<Path> para_paths(StoryRef story) const;
    std::size_t paragraph_count() const;
    std::string story_text(StoryRef story, bool shown) const;
    void objects_mut(FunctionRef<bool(const doc::para::InlineObject&)> filter,
                     FunctionRef<void(doc::para::InlineObject&)> action);
    // Visits the objects of the block and of the text boxes they show (when the visitor answers
    // true), depth first.
    void walk_objects(const Block& block, BoxBudget& budget,
                      FunctionRef<bool(const doc::para::Paragraph&, std::size_t)> visitor) const;
    void objects_in_reading_order_by_block(
        FunctionRef<bool(std::size_t, const doc::para::Paragraph&, std::size_t)> visitor) const;
    void normalize_runs();

    // ---- ranges: positions in either order ----
    // The paragraphs between the two paths in reading order (offsets play no part).
    std::vector<Path> paths_between(const Pos& a, const Pos& b) const;
    // As `paths_between`, leaving out a last paragraph that the range reaches only at offset 0.
    std::vector<Path> para_paths_in(const Pos& a, const Pos& b) const;
    // The content between the positions as a balanced fragment with its text boxes; never fails.
    doc::edit::Fragment copy_range(const Pos& a, const Pos& b) const;
    // Deletes the range of one story, sparing the control markers whose partner stays; gives
    // where the caret belongs.
    std::expected<Pos, DocError> delete_range(const Pos& a, const Pos& b);

    // ---- insertion: each gives where the caret belongs afterwards ----
    // Splits the paragraph; the second half (with the section break) follows it.
    std::expected<Pos, DocError> split_paragraph(const Pos& at);
    std::expected<Pos, DocError> insert_text(const Pos& at, std::string_view text, const doc::props::CharProps& props);
    std::expected<Pos, DocError> insert_object(const Pos& at, doc::para::InlineObject object,
                                               const doc::props::CharProps& props);
    // Inserts the block before the one the path names (appends at the list's length); a list
    // that then ends with a table gets an empty paragraph after it.
    std::expected<void, DocError> insert_block(StoryRef story, const Path& path, Block block);
    // Takes the block out; a list left empty or ending with a table gets an empty paragraph.
    std::expected<Block, DocError> remove_block(StoryRef story, const Path& path);
    // Replaces the story's blocks (an empty list, or one ending with a table, gets an empty
    // paragraph at its end).
    std::expected<void, DocError> set_story(StoryRef story, Blocks blocks);
    std::expected<Pos, DocError> insert_fragment(const Pos& at, const doc::edit::Fragment& fragment);

    // ---- formatting ----
    // Applies the change to the text of the range, and to the marks of paragraphs it covers whole.
    std::expected<void, DocError> format_range(const Pos& a, const Pos& b,
                                               FunctionRef<void(doc::props::CharProps&)> change);
    // Applies the change to every paragraph the selection touches.
    std::expected<void, DocError> format_paragraphs(const Pos& a, const Pos& b,
                                                    FunctionRef<void(doc::props::ParaProps&)> change);
    // Replaces every paragraph, mark and run reference to the style `from` by `to` (removes it
    // when absent); gives the number of paragraphs changed.
    std::size_t restyle(std::string_view from, std::optional<std::string_view> to);

    // ---- content controls ----
    std::vector<StoryRef> control_stories() const;
    bool story_has_controls(StoryRef story) const;
    std::vector<doc::control::ControlRange> control_ranges(StoryRef story) const;
    std::optional<doc::control::ControlRange> control_at(const Pos& pos) const;
    Pos typing_pos(const Pos& pos) const;
    doc::control::ContentControl* control_mut(const Pos& pos);
    std::string control_text(const doc::control::ControlRange& range) const;
    std::size_t remove_orphans(StoryRef story, std::vector<std::pair<Path, std::size_t>> marks,
                               std::vector<std::tuple<Path, std::size_t, bool>> wraps);
    // The content controls of every story whose content a person filling in the form may edit.
    std::size_t fillable_controls() const;

    // ---- counts, fields, bookmarks, permissions ----
    // The counts read paragraphs already counted through `memo` from it.
    std::size_t story_zuva_count(StoryRef story, WordCountMemo* memo = nullptr) const;
    std::vector<StoryRef> counted_stories() const;
    std::size_t zuva_count_including_notes(WordCountMemo* memo = nullptr) const;
    std::vector<doc::fields::FieldRange> field_ranges(StoryRef story) const;
    Pos past_field_ends(const Pos& pos) const;
    bool has_unbalanced_field_ranges() const;
    std::size_t balance_field_ranges();
    std::vector<std::pair<std::string, Pos>> bookmarks(const Blocks& blocks) const;
    std::vector<PermRange> perm_ranges() const;

    // ---- text boxes and notes ----
    std::vector<std::vector<std::uint32_t>> text_box_chains() const;
    std::optional<std::vector<std::uint32_t>> text_box_chain(std::uint32_t id) const;
    std::map<std::uint32_t, std::pair<float, float>> text_box_sizes(const std::set<std::uint32_t>& ids) const;
    std::optional<Pos> text_box_anchor(std::uint32_t id) const;
    std::size_t prune_text_boxes();
    std::map<std::uint32_t, Part> text_box_parts(const std::vector<Block>& blocks) const;
    void adopt_text_boxes(std::vector<Block>& blocks, const std::map<std::uint32_t, Part>& parts);
    std::vector<std::uint32_t> notes_in_text_box(std::uint32_t id) const;
    std::size_t convert_notes(bool foot_to_end, bool end_to_foot);

private:
    // Whether the body holds content controls, kept between queries (copies start afresh).
    control::ControlMemo body_controls_;
    // Whether the story may hold a content-control marker: false means it surely holds none.
    bool story_may_hold_controls(StoryRef story) const;
};

// Appends the path of every paragraph of the block list (not below 16 nested tables).
void walk(const Blocks& blocks, Path& prefix, std::vector<Path>& out, std::size_t depth);
// Appends the plain (or shown) text of the block list, one line per paragraph and table row.
void text_of(const Blocks& blocks, std::string& out, std::size_t depth, bool shown);
// The number of words of the text.
std::size_t count_words(std::string_view text);
// The words of a block list with the labels of its numbered paragraphs.
std::size_t story_zuva_count_of(const Blocks& blocks, const numbering::Numbering& numbering,
                                const styles::StyleSheet& styles, numbering::Counters& counters, std::size_t depth,
                                WordCountMemo* memo = nullptr);

}  // namespace quirewell::doc

namespace quirewell::doc {
template <>
struct Keywords<PartKind> {
    static constexpr std::array<std::string_view, 6> names{"header",  "footer",  "footnote",
                                                           "endnote", "comment", "textBox"};
};
template <>
struct Keywords<TextVert> {
    static constexpr std::array<std::string_view, 4> names{"horz", "vert", "vert270", "stacked"};
};
template <>
struct Keywords<RevisionKind> {
    static constexpr std::array<std::string_view, 3> names{"insert", "delete", "format"};
};
template <>
struct Keywords<ZoomFit> {
    static constexpr std::array<std::string_view, 3> names{"onePage", "pageWidth", "textWidth"};
};
}  // namespace quirewell::doc
