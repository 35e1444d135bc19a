#pragma once
// The reading state of one package and the story readers that share it. Internal to the
// reader: the library's face is read.hpp.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "doc/cow_pool.hpp"
#include "doc/drawing/connector.hpp"
#include "doc/drawing/graphic.hpp"
#include "doc/drawing/shape_look.hpp"
#include "doc/eq/eq_field.hpp"
#include "doc/model/block.hpp"
#include "doc/model/budget.hpp"
#include "doc/model/document.hpp"
#include "docx/common/container.hpp"
#include "docx/common/manifest.hpp"
#include "docx/common/text_util.hpp"
#include "docx/read/losses.hpp"
#include "docx/read/props.hpp"

namespace quirewell::docx::read {

using doc::para::InlineObject;
using doc::props::CharProps;

enum class MoveDir : std::uint8_t { from = 0, to = 1 };

// Move ranges: open ranges per direction, the range most recently closed in the paragraph, and
// the marker bits per move name (1 from started, 2 from ended, 4 to started, 8 to ended).
struct MoveCtx {
    std::array<std::vector<std::pair<std::string, std::string>>, 2> open;
    std::array<std::optional<std::string>, 2> last;
    std::map<std::string, std::uint8_t, std::less<>> marks;
};

// The hyperlink and revisions in force for the runs inside an inline container.
struct RunCtx {
    std::optional<std::string> link;
    std::optional<std::uint32_t> ins;
    std::optional<std::uint32_t> del;
};

// The paragraph under construction: text, runs covering it, and its objects in text order.
struct PB {
    std::string text;
    std::vector<doc::para::Run> runs;
    std::vector<InlineObject> objects;

    void push_run(std::size_t len, const CharProps& props);
    // The same with a shared record, which the run takes instead of a copy.
    void push_run(std::size_t len, const doc::Cow<CharProps>& props);
    // Moves the runs to the end of `to`, their records handed over as they are; none is left.
    void take_runs(std::vector<doc::para::Run>& to);
    void push_obj(InlineObject object, const CharProps& props);
    // Gives the text from `offset` on, `len` bytes that the runs cover, other run properties.
    void restyle(std::size_t offset, std::size_t len, const CharProps& props);
};

// One open complex field.
struct FieldState {
    using Item = std::variant<std::string, InlineObject>;
    std::string instr;
    std::vector<std::pair<Item, CharProps>> items;
    std::vector<std::pair<std::size_t, std::optional<float>>> sizes;
    std::string form;
    CharProps props;
    // The formatting of the instruction's runs while they all have the same.
    std::optional<CharProps> instr_props;
    bool instr_mixed = false;
    bool separated = false;
    bool flushed = false;
    bool locked = false;
    bool range = false;
};

// The state carried through one story.
struct StoryCtx {
    std::vector<FieldState> fields;
    std::vector<InlineObject> pending;
    std::uint32_t overflow = 0;
    std::uint32_t box_depth = 0;
    bool header = false;
};

// A note reference waiting for the run child that follows it.
struct PendingNote {
    std::uint32_t id = 0;
    doc::para::NoteKind kind = doc::para::NoteKind::footnote;
    std::optional<std::string> custom;
};

namespace story {
struct Collected;
}  // namespace story

// Paragraphs of the plain form (properties, runs of text, tabs and line breaks) that the body's
// parse gives as their text alone are walked where they are parsed, on the parse's thread while
// there is one: what their reading needs of their text besides the property context.
namespace plain {
// A run of a walked paragraph. Places and sizes are in bytes of the paragraph's text as written.
struct Run {
    std::uint32_t rpr_at = 0, rpr_size = 0;  // its properties' element; of size 0 when it has none
    std::uint32_t len = 0;                   // the bytes of text it adds to the paragraph
    bool formats = false;                    // whether it has a child besides its properties
};
// A walked paragraph, its runs right after it, then its text when that is not one piece of the
// text as written.
struct Walked {
    static constexpr std::uint32_t kAfterRuns = 0xFFFFFFFFu;
    std::uint32_t ppr_at = 0, ppr_size = 0;    // its properties' element; of size 0 when it has none
    std::uint32_t text_at = 0, text_size = 0;  // its text as the paragraph holds it
    std::uint32_t run_count = 0;

