#pragma once
// The working records of one layout pass: the context every placement routine receives
// (`Ctx`), the page under construction with its footnote areas (`PageBuilder`), and the
// placement routines of the flow. Internal to page layout.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/box.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "layout/fields.hpp"
#include "layout/page/cache.hpp"
#include "layout/page/options.hpp"
#include "layout/page/records.hpp"
#include "layout/para/builder.hpp"
#include "layout/para/layout.hpp"

namespace quirewell::layout {
namespace outline {
struct OutlinePass;
}

inline constexpr float kMaxF = 3.4028235e38f;
inline constexpr float kEndless = 8.5070587e37f;  // the height of the one page of the continuous views
inline constexpr float kEndlessBottom = 4.2535293e37f;
inline constexpr std::uint32_t kNoStory = 4294967295u;  // the story of separators and line numbers

using doc::section::SectionProps;

// The text width of a section: page width less margins and gutter, at least 18.
float text_width(const SectionProps& s);

// A region text must avoid on a page: its rectangle, contour, top-and-bottom flag and side.
struct WrapArea {
    Rect rect;
    std::shared_ptr<const contour::Contour> contour;
    bool top_bottom = false;
    doc::para::WrapText side = doc::para::WrapText::bothSides;
};

// Items relative to their own top-left corner and their height.
struct Boxed {
    std::vector<Placed> items;
    float height = 0;
    float float_bottom = 0;  // of framed paragraphs and floating tables
    // Where the flow stood when it reached the last block (before its space before); the height
    // when that block stands outside the flow (framed, floating or left out).
    float last_top = 0;
};

// One footnote's laid-out story, or the rest of one split over pages.
struct NoteBox {
    std::vector<Placed> items;
    std::uint32_t id = 0;
    float height = 0;
    std::uint8_t kind = 0;  // 0: a note as first laid out; 1: the continued rest of a split note

    // The heights at which the box may be cut: the bottoms of its own lines, ascending.
    std::vector<float> cuts() const;
    // The part above `at` and the rest moved up.
    std::pair<NoteBox, NoteBox> split(float at) const;
};

struct NoteSeps {
    std::optional<Boxed> separator;
    std::optional<Boxed> continuation;
    std::optional<Boxed> notice;
};

// The separators of a document that has none (one for all builders).
inline const std::shared_ptr<const NoteSeps>& no_note_seps() {
    static const std::shared_ptr<const NoteSeps> none = std::make_shared<const NoteSeps>();
    return none;
}

// What the next paragraph needs to know of the previous one.
struct PrevPara {
    std::string style;
    float after = 0;
    bool contextual = false;
    bool after_auto = false;
    bool had_label = false;
    bool operator==(const PrevPara&) const = default;
};

// The linked text boxes met in a pass: the chains, where each box stands in its chain, and the
// items of each box of the chains laid out so far.
struct Chains {
    std::vector<std::vector<std::uint32_t>> chains;
    std::unordered_map<std::uint32_t, std::pair<std::size_t, std::size_t>> index;
    std::unordered_map<std::size_t, std::vector<std::vector<Placed>>> laid;
    bool built = false;

    // Fills `chains` and `index` from the document's links, once a pass.
    void build(const doc::Document& d);
};

// What placing an unchanged body paragraph took from paragraph layout, when the paragraph has
// no objects and was placed whole in its column: the layout with the inputs of its key that can
// differ from one placement to the next (list label, width, grid), and the height the keep rules
// asked of the paragraphs after it. A later pass places the paragraph at another height from
// these, without looking the layout up again, while they are the same. (Placed afresh instead,
// a typed character that moves every page break of a 628-page document costs 1.99 ms a layout
// instead of 1.41 ms: bench_page_layout TypingThatMovesEveryPageBreak, +41 %.)
// A long document records one a body block, in 56 bytes: the width and grid, the same for the
// blocks of a section, are held once in the record's list of them (`PlacedParas`); the label is
// held as the hash of what it puts into the key, as the key holds it; the keys after, which most
// blocks lack, cost a pointer when absent.
struct PlacedPara {
    const doc::para::Paragraph* para = nullptr;
    SharedPara layout = SharedPara::none();  // set with `para`
    para::SideList<KeyUse> next_keys;        // the keys the look at the paragraphs after used
    KeyUse key;                              // the key of `layout`
    std::uint64_t label = 0;                 // `label_hash` of the list label; 0 without one
    float next = 0;
    std::uint32_t look : 31 = 0;     // the width and grid, in the record's list of them
    std::uint32_t has_next : 1 = 0;  // `next` and `next_keys` were taken (the paragraphs after have no objects)
};

static_assert(sizeof(PlacedPara) <= 56, "a body block's record grew: a long document keeps one a block");

// The column width and the section's grid a paragraph was placed with, as its key holds them:
// the bits of the width, of the line and character pitch (0 when not set) and of the base size,
// and whether characters snap to the grid.
struct PlacedLook {
    std::array<std::uint32_t, 3> grid{};
    std::uint32_t width_bits = 0;
    bool snap_chars = false;
    static PlacedLook of(const para::Grid& g, float width);
    bool operator==(const PlacedLook&) const = default;
};

// What passes recorded of placing the body's paragraphs, by body block, with the widths and
// grids they were placed with, each held once.
struct PlacedParas {
    std::vector<PlacedPara> blocks;
    std::vector<PlacedLook> looks;

