#pragma once
// What a layout pass keeps for the next one so that an edit re-lays only the pages it touches:
// the body and everything else the pass read, the pages of the flow (before headers and
// footers), and a checkpoint of the flow at the first block boundary of every page. The next
// pass resumes from the last checkpoint before the first changed block and, once the flow
// after the changed blocks reaches a checkpoint in the same state as before, takes the rest of
// the pages over from the previous pass. Internal to page layout.
// (Every pass walking the whole body instead, without this record and the placed paragraphs
// it keeps, a typed character costs 26.0 ms a layout of 540 pages instead of 0.22 ms, and
// 25.1 ms instead of 0.41 ms with a header and a footer: bench_page_layout RelayoutAfterTyping.)
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "doc/box.hpp"
#include "layout/page/pass.hpp"
#include "layout/page/sections.hpp"

namespace quirewell::layout {

// Whether a story, a part or a map of parts is the one a cache kept: the very same shared
// blocks need no look at their contents (what a pass made of them is made of them again),
// anything else is compared by content.
bool unchanged(const doc::Blocks& kept, const doc::Blocks& now);
bool unchanged(const doc::Part& kept, const doc::Part& now);
bool unchanged(const std::map<std::uint32_t, doc::Part>& kept, const std::map<std::uint32_t, doc::Part>& now);
bool unchanged(const doc::NoteSeparators& kept, const doc::NoteSeparators& now);

// The parts of a document besides its body that a pass reads (styles and list definitions
// enter through the fingerprint).
struct DocBasis {
    SectionProps lastSection;
    std::map<std::uint32_t, doc::Part> parts;
    std::map<std::uint32_t, doc::Comment> comments;
    std::vector<doc::Revision> revisions;
    doc::Settings settings;
    doc::CoreProps core;
    std::vector<doc::Source> sources;
    std::vector<doc::CustomProp> customProps;
    doc::NoteSeparators footnoteSeparators;
    doc::NoteSeparators endnoteSeparators;
    std::map<std::string, doc::Bytes> media;

    static DocBasis of(const doc::Document& d);
    bool matches(const doc::Document& d) const;
};

// List counters as a checkpoint keeps them, in one array of numbers (the hash tables of a
// pass's counters cost several times that, on every page of the record): the number of lists
// counted; for each list, by its id, the id, a mask of the levels counted (bit i: level i) and
// the counted levels' numbers; then the list instances started, ascending. Empty while nothing
// is counted or started. A list counted at one level takes 12 bytes.
struct KeptCounters {
    std::vector<std::uint32_t> words;

    static KeptCounters of(const doc::numbering::Counters& c);
    doc::numbering::Counters get() const;
    // Whether `c` holds the same counters and instances started.
    bool same(const doc::numbering::Counters& c) const;
};

// The cache keys a stretch of the flow used, in their order, packed into bytes: their number,
// then for each key its stamp as the difference from the stamp before (the paragraphs of a
// stretch mostly carry stamps drawn one after another) and its hash. Numbers take seven bits a
// byte; a key takes about 9 bytes instead of 16.
class KeptKeys {
public:
    KeptKeys() = default;
    static KeptKeys of(const std::vector<KeyUse>& keys);
    std::vector<KeyUse> get() const;
    std::size_t size() const;
    bool empty() const { return bytes_.empty(); }
    // Calls `f` with each key in order.
    template <class F>
    void each(F&& f) const {
        const std::uint8_t* at = bytes_.data();
        std::uint64_t stamp = 0;
        for (std::uint64_t n = bytes_.empty() ? 0 : read(at); n > 0; --n) {
            const std::uint64_t zig = read(at);
            stamp += (zig >> 1) ^ (0 - (zig & 1));
            std::uint64_t hash = 0;
            for (int b = 0; b < 8; ++b) hash |= std::uint64_t(*at++) << (8 * b);
            f(KeyUse{stamp, hash});
        }
    }

private:
    static std::uint64_t read(const std::uint8_t*& at) {
        std::uint64_t v = 0;
        for (int shift = 0;; shift += 7) {
            const std::uint8_t byte = *at++;
            v |= std::uint64_t(byte & 0x7F) << shift;
            if (!(byte & 0x80)) return v;
        }
    }
    std::vector<std::uint8_t> bytes_;  // empty: no keys
};

// A page builder as a checkpoint keeps it: without its pages and their per-page lists, and with
// what the first block boundary of a page seldom has (more than one column, notes waiting or
// carried over, wrap areas, floating tables, more than one paragraph started on the page, the
// balancing cap, a forced column break's page) held apart, absent while there is none of it. A
// checkpoint (one a page) takes 184 bytes for it where a builder takes 392.
struct KeptBuilder {
    struct Rare {
        std::optional<std::pair<std::size_t, float>> cap;
        std::vector<std::pair<float, float>> columns;  // when there is more than one
        std::vector<NoteBox> page_notes;
        std::vector<NoteBox> carried;
        std::vector<WrapArea> wraps;
        std::vector<Rect> float_tables;
        std::vector<std::size_t> para_starts;  // when more than one paragraph started on the page
        std::optional<std::size_t> forced_column_page;
    };
    doc::Box<Rare> rare;
    std::pair<float, float> first_column{};  // the one column when `columns` is 1
    std::shared_ptr<const NoteSeps> seps;
    std::optional<PrevPara> prev;
    doc::Box<FrameRun> frame_run;
    const SectionProps* sect = nullptr;
    std::size_t section = 0;
    std::size_t column = 0;
    std::size_t first_item = 0;
    std::size_t para_start = 0;  // the one paragraph start of the page when `starts` is 1
    std::uint32_t restart_number = 0;
    float y = 0;
    float col_top = 0;
    float content_limit = 0;
    float body_bottom = 0;
    float lowest_col = 0;
    float lowest = 0;
    float foot_top = kMaxF;
    std::uint32_t number = 0;
    std::uint32_t line_no = 0;
    std::uint8_t columns = 0;  // columns: none, the one in `first_column`, or those in `rare`
    std::uint8_t starts = 0;   // paragraph starts: none, the one in `para_start`, or those in `rare`
    bool continuous = false;
    bool restart_pending = false;
    bool next_beneath = false;
    bool beneath = false;
    bool page_break_flag = false;
    bool next_starts_page = false;