    std::span<const Run> runs() const { return {reinterpret_cast<const Run*>(this + 1), run_count}; }
    // Views of the walked paragraph's text (`source`), which the places are within.
    std::string_view ppr(std::string_view source) const { return {source.data() + ppr_at, ppr_size}; }
    std::string_view text(std::string_view source) const {
        if (text_at != kAfterRuns) return {source.data() + text_at, text_size};
        return {reinterpret_cast<const char*>(reinterpret_cast<const Run*>(this + 1) + run_count), text_size};
    }
};
// What the walk keeps from one paragraph to the next: room for runs and for a text joined.
struct WalkRoom {
    std::vector<Run> runs;
    std::string text;
};
// The walk of a paragraph the parse gave as its text alone (its `source`), made in `room`; none
// for a paragraph `read_para` is to read from its tree.
const Walked* walk(const xml::Elem& el, WalkRoom& kept, xml::BlockStreamRoom& room);
}  // namespace plain

// The builder of the paragraphs read at this depth (a new one the first time), given back
// empty with its room when done.
struct LentParaBuilder {
    std::size_t& used;
    PB& pb;
    static PB& take(std::vector<std::unique_ptr<PB>>& all, std::size_t& used) {
        if (used == all.size()) all.push_back(std::make_unique<PB>());
        return *all[used++];
    }
    LentParaBuilder(std::vector<std::unique_ptr<PB>>& all, std::size_t& u) : used(u), pb(take(all, u)) {}
    LentParaBuilder(const LentParaBuilder&) = delete;
    LentParaBuilder& operator=(const LentParaBuilder&) = delete;
    ~LentParaBuilder() {
        pb.text.clear();
        pb.runs.clear();
        pb.objects.clear();
        --used;
    }
};

// A drawing part parsed once per read: the tree, or nothing when absent or unreadable.
using ElCache = std::map<std::string, std::shared_ptr<const xml::El>, std::less<>>;

class Reader {
public:
    Reader(const Package& package, std::string main_name, const Rels& root_rels, const Rels& main_rels);

    props::PropCtx pc;
    // Formatting read again shares the record read before: runs, marks and paragraphs of alike
    // formatting, tables, rows and cells of alike properties. Tables,
    // rows and cells each with a record of their own, the 5,000-page bench document's model
    // takes 35.4 MiB instead of 33.7 MiB.
    doc::SharePool<doc::Cow<doc::props::CharProps>> char_pool;
    doc::SharePool<doc::Cow<doc::props::ParaProps>> para_pool;
    doc::SharePool<doc::Cow<doc::props::CellProps>> cell_pool;
    doc::SharePool<doc::Cow<doc::props::RowProps>> row_pool;
    doc::SharePool<doc::Cow<doc::props::TableProps>> table_pool;
    // Results of pc's readers for the stories' property elements (cleared when pc changes); the
    // shared records it makes are the pools' records.
    props::PropMemo memo{&char_pool, &para_pool, &cell_pool};
    // Builders of the paragraphs read before, kept with their room (one per paragraph being
    // read: a text box's paragraphs are read inside another): a paragraph is built in one and
    // takes its text and runs at their size, one allocation each.
    std::vector<std::unique_ptr<PB>> para_builders;
    std::size_t para_builders_used = 0;
    doc::Document doc;
    const Package& pkg;
    // The package itself when the read owns it, so that parts read whole early on give their
    // bytes back (`drop_part_of_type`) instead of holding them while the body is read.
    Package* owned = nullptr;
    // Tables cut to the model's column limit, as `table_done` meets them.
    Losses losses;
    // The paragraphs of the stories read whole (notes, comments, headers and footers, cells and
    // content controls), each counted once as it is read: a part of millions of paragraphs
    // stops being read once they pass the reading budget, and the whole document is refused.
    doc::budget::Budget stories_budget;
    std::string main_name;
    // The relationships of the package and of the main part, read once.
    const Rels& root_rels;
    const Rels& main_rels;
    std::optional<ContentTypes> content_types;

