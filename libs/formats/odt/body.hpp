#pragma once
// The body builder of the OpenDocument reader: the dispatch state of the walk over content.xml,
// the paragraph, list, table, frame and section state, and the tracked-change regions with the
// insertion marks in force and the capture of a deletion's content.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/model/budget.hpp"
#include "formats/odt/common.hpp"

namespace quirewell::formats::odt {

enum class RegionKind : std::uint8_t { Insertion, Deletion, FormatChange };

// One changed region of "text:tracked-changes".
struct Region {
    std::string author, date;
    std::vector<model::FBlock> deleted;  // a deletion's content, paragraphs only
    std::uint32_t number = 0;            // position among the regions accepted, from 0
    std::optional<RegionKind> kind;

    // The mark of the region's changes: author and date trimmed, and its number.
    model::RevMark mark() const;
};

// Insertion marks in force: (change id, mark); the last entry is the one that applies.
using Marks = std::vector<std::pair<std::string, model::RevMark>>;

// Opens (start) or closes an insertion mark named by "text:change-id".
void change_mark(const std::map<std::string, Region>& regions, Marks& marks, bool start, const AttrList& attrs);

struct TableB {
    std::vector<std::vector<model::Cell>> rows;
    std::optional<std::vector<model::Cell>> row;
    // The heights of the rows kept, and of the row being read.
    std::vector<std::optional<model::RowHeight>> heights;
    std::optional<model::RowHeight> row_height;
    std::uint32_t span_left = 0;  // covered cells that the last cell's column span still swallows
    // The cells the file gave the row being read, and the most any row gave: those past the
    // widest row kept are dropped, and the table tells how many there were.
    std::uint32_t row_read = 0, widest_read = 0;
    // Per column its width in points and its share of the table's width, 0 where not given:
    // with columns all alike compdocfileformat.odt runs to 28 pages where the office suite has 25.
    std::vector<float> widths, shares;
    // The list instance in force around the table, part of the list state that goes on after it.
    std::optional<std::uint32_t> list_num;
    // Its place between the margins and its distance from the left one, as its style says:
    // compdocfileformat.odt's centred sector diagram would stand at the left margin, and
    // CustomPropsOffice.odt's cells' text 5 pt right of the text above them.
    std::optional<doc::props::Align> align;
    std::optional<float> indent;
};

struct Frame {
    std::optional<float> w, h;
    std::string title, alt;            // the object's name and its description
    bool floating = false;             // anchored to a paragraph, character, page or frame, not as a character
    std::optional<std::string> style;  // its graphic style, which may clip the picture
    // The bytes of its first image that loads; later images are passed over.
    std::optional<std::vector<std::uint8_t>> bytes;
    // A formula object's equation: its linear text and whether it is a display equation.
    std::optional<std::pair<std::string, bool>> formula;
};

struct Body {
    Body(const Styles& s, const Pages& pg, const Package& p) : styles(s), pages(pg), package(p) {}
    const Styles& styles;
    const Pages& pages;
    const Package& package;

    // Dispatch state of the walk.
    enum class InfoField : std::uint8_t { None, Creator, Date };
    std::size_t depth = 0, skip = 0;
    bool in_text = false, in_tracked = false;
    // The paragraph's text so far ends with a space, tab or line break that an element gave
    // (text:s, text:tab, text:line-break): white space in the text after it is not collapsed
    // into it.
    bool after_spacing_element = false;
    // Inside a drawing object's svg:title or svg:desc: its name or alternative text, not body text.
    enum class Caption : std::uint8_t { None, Title, Desc };
    Caption in_caption = Caption::None;
    std::optional<std::size_t> info_depth, section_depth;
    InfoField info_field = InfoField::None;
    std::optional<bool> track_changes;

    // Paragraphs, lists and the block lists they go into.
    std::vector<model::Fmt> formats;
    // Page fields opened so far, and the one whose text the paragraph's last inline holds.
    std::size_t fields_opened = 0, field_text_of = 0;
    std::optional<model::Para> para;
    struct List {
        std::optional<std::string> style;
        bool item_open = false;
    };
    std::vector<List> lists;
    std::vector<bool> list_started;
    std::vector<std::pair<std::vector<List>, std::vector<bool>>> saved_lists;
    std::vector<std::vector<model::FBlock>> containers{1};
    std::vector<TableB> tables;
    std::vector<model::Cell> cells;
    std::optional<Frame> frame;
    // The pictures read from the package, by entry path, and what all of them may still take.
    std::map<std::string, std::optional<std::string>, std::less<>> pictures;
    std::size_t picture_budget = kMaxEntry;
    std::optional<std::string> load_picture(std::string_view path);
    bool continuation = false;
    // The paragraph and heading elements open around the text, outermost first: a paragraph
    // nested in another (some writers make them) ends the outer one's text, which goes on in a
    // paragraph of its own once the inner one closes; `resumed` marks that paragraph, dropped
    // when nothing more comes.
    struct OpenPara {
        std::optional<std::string> style;
        bool heading = false;
        std::uint64_t level = 1;
    };
    std::vector<OpenPara> open_paras;
    bool resumed = false;