    // The index of `l` in `looks`, added when it is not there.
    std::uint32_t look_of(const PlacedLook& l);
    // Whether block record `m` was placed with `l`.
    bool placed_with(const PlacedPara& m, const PlacedLook& l) const {
        return m.look < looks.size() && looks[m.look] == l;
    }

private:
    std::uint32_t last_ = 0;  // the look found last
};

class Ctx {
public:
    Ctx(const doc::Document& doc, LayoutCache& cache, const LayoutOptions& options);

    const doc::Document& doc;
    LayoutCache& cache;
    const LayoutOptions& opt;
    doc::numbering::Counters counters;
    FieldCtx fields;
    para::Grid grid;
    std::uint32_t eq = 0;      // the running equation number
    std::uint64_t labels = 0;  // list labels given out
    std::uint64_t notes_key = 0;
    // The text properties table styles gave the cells met so far, each with its id (`hash_of` of
    // its text form), which enters the keys of the cells' paragraphs.
    std::vector<std::pair<para::CellText, std::uint64_t>> cell_texts;
    std::vector<std::size_t> break_paras;
    // The last blocks of the sections followed by one that starts in a new column or on a new
    // page, ascending: what follows them never shares their column, so they keep with nothing.
    std::vector<std::size_t> breaking_ends;
    bool page_counts_used = false;
    std::uint64_t count_fields = 0;               // body paragraphs laid out with NUMPAGES or SECTIONPAGES
    std::vector<KeyUse>* segment_keys = nullptr;  // where the keys of the flow's current stretch go
    bool body_text = true;
    bool mirror = false;
    bool deleted_hidden = false;
    doc::BoxBudget budget;
    std::uint64_t boxes = 0;  // text boxes laid out
    std::unordered_map<std::uint32_t, SharedPara> line_numbers;
    Chains chains;
    // While a header or footer shown in a later section is laid out: the text width of the
    // section that defines it, which its tables are laid out against.
    std::optional<float> inherited_width;
    // Paragraphs without objects shaped for measuring, until they are laid out at their width
    // (under their key with width and exclusions 0). Only the measured pair is kept otherwise:
    // a table cell's paragraph would then be shaped again when laid out at its column's width,
    // and a fresh 1,000-row table take 31-33 ms instead of 22-23 ms (bench_table_edit, +40 %).
    std::unordered_map<Key, para::Shaped, KeyHash> shaped;
    // Edited paragraphs and what they were in the last pass: a paragraph whose earlier form was
    // laid out under the same key but that stamp is laid out again from that layout.
    std::unordered_map<const doc::para::Paragraph*, const doc::para::Paragraph*> earlier;
    // Whether a paragraph laid out or taken from the cache has lines left unsettled, and whether
    // settling a paragraph's lines was given up (`LayoutWatch::stop`).
    bool unsettled = false;
    bool settling_given_up = false;
    // By body block: what earlier passes recorded of placing each paragraph (see `PlacedPara`),
    // which this pass reads and records anew (null when it records nothing).
    PlacedParas* placed = nullptr;

    // The cached layout of a paragraph at a width with its cell layer, exclusions and label.
    SharedPara para_labelled(const doc::para::Paragraph& p, const para::CellText* cell,
                             std::span<const para::Exclusion> exclusions, const para::LabelIn* label, float width);
    // The key of that layout and the equation base it was laid out with.
    std::pair<Key, std::uint32_t> para_key(const doc::para::Paragraph& p, const para::CellText* cell,
                                           std::span<const para::Exclusion> exclusions, const para::LabelIn* label,
                                           float width);
    // The (minimum, maximum) content widths of a paragraph, cached; `label` (none for no label)
    // gives a list paragraph its level's indents.
    // `measure` gives the pair of a paragraph laid out afresh (`table::para_content`).
    using MeasureFn = std::pair<float, float> (*)(const para::ParaLayout&);
    std::pair<float, float> para_measured(const doc::para::Paragraph& p, const para::CellText* cell,
                                          const para::LabelIn* label, float width, MeasureFn measure);
    // Whether a paragraph shows nothing and takes no room: its mark and every run are hidden text
    // (hidden text not shown) or deletions that take no room. The caller checks that another
    // block follows in the story, which the mark then joins.
    bool folds_away(const doc::para::Paragraph& p, const para::CellText* cell);
    // The list label of a paragraph, advancing the counters (call once per placement).
    std::optional<para::LabelIn> label_of(const doc::para::Paragraph& p);
    // A paragraph's effective properties outside any table (`resolve_para_in` of its own),
    // resolved once a pass for each properties record the paragraphs share.
    const doc::resolve::ResolvedPara& resolved(const doc::para::Paragraph& p);
    // The environment paragraph layout receives from this pass.
    para::ParaEnv env(float width) const;

private:
    // The id of a cell's text properties in `cell_texts`, entered when they are new (the list is
    // emptied first when it holds 64).
    std::uint64_t cell_text_id(const para::CellText& cell);