    MoveCtx moves;
    std::optional<doc::para::NoteKind> note_kind;
    std::uint32_t note_id = 0;
    bool reading_separators = false;
    std::map<std::int64_t, std::uint32_t> footnote_ids, endnote_ids;
    std::map<std::string, std::string, std::less<>> bookmarks;
    std::map<std::string, std::uint32_t, std::less<>> comment_ids;
    std::set<std::uint32_t> comment_starts, comment_ends;
    std::map<std::string, std::uint32_t, std::less<>> perms;
    std::set<std::uint32_t> glued;
    std::vector<std::array<std::uint32_t, 3>> box_links;
    std::map<std::tuple<doc::RevisionKind, std::string, std::string, std::optional<std::string>>, std::uint32_t>
        rev_index;
    std::map<std::string, std::string, std::less<>> media_names;
    std::map<std::string, std::uint32_t, std::less<>> hf_parts;
    std::uint32_t story_depth = 0;
    ElCache el_cache;
    // By kind, part and the bit patterns of the width and height.
    std::map<std::tuple<int, std::string, std::uint32_t, std::uint32_t>, base::Shared<doc::graphic::Graphic>>
        graphic_cache;
    std::uint64_t graphic_budget = 2'000'000;
    std::map<std::string, EmbeddedPart, std::less<>> carried;
    bool shape_ids = false;
    // While a header or footer is read: its part id, and the run and alternate content being
    // read, so that the markup of a text watermark is kept with the part that held it.
    std::uint32_t story_part = 0;
    const El* run_el = nullptr;
    const El* alternate_el = nullptr;
    std::map<std::uint32_t, std::string> watermark_runs;
    // Contents building blocks of the body dissolved while reading: their control and the range of
    // body blocks they held.
    struct DissolvedContents {
        doc::control::ContentControl control;
        std::size_t first = 0, end = 0;
    };
    std::vector<DissolvedContents> dissolved_contents;

    const ContentTypes& types();

    // ---- stories: blocks and paragraphs ----
    void read_blocks(StoryCtx& ctx, const El& el, const Rels& rels, doc::Blocks& out, int depth);
    // One child of a story's element (a paragraph, table, control, marker …).
    void read_block(StoryCtx& ctx, const El& block, const Rels& rels, doc::Blocks& out, int depth);
    // Marks blocks [first, end) of a list as the content of a block-level control.
    static void mark_control(doc::Blocks& blocks, std::size_t first, std::size_t end,
                             const doc::control::ContentControl& control);
    doc::para::Paragraph read_para(StoryCtx& ctx, const El& el, const Rels& rels, int depth);
    // The block of a paragraph of the plain form most are (properties, runs of text, tabs and
    // line breaks) that `stream` gave as its text alone, read from its walk; none, with nothing
    // read, where the paragraph's context asks for its tree. The stream makes the trees of
    // properties met for the first time.
    std::optional<doc::SharedBlock> read_plain_para(StoryCtx& ctx, const El& el, const plain::Walked& walked, int depth,
                                                    const xml::BlockStream& stream);
    // The runs of the plain paragraph being read, kept with their room.
    PB plain_pb;
    // Elements of paragraph properties that `read_para` looks at itself (revisions, list and
    // section changes): their paragraphs are read from their trees.
    static constexpr std::array<std::string_view, 8> plain_refused{
        "w:pPrChange", "w:sectPr", "w:numberingChange", "w:ins", "w:del", "w:rPrChange", "w:moveTo", "w:moveFrom"};
    // Adds a paragraph read to a block list (a drop cap standing alone joins the paragraph):
    // the paragraph added, or none when it was joined to the one before.
    const doc::para::Paragraph* push_para(doc::Blocks& out, doc::SharedBlock&& made);
    // How many paragraphs `push_para` joined to the one before them.
    std::size_t paras_joined = 0;
    // The paragraph the last join made, where it stands: the end of that list while nothing has
    // been added after it. A drop cap joins the one paragraph that follows it, not those after.
    struct DropCapJoined {
        const doc::Blocks* list = nullptr;
        std::size_t size = 0;
        const doc::Block* block = nullptr;
    } drop_cap_joined;
    // The paragraph takes what its builder holds, its records shared.
    void finish_para(PB& pb, doc::para::Paragraph& para);
    // The same into a new block, for a paragraph of no objects and no section break: made with
    // its text, properties and mark in its place. Its runs are one of `one_len` bytes formatted
    // as `one` when given, else the builder's, which it takes. The paragraph's holders of its
    // records are the pools' (counted ahead, many at a time).
    doc::SharedBlock plain_block(std::string_view text, PB& pb, const doc::Cow<CharProps>* one, std::size_t one_len,
                                 const doc::Cow<doc::props::ParaProps>& props, const doc::Cow<CharProps>& mark);
    // The block once the runs' records are pooled: `one`, taken, formats the one run when given.
    doc::SharedBlock plain_block_of(std::string_view text, PB& pb, doc::Cow<CharProps>* one, std::size_t one_len,
                                    const doc::Cow<doc::props::ParaProps>& props, const doc::Cow<CharProps>& mark);
    // A list reference naming a level only takes the list of the nearest style that has one.
    void inherit_list(doc::props::ParaProps& p) const;
    void flush_pending(StoryCtx& ctx, doc::Blocks& blocks);
    // A whole story: its blocks read with a fresh context, pending markers flushed.
    doc::Blocks read_story(const El& el, const Rels& rels, std::uint32_t box_depth = 0, bool header = false);