    // A note or an annotation being read: the paragraph it stands in and that paragraph's state,
    // set aside while its own paragraphs go to a block list of their own.
    struct Aside {
        bool annotation = false;
        model::Note note;
        model::CommentMark comment;
        std::optional<std::string> name;  // the annotation's, which its end names
        std::optional<model::Para> para;
        std::vector<model::Fmt> formats;
        std::vector<List> lists;
        std::vector<bool> list_started;
        bool after_spacing_element = false, continuation = false, resumed = false;
        std::vector<OpenPara> open_paras;
        std::size_t depth = 0;
        InfoField field = InfoField::None;  // inside the annotation's dc:creator or dc:date
    };
    std::optional<Aside> aside;
    bool main_text = true;  // notes and annotations are read, not passed over
    std::size_t asides_read = 0;
    // The annotations whose ranges are open, by name, with their ids in the flow.
    std::map<std::string, std::uint32_t> open_comments;
    std::uint32_t comment_count = 0;

    // Counted as they are read; once it is over, the rest of the part is passed over.
    doc::budget::Budget budget;
    // What was passed over, by kind.
    doc::Losses left_out;

    // The lists the file defines that the flow keeps: the numbering of the outline, made when
    // the first numbered heading needs it.
    doc::numbering::Numbering lists_defined;
    std::optional<std::uint32_t> outline_num;
    // The list instance of each list style, and the one of the list being read: a new list
    // counts again unless it continues the last list of its style.
    std::map<std::string, std::uint32_t> list_nums;
    std::optional<std::uint32_t> list_num;
    std::optional<std::uint32_t> list_instance(const std::optional<std::string>& style, bool continues);
    void label_look(const Styles::ListLevel& level, doc::numbering::Level& l) const;
    // The pictures shown as bullets, by their entry in the package.
    struct PictureBulletAt {
        std::string path;
        BodyResult::PictureBullet bullet;
    };
    std::vector<PictureBulletAt> picture_bullets;
    bool unnumbered = false;  // the heading being opened is outside the outline's numbers
    // The form field being read (field:fieldmark, field:fieldmark-start): its type and whether
    // a check box is ticked.
    struct FormField {
        std::string type;
        bool checked = false;
    };
    std::optional<FormField> form;
    // Inside a drawn shape being passed over, and whether it held text.
    bool in_shape = false, shape_text = false;

    // The named style of the first heading of each level, 1 to 6.
    std::array<std::optional<std::string>, 6> heading_styles;
    // The styles of the user's that the main text's paragraphs and text are in, by their names in
    // the file, with whether each is a text style; and the name a person knows one by, when it is
    // such a style (the nearest named style of its chain, none of the kinds' or the body text's).
    std::vector<std::pair<std::string, bool>> user_styles;
    std::optional<std::string> user_style(std::string_view style, bool character);
    std::vector<model::FStyle> user_style_list() const;

    // Sections.
    doc::section::SectionProps page, section;
    std::string master;  // the master page of the pages being read
    std::size_t break_at = 0, section_breaks = 0;

    // Tracked changes.
    struct DelState {
        std::vector<List> lists;
        std::vector<bool> list_started;
        Marks marks;
        std::size_t containers = 0, tables = 0, cells = 0, saved_lists = 0, formats = 0;
    };
    std::optional<std::pair<std::string, Region>> region;
    std::map<std::string, Region> regions;
    std::size_t region_count = 0;
    Marks marks;
    std::optional<DelState> del;

    model::Fmt cur_fmt() const { return formats.empty() ? model::Fmt{} : formats.back(); }
    std::vector<model::FBlock>& container() {
        if (containers.empty()) containers.emplace_back();
        return containers.back();
    }
    // The insertion marks in force: the capture's own while a deletion is read, else the body's.
    const Marks& marks_in_force() const { return del ? del->marks : marks; }

    // The events of content.xml.
    void start(Start& s);
    void end(End& e);
    void text(const std::string& t);

    void start_para(const std::optional<std::string>& style, bool heading, std::uint64_t level);
    void end_para();
    void finish_para(model::Para p);
    void push_text(std::string_view text);
    std::optional<doc::section::SectionProps> page_section(std::string_view style);
    bool break_section(doc::section::SectionProps setup);

    void tracked_start(std::string_view name, const AttrList& attrs);
    void close_deletion();
    void place_deletion(std::vector<model::FBlock> content, model::RevMark mark);

private:
    void drop_empty_para();
    void start_aside(bool annotation, const AttrList& attrs);
    void end_aside();
    std::optional<std::uint32_t> outline_list();
    void picture_bullet(const Styles::ListLevel& level, doc::numbering::Level& l);
    std::optional<doc::section::SectionProps> following_section(bool page_break);
    // A form's check box at this point, ticked or not.
    void push_check_box(const FormField& box);
    bool at_body_level() const;
};

}  // namespace quirewell::formats::odt
