#pragma once
// The section walk of a layout pass and the services around the body: section starts and page
// geometry, note numbering, endnotes, the body limits below headers and above footers, and
// the headers and footers laid out per page after the body.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "layout/page/pass.hpp"

namespace quirewell::layout {

using SectionList = std::vector<std::pair<std::size_t, const SectionProps*>>;

// Page counts assumed for NUMPAGES and SECTIONPAGES.
struct PageCounts {
    std::vector<std::uint32_t> sections;
    std::uint32_t total = 1;
    bool operator==(const PageCounts&) const = default;
};

// A finished layout, or the page counts to assume in another pass.
using PassOutcome = std::variant<DocLayout, PageCounts>;

// A footnote or endnote reference of the body, in reading order (text boxes included).
struct BodyNote {
    std::size_t block = 0;
    std::uint32_t id = 0;
    bool endnote = false;
    bool deleted = false;  // the reference, or an object whose text box holds it, is a tracked deletion
    bool operator==(const BodyNote&) const = default;
};

// What every pass of a layout reads of the body as a whole, gathered in one walk: the sections
// (each with its last block) and the note references. The walk of the next layout visits only
// the blocks an edit replaced, and those holding text boxes (whose stories may change apart).
// (Walking every block for the note numbers of each layout instead, a typed character costs
// 0.65 ms a layout of 540 pages instead of 0.26 ms: bench_page_layout RelayoutAfterTyping.)
struct BodyOutline {
    SectionList sections;
    std::vector<BodyNote> notes;
    doc::Blocks body;                // the blocks walked
    std::vector<std::size_t> boxed;  // blocks with objects that hold text boxes, ascending
    // `before`: the outline of an earlier state of the document, or null.
    static BodyOutline of(const doc::Document& d, const BodyOutline* before = nullptr);
};

PassOutcome layout_pass(const doc::Document& d, LayoutCache& cache, const LayoutOptions& o,
                        const std::map<std::uint32_t, std::size_t>& note_pages, const PageCounts& counts,
                        bool may_recount);
PassOutcome layout_pass(const doc::Document& d, const BodyOutline& body, LayoutCache& cache, const LayoutOptions& o,
                        const std::map<std::uint32_t, std::size_t>& note_pages, const PageCounts& counts,
                        bool may_recount);

// The number of every footnote and endnote reference of the body.
std::map<std::uint32_t, NoteNum> note_info(Ctx& ctx, const BodyOutline& body,
                                           const std::map<std::uint32_t, std::size_t>& note_pages);

// The endnotes a pass places at the ends of sections or of the body still to place: the pass's
// one list of them, (id, section) in order, and how many of them are placed. Its checkpoints
// share the list (a copy for each would cost pages times endnotes).
struct EndnotesLeft {
    using List = std::vector<std::pair<std::uint32_t, std::size_t>>;
    std::shared_ptr<const List> list;  // none without endnotes
    std::size_t placed = 0;