    // ---- runs and inline content ----
    void read_inline(StoryCtx& ctx, PB& pb, const El& el, const Rels& rels, const RunCtx& run, int depth);
    void read_inline_children(StoryCtx& ctx, PB& pb, const El& el, const Rels& rels, const RunCtx& run, int depth);
    void read_run(StoryCtx& ctx, PB& pb, const El& el, const Rels& rels, const RunCtx& run, int depth);
    void read_run_child(StoryCtx& ctx, PB& pb, const El& el, const doc::Cow<CharProps>& props, const Rels& rels,
                        std::optional<PendingNote>& note, int depth);
    // A run's properties as a shared record: the one the memo gave for the "w:rPr" when the run
    // adds nothing to it (no link, revision or formatting change).
    doc::Cow<CharProps> run_props(const El& rpr, const RunCtx& run);
    // The same from what the memo gave for the "w:rPr" and its formatting change.
    static doc::Cow<CharProps> run_props_in(doc::Cow<CharProps> p, doc::Box<doc::props::PropChange<CharProps>> change,
                                            const RunCtx& run);
    // Whether `run_props_in` changes the record `p`, given no formatting change.
    static bool run_changes(const CharProps& p, const RunCtx& run) {
        return p.fmt_change || p.link != run.link || p.ins != run.ins || p.del != run.del;
    }
    CharProps run_props_none(const RunCtx& run) const;
    // The same as a shared record: the default one when the run context sets nothing.
    doc::Cow<CharProps> run_props_none_shared(const RunCtx& run) const;
    // The formatting of a run without properties in a plain context, as a record of the pool.
    const doc::Cow<CharProps>& plain_run_props() {
        if (!plain_pooled) [[unlikely]]
            pool_plain_props();
        return plain_props;
    }
    void pool_plain_props();
    doc::Cow<CharProps> plain_props;
    bool plain_pooled = false;
    void emit_text(StoryCtx& ctx, PB& pb, std::string_view text, const CharProps& props);
    void emit_text(StoryCtx& ctx, PB& pb, std::string_view text, const doc::Cow<CharProps>& props);
    // Whether a field's result takes (or drops) text emitted now instead of the paragraph.
    static bool text_to_field(StoryCtx& ctx, std::string_view text, const CharProps& props);
    void emit_obj(StoryCtx& ctx, PB& pb, InlineObject object, const CharProps& props);

    // ---- fields ----
    void begin_field(StoryCtx& ctx, const CharProps& props, std::string instr, bool locked, std::string form);
    void separate_field(StoryCtx& ctx, PB& pb);
    void end_field(StoryCtx& ctx, PB& pb);
    void field_instr(StoryCtx& ctx, const El& el, const CharProps& props);
    void flush_fields(StoryCtx& ctx, PB& pb);
    void read_simple_field(StoryCtx& ctx, PB& pb, const El& el, const Rels& rels, const RunCtx& run, int depth);