    // Whether text of the character properties `chr` in a paragraph of properties `para` (in a
    // cell of the text properties `cell`, by their id) is left out of the layout, by the records' addresses:
    // paragraphs share these records. The entries hold the records, so that an address is not
    // taken by another record while the pass runs.
    struct FoldKey {
        const void* para = nullptr;
        const void* chr = nullptr;
        std::uint64_t cell = 0;
        bool in_cell = false;
        bool operator==(const FoldKey&) const = default;
    };
    struct FoldKeyHash {
        std::size_t operator()(const FoldKey& k) const noexcept;
    };
    struct Fold {
        doc::Cow<doc::props::ParaProps> para;
        doc::Cow<doc::props::CharProps> chr;
        bool gone = false;
    };
    struct Resolved {
        doc::Cow<doc::props::ParaProps> own;
        doc::resolve::ResolvedPara props;
    };
    mutable std::unordered_map<FoldKey, Fold, FoldKeyHash> left_out_;
    std::string key_bytes_;  // the inputs of the key `para_key` is hashing, kept for its room
    std::unordered_map<const doc::props::ParaProps*, Resolved> resolved_;
};

// Framed paragraphs one right after another with equal frames share one frame: where it stands
// and what its paragraphs fill of it so far.
struct FrameRun {
    doc::props::TextFrame frame;
    std::size_t next = 0;               // the block that would go on with it
    Rect rect;                          // the frame as it stands now
    float filled = 0;                   // the height of its paragraphs, one under the other
    std::optional<std::size_t> wrap;    // its wrap area in the list of wrap areas
    std::size_t slot = 0;               // boxes: its place in the list of frame rectangles
    std::size_t pages = 0, column = 0;  // page flow: the pages begun and the column it is in
    bool operator==(const FrameRun&) const = default;
};

// A checkpoint of the flow keeps a builder's state as a `KeptBuilder`: a member added here goes
// there too (and into `same_flow_state` when the placement reads it).
//
// The builder keeps no count of each block's items on its page: nothing reads one, and a list of
// a count per block, kept in the checkpoint of every page, would hold pages x blocks / 2 counts,
// about 1.6 GB for the 5,228 pages and 77,500 paragraphs of bench's 5,000-page document.
class PageBuilder {
public:
    PageBuilder(const SectionProps* first, bool continuous);

    std::optional<std::pair<std::size_t, float>> cap;  // balancing limit: page index, height
    std::vector<Page> pages;
    std::vector<std::pair<float, float>> columns;
    std::vector<NoteBox> page_notes;
    std::vector<NoteBox> carried;
    std::vector<WrapArea> wraps;
    std::vector<Rect> float_tables;
    // Where the paragraphs placed on the current page begin in its list (emptied by each page).
    // The flow keeps no list for every block of the body of where its items begin: nothing reads
    // it, and the builder is copied into every page's checkpoint and every balancing snapshot,
    // which would copy a list growing with the body: at 5,000 pages of some ten blocks each, an
    // average 25,000 entries in each of 5,000 checkpoints, about 1 GB (computed).
    std::vector<std::size_t> para_starts;
    std::vector<std::size_t> appended;  // per page: items put in front of its list (behind the text)
    // Shared: the same for every page of a section, and copied into every checkpoint.
    std::shared_ptr<const NoteSeps> seps = no_note_seps();
    // A page-number restart for the next page.
    std::optional<std::uint32_t> restart;
    const SectionProps* sect;
    std::size_t section = 0;
    std::size_t column = 0;
    std::size_t first_item = 0;
    float y = 0;
    float col_top = 0;
    float content_limit = 0;
    std::uint32_t number = 0;
    float body_bottom = 0;
    std::uint32_t line_no = 0;
    float lowest_col = 0;  // the deepest cursor of earlier columns
    float lowest = 0;      // the highest piece bottom
    float foot_top = kMaxF;
    bool continuous = false;
    bool next_beneath = false;  // footnotes of the current section go beneath the text
    // The page's own `next_beneath`, taken when it starts: a section sets `next_beneath` before
    // the page the section before it ended on is closed, whose notes would then go where the
    // next section asks.
    bool beneath = false;
    // The flow's state between blocks.
    std::optional<PrevPara> prev;
    bool page_break_flag = false;
    bool next_starts_page = false;
    std::optional<std::size_t> forced_column_page;
    // The frame the last framed paragraph went into, apart: a record of 300 bytes that every
    // checkpoint of the flow (one a page) would carry, and that few documents have.
    doc::Box<FrameRun> frame_run;