    bool empty() const { return !list || placed >= list->size(); }
    const std::pair<std::uint32_t, std::size_t>& front() const { return (*list)[placed]; }
    std::span<const std::pair<std::uint32_t, std::size_t>> left() const {
        return list ? std::span(*list).subspan(std::min(placed, list->size())) : std::span<const List::value_type>{};
    }
    // Whether the same endnotes are left, in the same order.
    bool operator==(const EndnotesLeft& o) const {
        if (list == o.list && placed == o.placed) return true;
        return std::ranges::equal(left(), o.left());
    }
};

struct FlowRecord;
struct Checkpoint;
struct BodyDiff;

class SectionWalk {
public:
    SectionWalk(Ctx& ctx, const SectionList& sections);
    ~SectionWalk();
    // Lays the body out section by section, with endnotes and the last page's notes. With the
    // previous pass's record and where the body changed since, it starts from the record's
    // last checkpoint before the change and takes the record's pages over once the flow is
    // back in a recorded state; it may move pages and checkpoints out of the record.
    void run(FlowRecord* before = nullptr, const BodyDiff* diff = nullptr);
    // Lays out each page's header and footer with the page's field values.
    void headers_and_footers(std::vector<Page>& pages, const std::vector<std::size_t>& appended);
    // Turns the pages of sections whose text runs down or up upright.
    void turn_pages(std::vector<Page>& pages) const;
    PageBuilder& builder() { return b_; }
    // The flow's checkpoints (taken when `record` was on during `run`).
    std::vector<Checkpoint>& checkpoints();
    // The number of cache keys of the stretches taken over from the previous pass.
    std::size_t reused_keys() const { return reused_keys_; }
    // The paragraph layouts the balancing trials made.
    std::uint64_t balancing_share() const { return balancing_share_; }
    // Whether `run` stopped before the end of the body, as the cache's watch asked.
    bool cut() const { return cut_; }
    bool record = true;
    // The page counts the pass assumes, per section, for the section's page-count fields.
    const PageCounts* counts = nullptr;

private:
    bool cut_ = false;
    using HeaderSet = doc::section::HeaderSet;
    HeaderSet effective(std::size_t s, bool footers) const;
    // The text width of the earlier section that defines header or footer `id` when section s
    // shows it without naming it and the widths differ.
    std::optional<float> inherited_width(std::size_t s, std::uint32_t id, bool footers) const;
    // The body top below section s's header and the top of its footer, with the header's or
    // footer's inherited width in force.
    float body_top(std::size_t s, const SectionProps& geometry, std::optional<std::uint32_t> header);
    float foot_top(std::size_t s, const SectionProps& geometry, std::optional<std::uint32_t> footer);
    const SectionProps& geometry(std::size_t s) const;
    // Places the endnotes `ids` at the flow's position; the pages they go on to begin at `top`,
    // the body top of the section's later pages.
    void place_endnotes(const std::vector<std::uint32_t>& ids, std::size_t index, float top);
    void note_separators(const SectionProps& s);

    // Lays blocks from..end out again on the last page from the restore point, with columns at
    // most h high; whether everything fitted on that page.
    bool balance_columns(const Snap& snap, std::size_t from, std::size_t end, std::size_t page, float S, float top,
                         float h);
    // Balances the columns of the section's last page.
    void balance(const Snap& snap, std::size_t from, std::size_t end, float top);
    // The flow's state before block k of section i.
    Checkpoint checkpoint(std::size_t k, std::size_t i);
    // Restores the record's last checkpoint before the change; its block and section.
    std::optional<std::pair<std::size_t, std::size_t>> resume(FlowRecord& before, const BodyDiff& diff);
    // Before block k of section i in the unchanged tail: when the record holds a checkpoint
    // there in the same state, takes the rest of its pages over.
    bool splice(FlowRecord& before, const BodyDiff& diff, std::size_t k, std::size_t i);
    // Drops the checkpoints whose open page is at `pages` or later.
    void drop_checkpoints(std::size_t pages);
    // The last checkpoint taken or kept from the record, whose stretch of the flow is open.
    Checkpoint* last_checkpoint();
    // Packs the keys of the open stretch into its checkpoint; no stretch is open after.
    void close_stretch();
    // Puts the checkpoints of this pass in place of the record's from the first it kept not up
    // to `end`, and takes the record's list as the pass's.
    void join_checkpoints(std::size_t end);

    Ctx& ctx_;
    const SectionList& sections_;
    SectionProps screen_;
    // Per section whose text runs down or up (print and read views): the turned page its body
    // is laid out on.
    std::vector<std::optional<SectionProps>> unturned_;
    PageBuilder b_;
    EndnotesLeft endnotes_;
    std::unique_ptr<std::vector<Checkpoint>> checkpoints_;
    std::size_t checkpoint_pages_ = 0;  // pages begun at the last checkpoint
    std::size_t resumed_at_ = 0;        // index of the record's checkpoint the walk resumed from
    // The record's checkpoints while the walk runs from a record, and how many of them stand
    // before those the walk takes (`checkpoints_`); joined at the end.
    std::vector<Checkpoint>* old_ = nullptr;
    std::size_t kept_ = 0;
    std::size_t reused_keys_ = 0;
    std::uint64_t balancing_share_ = 0;
    // The cache keys of the open stretch, which go into its checkpoint once it ends.
    std::vector<KeyUse> stretch_;
    // The checkpoints of this pass before this one are settled (`Checkpoint::settle`).
    std::size_t settled_ = 0;
    std::uint32_t section_field_page_ = 0;  // the field page when the current section began
};

}  // namespace quirewell::layout