    // ---- revisions and moves ----
    std::uint32_t revision_named(doc::RevisionKind kind, const El& el, std::optional<std::string> move_name);
    doc::Box<doc::props::PropChange<CharProps>> rpr_change(const El& rpr);
    // The same of the "w:rPrChange" element itself.
    doc::Box<doc::props::PropChange<CharProps>> rpr_change_of(const El& change);
    void move_range(const El& el);
    std::uint32_t move_revision(MoveDir dir, const El& el, bool for_mark);

    // ---- markers and phonetic guides ----
    std::optional<InlineObject> marker(const El& el);
    void comment_reference(PB& pb, const El& el, const CharProps& props);
    void read_ruby(StoryCtx& ctx, PB& pb, const El& ruby, const CharProps& props);

    // ---- content controls ----
    doc::control::ContentControl read_control(const El* sdt_pr, bool block);
    void read_end_pr(doc::control::ContentControl& control, const El* end_pr);
    void read_block_sdt(StoryCtx& ctx, const El& el, const Rels& rels, doc::Blocks& out, int depth);
    void read_inline_sdt(StoryCtx& ctx, PB& pb, const El& el, const Rels& rels, const RunCtx& run, int depth);

    // ---- tables and sections ----
    std::optional<doc::table::Table> read_table(StoryCtx& ctx, const El& el, const Rels& rels, int depth);
    // A table read one child of its element at a time, so that a large one need not be held
    // whole: `table_child` for each child in order, then `table_done`.
    struct TableRead {
        doc::table::Table table;
        bool props_seen = false;
        bool grid_seen = false;
        std::size_t rows = 0;
        std::uint32_t columns = 0;  // grid columns or cells of a row that the file gave, the larger
        std::size_t ordinal = 0;    // the table's place in the body (1-based), 0 elsewhere
        std::vector<doc::control::ContentControl> wrappers;  // controls opening before the next row
    };
    void table_child(TableRead& read, StoryCtx& ctx, const El& child, const Rels& rels, int depth);
    // Gives the number of cells the row held in the file, those past the model's limit included.
    std::size_t table_row(doc::table::Table& table, StoryCtx& ctx, story::Collected& item, const Rels& rels, int depth);
    std::optional<doc::table::Table> table_done(TableRead& read);
    doc::section::SectionProps read_section(const El& el, const Rels& rels);

    // ---- drawings ----
    // A "w:drawing"; the depth counts text boxes around the story.
    std::optional<InlineObject> read_drawing(std::uint32_t depth, const El& el, const Rels& rels);
    // The drawing of a "w:pict", with its markup kept.
    std::vector<InlineObject> read_pict(StoryCtx& ctx, const El& el, const Rels& rels);
    // An embedded object ("w:object") shown by its VML or DrawingML preview.
    std::optional<InlineObject> read_object(std::uint32_t depth, bool header, const El& el, const Rels& rels);
    // Ink of a run's "w:contentPart".
    std::optional<InlineObject> read_ink_content_part(const El& el, const Rels& rels);
    // Keeps the run-level markup a picture, shape, group or canvas was read from ("w:drawing" or
    // alternate content around it) with the object, for saving it from that markup while it is
    // unchanged.
    void keep_source(InlineObject& o, const El& markup, const Rels& rels);
    // Names the document's media in place of the relationship ids of the pictures in `el`.
    void blip_media(xml::El& el, const Rels& rels, int depth);
    // A picture of a graphic: its "a:blip" picture with crop and transform.
    std::optional<InlineObject> read_pic(const El& data, const Rels& rels, const std::string& descr, float w, float h,
                                         doc::para::Float f);
    // The media name of a picture part named by a relationship id of `rels`; the picture is
    // stored in the document's media on first use.
    std::optional<std::string> media_for(const Rels& rels, std::string_view id);