    // A copy of the builder without its pages (and their per-page lists).
    PageBuilder without_pages();
    // Closes the current page (vertical alignment, notes) and starts the next one.
    void new_page(float top, std::size_t first_block);
    // Places the waiting notes at the foot of the last page, carrying what does not fit.
    void flush_notes();
    // Aligns the last page's content vertically as the section asks.
    void apply_valign();
    // The height the waiting notes take with their separator.
    float note_area() const;
    // The current column's width and the page x of its left edge.
    float column_width() const;
    float column_x() const;
    bool at_column_top() const { return y <= col_top + 0.01f; }
    // At a column top where a line that does not fit is placed all the same, overflowing the
    // column, and where a page break before a paragraph or widow and orphan control would only
    // leave an empty column behind. The columns that a continuous section begins part-way down
    // a page are not such tops: what does not fit below them goes on in the next column or
    // page, where the columns start at the body's top (a balancing trial keeps to its capped
    // page). Taken as tops, they would let a paragraph that asks for a page break before it
    // stay part-way down the page, and a widow or an orphan stand at the foot of the page.
    bool at_forcing_top() const {
        if (!at_column_top()) return false;
        if (continuous || pages.empty() || (cap && cap->first + 1 == pages.size())) return true;
        return col_top <= pages.back().body.y + 0.01f;
    }
    // Moves to the next column, or starts a new page.
    void next_column(float top, std::size_t block);
    Page& page() { return pages.back(); }
    // Puts a paragraph's items on the last page: those behind the text before everything on
    // it, the others after its items; nothing while there is no page.
    void commit(std::vector<Placed>& behind, std::vector<Placed>& items);
    // The lowest bottom of the body paragraph pieces and cells placed since the page began.
    float text_bottom() const;
};

// A restore point of the pass: the builder without its pages, how far its pages had come (their
// number, the last page's body items and its `appended` count) and the pass state that laying
// out again must start from.
struct Snap {
    PageBuilder state;
    std::size_t pages = 0;
    std::size_t items = 0;
    std::size_t appended = 0;
    doc::numbering::Counters counters;
    std::uint64_t boxes = 0;  // the text boxes laid out by then
    std::uint32_t eq = 0;
    std::uint32_t field_page = 0;

    static Snap take(PageBuilder& builder, const Ctx& context);
};

// Appends a paragraph piece with its shading and borders; `objects_placed` when the caller
// places the piece's inline objects as items of their own (`place_objects`), so that the lines
// do not draw them too and a picture in the text is drawn once, not twice.
void push_para(std::vector<Placed>& items, doc::StoryRef story, const doc::Path& path, const SharedPara& para, float x,
               float y, float width, std::size_t l0, std::size_t l1, bool objects_placed = false);

// Lays the blocks of a story out in a box of a width: items relative to the box's corner and
// the content height.
struct PageFrame;
Boxed layout_box(Ctx& ctx, doc::StoryRef story, const doc::Blocks& blocks, const std::vector<std::uint32_t>& prefix,
                 float width, std::size_t depth, const para::CellText* cell = nullptr,
                 const PageFrame* frame = nullptr);
// Lays a note separator story out at a width as `layout_box` does, with a rule drawn across each
// separator and continuation-separator mark.
Boxed sep_box(Ctx& ctx, const doc::Blocks& blocks, float width);

// What fits above `limit` (with half a point to spare): the first piece keeps at least a line.
std::vector<Placed> fit_box(const std::vector<Placed>& items, float limit);

// The flow: a body paragraph or table into the pages.
void place_para(Ctx& ctx, PageBuilder& b, const doc::para::Paragraph& para, std::size_t index, float top);
void place_table(Ctx& ctx, PageBuilder& b, const doc::table::Table& table, std::size_t index, float top);

// The body top below a header and the top of a footer (kMaxF without one).
float body_top_for(Ctx& ctx, const SectionProps& s, std::optional<std::uint32_t> header);
float foot_top_for(Ctx& ctx, const SectionProps& s, std::optional<std::uint32_t> footer);
}  // namespace quirewell::layout