    static KeptBuilder of(const PageBuilder& b);
    // Gives `b` the state kept, with no pages.
    void put(PageBuilder& b) const;
};

// The flow's state before a body block, at the first block boundary of a page.
struct Checkpoint {
    std::size_t block = 0;    // the next body block to place
    std::size_t section = 0;  // its section
    std::size_t pages = 0;    // pages begun; the last one is open
    KeptBuilder state;
    // The open page as it stood. The pass that takes the checkpoint keeps a copy of it until the
    // page is done, and none after where the page still holds it (`settle`): the same page with
    // those items unchanged, after the items put in front of it later.
    doc::Box<Page> open;
    std::uint32_t open_at = 0;     // without the copy: where its items begin in the recorded page,
    std::uint32_t open_items = 0;  // and how many it had
    std::size_t front = 0;         // items put in front of the open page's list so far
    KeptCounters counters;
    float bottom = 0;  // the open page's text bottom
    std::uint32_t eq = 0;
    std::uint32_t field_page = 0;
    std::uint32_t section_field_page = 0;  // the page number the section's start measured with
    std::uint64_t count_fields = 0;
    std::uint64_t boxes = 0;
    EndnotesLeft endnotes;
    KeptKeys keys;  // cache keys used from here to the next checkpoint

    // The number of items the open page had.
    std::size_t open_count() const { return open ? open->items.size() : open_items; }
    // The open page as it stood, from the recorded pages where the checkpoint keeps no copy.
    Page open_page(const std::vector<Page>& recorded) const;
    // Drops the copy of the open page where `pages` holds it, with `appended` the items put in
    // front of each page's list; `pages` must not change after but for pages later than it.
    void settle(const std::vector<Page>& pages, const std::vector<std::size_t>& appended);
};

struct FlowRecord {
    // Made by a pass that left lines unsettled: a pass that settles every line walks the whole
    // body again instead of taking pages over from it.
    bool unsettled = false;
    DocBasis basis;
    doc::Blocks body;
    std::vector<SectionProps> sections;
    LayoutOptions options;
    std::uint64_t fingerprint = 0;
    std::uint64_t notes_key = 0;
    PageCounts counts;
    std::map<std::uint32_t, std::size_t> note_pages;
    std::vector<Page> pages;            // the flow's pages, without headers and footers
    std::vector<std::size_t> appended;  // per page: items put in front of its list
    std::vector<Checkpoint> checkpoints;
    PlacedParas placed;
    std::uint64_t count_fields = 0;
    std::uint64_t boxes = 0;
    // The list counters and equation number after the body, which the headers and footers
    // laid out after it see.
    doc::numbering::Counters counters;
    std::uint32_t eq = 0;

    // Drops the checkpoints' copies of their open pages where `pages` still holds them.
    void settle();
};

// Where a new body differs from the recorded one: blocks before `first` are the same objects,
// and so are new blocks from `tail` on, which stood `delta` places earlier before.
struct BodyDiff {
    std::size_t first = 0;
    std::size_t tail = 0;
    std::ptrdiff_t delta = 0;
};
BodyDiff diff_body(const doc::Blocks& before, const doc::Blocks& now);

// Takes the recorded placements of the blocks an edit left to the body's new indices: none for
// the changed blocks, and none for those before them whose keep rules looked at a changed block.
void shift_placed(std::vector<PlacedPara>& placed, const BodyDiff& diff, std::size_t blocks);

// Moves the body paths of an item by `delta` blocks.
void shift_body(Placed& item, std::ptrdiff_t delta);
void shift_body(Page& page, std::ptrdiff_t delta);

// Whether a kept builder and a builder continue the flow alike: every member the placement
// reads, the open page's items aside.
bool same_flow_state(const KeptBuilder& a, const PageBuilder& b);

}  // namespace quirewell::layout