    // A VML drawing of "w:pict" or "w:object"; in headers a text watermark goes to the settings.
    std::optional<InlineObject> read_vml(std::uint32_t depth, bool header, const El& el, const Rels& rels);
    // One VML shape of the size and placement given; `types` are the elements whose
    // "v:shapetype" children the shape may refer to, nearest first.
    std::optional<InlineObject> read_vml_shape(std::uint32_t depth, const El& shape, std::span<const El* const> types,
                                               const Rels& rels, float w, float h, doc::para::Float f);
    // What the last `read_vml` that gave nothing left out of the document, when it drew something.
    std::optional<doc::LeftOut> vml_lost;
    // Keeps the run that drew the document's watermark in the header being read.
    void keep_watermark_run(const doc::Watermark& watermark, const El& pict);
    // A drawing canvas ("wpc:wpc") as a group with its background and outline.
    std::optional<InlineObject> read_canvas(std::uint32_t depth, const El& canvas, const Rels& rels, doc::para::Float f,
                                            float w, float h);
    // A chart or SmartArt frame of a drawing as a pre-drawn graphic.
    std::optional<InlineObject> read_graphic_frame(doc::graphic::GraphicKind kind, const El& frame, const El& data,
                                                   const Rels& rels, doc::para::Float f, float w, float h,
                                                   const std::string& descr);
    // A chart or diagram part parsed once per read; nothing when absent or unreadable. Chart parts
    // of a producer that left switches out to mean off have them spelled out.
    std::shared_ptr<const xml::El> graphic_part(const std::string& name);
    // Whether the package's extended properties name such a producer; looked up once.
    bool chart_switches_off();
    std::optional<bool> chart_switches_off_;
    // The picture resolver of a diagram's drawing part: the media of the part's relationships
    // (`drawing_rels`, which must outlive the resolver).
    std::function<std::optional<std::string>(std::string_view)> diagram_drawing(const Rels& drawing_rels);
    // Whether the relationship names an internal custom XML part holding ink.
    bool is_ink_part(const Rels& rels, std::optional<std::string_view> id, const Rel** found);
    // Ink drawn in alternate content, with its fallback picture.
    std::optional<InlineObject> read_ink_alternate(std::uint32_t depth, bool header, const El& el, const Rels& rels);
    // An extended chart in alternate content, shown by its fallback picture.
    std::optional<InlineObject> read_chartex_alternate(std::uint32_t depth, const El& el, const Rels& rels);
    // An ink content part of a drawing.
    std::optional<InlineObject> read_ink_frame(const El& frame, const El& data, const Rels& rels, doc::para::Float f,
                                               float w, float h, const std::string& descr);
    // A DrawingML shape with its text box; the depth counts text boxes around the story.
    InlineObject read_wsp(std::uint32_t depth, const El& wsp, const Rels& rels, doc::para::Float f, float w, float h);
    // A text box's content as a new text-box part; 0 when no part id is free.
    std::uint32_t read_textbox(std::uint32_t depth, const El& content, const Rels& rels);
    // A drawing group; nothing when it has no member.
    std::optional<InlineObject> read_group(std::uint32_t depth, const El& wgp, const Rels& rels, doc::para::Float f,
                                           float w, float h);
    // Where a member's own coordinates land in the outermost group: p × s + t.
    struct GroupMap {
        float tx = 0, ty = 0, sx = 1, sy = 1;
    };
    // Appends the members of a group or canvas, nested groups flattened, at most 1,000.
    void group_members(std::uint32_t depth, const El& parent, const Rels& rels, const GroupMap& map, int level,
                       std::vector<doc::para::GroupChild>& out);

    // ---- equations ----
    // The colour taken off the runs of the equation read last, for its object's properties.
    std::optional<doc::props::Rgb> lifted_color;
    std::optional<InlineObject> read_math(const El& el, bool display, std::optional<doc::math::MathJc> jc);

    // ---- parts ----
    void read_font_families();
    void read_theme();
    // Keeps the theme part for the next save (see kept_theme.hpp); called once the model is read.
    void keep_theme();
    void read_color_map();
    DocxResult<void> read_styles(std::string_view part_name);
    void read_numbering();
    // One list level from a "w:lvl" element (its run properties through the memo: the levels of
    // a numbering part repeat a few).
    doc::numbering::Level level(const El& lvl);
    void read_settings();
    // Keeps the settings part's bytes for merging on save.
    void keep_settings(const std::string& bytes);
    // Carries one part unchanged for a later save, without its relationships.
    bool keep_part(const std::string& name);
    // Carries a part and, transitively, the parts its relationships lead to; true when the part
    // is carried (or already was).
    bool keep_part_tree(const std::string& name);
    // Carries what an element kept as raw markup needs: the parts behind the relationship ids it
    // refers to and those of `further` ids found beside it. Nothing when an id it refers to
    // cannot be carried.
    std::optional<base::Shared<doc::graphic::Embedded>> keep_embedded(const xml::El& el, const Rels& rels,
                                                                      const std::vector<std::string>& further = {});
    // Reads the notes part named (footnotes, or endnotes when `footnotes` is false). A part
    // absent from the package is no fault; one that does not parse is returned and leaves the
    // document as it was.
    DocxResult<void> read_notes(std::string_view part_name, bool footnotes);
    void read_comments();
    void read_sources();
    void read_background(const El& root);
    void read_properties();
    void read_macro_project();
    // Custom XML and unmodelled parts related from the package or the main part, and the
    // manifest of everything carried.
    void read_carried();
    // Leaves the large parts that only relationships the model does not read name to be inflated
    // as they are carried (straight into the bytes the document keeps) rather than with the
    // other parts left for later. bug65649.docx with its styles part also carried as a Word 2010
    // stylesWithEffects part (2.5 MB) reads at a peak of 29.5 MiB so, 33.6 MiB without.
    void hold_carried_parts();
    // Per relationship of the main part (as far as they are looked at): whether it is of a kind
    // the model does not hold and the part's text refers to its id. Found while the main
    // part's bytes are whole. It reads nothing of the reader but the main part's relationships,
    // so that it may run beside the reading of other parts.
    void find_main_references(std::string_view main_text);
    std::optional<std::vector<bool>> main_refs;
    // The same search made a piece of the main part at a time, in order, as the body's read
    // goes over it (while its bytes are in the processor's caches): for a few relationships
    // only (`by_pieces`; otherwise the whole text is searched at once as above).
    class ReferenceSearch {
    public:
        explicit ReferenceSearch(const Rels& main_rels);
        bool by_pieces() const { return by_pieces_; }
        // Searches bytes [from, to) of `text` (every piece from where the one before ended),
        // and what a reference to be found there may begin before them.
        void search(std::string_view text, std::size_t from, std::size_t to);
        // What `find_main_references` gives, once the whole text has been searched.
        std::vector<bool> found() const { return found_; }

    private:
        std::vector<std::string> needles_;  // per relationship looked at: the quoted id, or none
        std::vector<bool> found_;
        bool by_pieces_ = true;
    };
    // The contents-field repairs run on the body once it is read.
    void unstyle_toc_links();
    // Whether a story read holds a field-start mark (a field kept as a range).
    bool field_marks = false;
    // The style of a contents heading, and whether a paragraph read has it.
    static constexpr std::string_view contents_heading_style = "TOCHeading";
    bool contents_heading = false;
    void repair_contents_heading();
    // A dissolved contents block whose field is not one saving rebuilds gets its control back.
    void restore_contents_controls();
    // The passes over what the stories left in the reader.
    void finish_moves();
    void link_text_boxes();
    void keep_glued_ids();

    // The first relationship of the main part of that type, when internal.
    std::optional<std::string> part_of_type(std::string_view type) const;
};

namespace story {

// Run text cleaned: tab kept, line feed and carriage return as spaces, other controls and
// U+FFFC dropped.
std::string clean_text(std::string_view text);
// The same appended to `out`.
void clean_text_into(std::string& out, std::string_view text);
// Whether the text stands cleaned as it is written (it may also when this is false).
bool clean_as_written(std::string_view text);
// The placeholder text of a control showing its placeholder.
std::string placeholder_of(std::string_view text);
// The last paragraph of a block list, made writable; descends into last cells of tables.
doc::para::Paragraph* last_para_mut(doc::Blocks& blocks, int depth);
// An on/off attribute: on unless absent or "0", "off", "false".
bool on_off_attr(const El& el, std::string_view name);
// The first `n` characters of a text.
std::string cut_chars(std::string_view text, std::size_t n);
// Whether a field instruction reads as a range: a contents field or an add-in field.
bool is_range_instr(std::string_view instr);
// An enclosed-character field, with the style its run sizes show: the symbol enlarged or the
// text shrunk.
std::optional<doc::eq::Enclosure> enclosure(const FieldState& field);

struct Collected {
    const El* el = nullptr;
    std::vector<doc::control::ContentControl> open;
    std::uint32_t close = 0;
};
// The elements named `name` among the children of `el` and inside the content controls and
// custom XML around them, with the controls that open before each and the number that close
// after it; `collect_child` for one child.
void collect(Reader& r, const El& el, std::string_view name, std::vector<Collected>& out,
             std::vector<doc::control::ContentControl>& wrappers, int depth);
void collect_child(Reader& r, const El& child, std::string_view name, std::vector<Collected>& out,
                   std::vector<doc::control::ContentControl>& wrappers, int depth);

// ---- drawing element helpers ----
const El* children_of_choice(const El& alternate);
struct Spin {
    float rot = 0;
    bool flipH = false;
    bool flipV = false;
};
Spin xfrm_spin(const El* el);
struct NvAlt {
    std::string descr;
    doc::para::AltText alt;
};
NvAlt nv_alt(const El* el);
struct EffectColor {
    std::optional<doc::props::Rgb> color;
    float transparency = 0;
};
// The first colour element among the children of an effect (plain, system and the three preset
// colours black, white and gray; theme and computed colours give none), and the transparency its
// alpha gives.
EffectColor effect_color(const El& effect);
// The shadow, glow and soft edge of an effect list.
doc::effects::ShapeEffects effect_list(const El& list);
// The placement of a floating frame ("wp:anchor").
doc::para::Float anchor_float(const El& anchor);
// The on/off rule of drawing attributes: absent false; "false", "off", "0" false.
bool drawing_on_off(std::optional<std::string_view> value);
// The value of a preset geometry guide written "val n".
std::optional<std::int64_t> preset_adj(const El& prst_geom, std::string_view name);
// A preset text warp ("a:prstTxWarp") with its adjustments.
std::optional<doc::wordart::TextWarp> text_warp(const El& warp);
// The transform of a group or member's properties, in points.
struct GroupXfrm {
    float x = 0, y = 0, w = 0, h = 0;
    bool has_ch_off = false, has_ch_ext = false;
    float ch_x = 0, ch_y = 0, ch_w = 0, ch_h = 0;
};
GroupXfrm group_xfrm(const El* props);
// The value of one property of a VML style ("name: value; ..."); the last declaration wins.
std::optional<std::string> vml_style(std::string_view style, std::string_view name);
// The stacking number of a VML shape's z-index, in the order `Float::relativeHeight` keeps
// within a layer (a larger z-index is drawn over a smaller one).
std::uint32_t vml_stacking(std::int64_t z_index);
// The placement a VML shape's style gives.
doc::para::Float vml_float(const El& shape, std::string_view style);
// The rotation ("rotation", degrees or "fd" sixty-five-thousandths) and "flip" of a VML style.
Spin vml_spin(std::string_view style);
// The shape-type number of a VML shape: its own, its type's, or the type reference's.
std::optional<std::uint32_t> vml_spt(const El& shape, const El* type, std::string_view type_ref);
// The first "v:textbox" below the element holding a "w:txbxContent".
const El* vml_textbox(const El& el, int depth);
// The text watermark a VML shape of a header draws.
std::optional<doc::Watermark> vml_watermark(const El& shape);
// Strict drawing markup in place in the forms a transitional package holds (shapes and groups
// under their transitional names, percentages in thousandths); transitional markup is unchanged.
void transitional_drawing(xml::El& markup);

}  // namespace story

using docx::durable_id_ok;

namespace math {
// The equation settings of "m:mathPr".
doc::math::MathProps read_math_pr(const El& el);
// The justification of a display-equation paragraph ("m:oMathPara").
doc::math::MathJc para_jc(const El& omath_para);
}  // namespace math

// The document protection of "w:documentProtection" into the settings; an element that enforces
// nothing changes nothing.
void read_protection(const El& el, doc::Settings& settings);

// The level a list definition starts with.
doc::numbering::Level default_level(std::uint8_t level);

// Free of line feeds, tabs and carriage returns, so that it can stand in a line of a manifest.
bool text_safe(std::string_view text);

// The warning of a part that could not be read.
void warn_unreadable(std::string_view label, const DocxError& error);

}  // namespace quirewell::docx::read
