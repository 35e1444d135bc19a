/*
 * Fills a table of callables that translate between the session's types and those of page layout.
 * Options go in through `to_layout_options`; results come back as shared layouts, page indices or
 * small records. The layouts of `lay_out_first` and `lay_out_watched` carry a deleter that queues
 * them for a background thread, while those of `lay_out` and `lay_out_unsettled` are freed where
 * their last holder lets go.
 */
#include "engine/layout_service.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "base/thread_entry.hpp"

#include "layout/hit/hit.hpp"
#include "layout/page/entry.hpp"
#include "layout/para/types.hpp"

namespace quirewell::engine {

namespace {

// Layouts of a long document take some milliseconds to free (those of thousands of pages ten and
// more): the ones made while a document opens are freed on a thread of their own, in the order let
// go, wherever their last holder drops them (the window's thread, mostly). The thread and its queue
// live as long as the process, so that a layout let go while the process ends still finds them.
class Releaser {
public:
    static Releaser& get() {
        // Made on first use, which the language guards against two threads arriving at once. It is
        // never deleted, so the detached thread cannot be left waiting on a destroyed mutex.
        static Releaser* r = new Releaser;
        return *r;
    }
    // Takes ownership of the pointer. The lock ends before the notify, so that the woken thread
    // does not run straight into a held mutex.
    void let_go(const layout::DocLayout* laid) {
        {
            std::lock_guard lock(mutex_);
            queue_.emplace_back(laid);
        }
        wake_.notify_one();
    }

private:
    // Started in the constructor's body, when the mutex, the condition and the queue are already
    // built; `serve` uses them at once.
    Releaser() {
        thread_ = std::thread([this] { base::thread_entry("layout release", [this] { serve(); }); });
        thread_.detach();
    }
    void serve() {
        std::unique_lock lock(mutex_);
        while (true) {
            // The predicate is tested under the lock before any sleep, so a notify sent while the
            // thread was busy freeing is not lost, and a spurious wake does no harm.
            wake_.wait(lock, [this] { return !queue_.empty(); });
            std::unique_ptr<const layout::DocLayout> next = std::move(queue_.front());
            queue_.pop_front();
            // The layout is destroyed with the mutex open, so `let_go` waits for a queue operation
            // at most and not for the freeing. The explicit reset matters: left to the end of the
            // loop body, the destructor would run after the mutex is locked again.
            lock.unlock();
            next.reset();
            lock.lock();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::unique_ptr<const layout::DocLayout>> queue_;
    std::thread thread_;
};

// Moves the layout to the heap and gives the shared pointer a deleter that queues it instead of
// deleting it. The deleter may keep a reference to the releaser because that object is never
// destroyed.
std::shared_ptr<const layout::DocLayout> freed_beside(layout::DocLayout laid) {
    Releaser& releaser = Releaser::get();
    return std::shared_ptr<const layout::DocLayout>(new layout::DocLayout(std::move(laid)),
                                                    [&releaser](const layout::DocLayout* p) { releaser.let_go(p); });
}

}  // namespace

layout::LayoutOptions to_layout_options(const LayoutOptions& o) {
    layout::LayoutOptions l;
    l.read_spacing = o.read_line_spacing;
    // Without an outline view the target's `outline` is not set here and keeps its default.
    if (o.outline) {
        layout::OutlineView ov;
        ov.collapsed = o.outline->collapsed;
        ov.show_level = o.outline->level;
        ov.first_line_only = o.outline->first_line_only;
        ov.hide_formatting = o.outline->hide_formatting;
        l.outline = std::move(ov);
    }
    // Passed by position, and all four are bool: a changed order would still compile and switch
    // the wrong option.
    l.proof_flags = {o.proofing.mark_grammar, o.proofing.ignore_uppercase, o.proofing.ignore_numbers,
                     o.proofing.ignore_internet};
    l.width = o.width;
    l.height = o.read_height;
    l.hidden_text = o.hidden_text;
    l.hide_deleted = o.deletions_hidden;
    l.screen_balloons = o.deletions_in_balloons;
    l.proofing = o.proofing_marks;
    l.margin_balloons = o.print_markup;
    l.field_codes = o.field_codes;
    // The enums here and in the next line are converted by number, so both sides must give their
    // enumerators the same values. Reordering one side alone would silently pick another numeral
    // form or view.
    l.numerals = layout::NumeralMode(static_cast<std::uint8_t>(o.numerals));
    l.mode = layout::ViewMode(static_cast<std::uint8_t>(o.mode));
    return l;
}

LayoutService page_layout_service() {
    LayoutService s;
    s.new_cache = [] { return std::make_shared<layout::LayoutCache>(); };
    s.clear_cache = [](layout::LayoutCache& c) { c.clear(); };
    s.lay_out = [](const doc::Document& d, layout::LayoutCache& c, const LayoutOptions& o) {
        return std::make_shared<const layout::DocLayout>(layout::layout(d, c, to_layout_options(o)));
    };
    s.lay_out_first = [](const doc::Document& d, layout::LayoutCache& c, const LayoutOptions& o, std::size_t limit,
                         bool& whole) {
        layout::LayoutWatch watch;
        // A limit of 0 is raised to 1, so the caller asks for at least one page; `lay_out_watched`
        // passes its limit on unchanged.
        watch.page_limit = std::max<std::size_t>(limit, 1);
        auto laid = freed_beside(layout::layout(d, c, to_layout_options(o), watch));
        // Read from the layout itself: `whole` turns false when the layout says it was cut.
        whole = !laid->cut;
        return laid;
    };
    s.lay_out_watched = [](const doc::Document& d, layout::LayoutCache& c, const LayoutOptions& o, std::size_t limit,
                           const std::atomic<bool>& stop, std::atomic<std::size_t>& pages,
                           std::atomic<std::size_t>& blocks, bool& whole) {
        layout::LayoutWatch watch;
        watch.page_limit = limit;
        // The watch holds pointers to the caller's atomics, so these must stay alive at least
        // until the layout call returns.
        watch.stop = &stop;
        watch.pages = &pages;
        watch.blocks = &blocks;
        auto laid = freed_beside(layout::layout(d, c, to_layout_options(o), watch));
        whole = !laid->cut;
        return laid;
    };
    s.lay_out_unsettled = [](const doc::Document& d, layout::LayoutCache& c, const LayoutOptions& o, bool& settled) {
        // Lines behind the edit broken before the rest may be left: about four pages of text, what
        // a window shows past the caret's at the usual zoom.
        layout::LayoutWatch watch;
        watch.unsettled_budget = 200;
        auto laid = std::make_shared<const layout::DocLayout>(layout::layout(d, c, to_layout_options(o), watch));
        settled = !laid->unsettled;
        return laid;
    };
    s.caret_page = [](const layout::DocLayout& laid, const doc::Pos& pos,
                      std::size_t hint) -> std::optional<std::size_t> {
        if (auto c = layout::hit::caret_on(laid, pos, hint)) return c->page;
        return std::nullopt;
    };
    s.page_count = [](const layout::DocLayout& laid) { return laid.pages.size(); };
    s.caret_on = [](const layout::DocLayout& laid, const doc::Pos& pos, std::size_t hint) -> std::optional<CaretBox> {
        auto c = layout::hit::caret_on(laid, pos, hint);
        if (!c) return std::nullopt;
        return CaretBox{c->page, c->x, c->y, c->width, c->height};
    };
    s.hit = [](const layout::DocLayout& laid, std::size_t page, doc::StoryRef story, float x, float y) {
        return layout::hit::hit(laid, page, story, x, y);
    };
    s.line_bounds = [](const layout::DocLayout& laid, const doc::Pos& pos, std::size_t hint) {
        return layout::hit::line_bounds(laid, pos, hint);
    };
    s.line_span = [](const layout::DocLayout& laid, const doc::Pos& pos, std::size_t hint) -> std::optional<LineSpan> {
        auto span = layout::hit::line_span(laid, pos, hint);
        if (!span) return std::nullopt;
        // Of the two positions only the offsets are kept; their story and path are dropped.
        return LineSpan{std::get<0>(*span).off, std::get<1>(*span).off, std::get<2>(*span)};
    };
    s.vertical = [](const layout::DocLayout& laid, const doc::Pos& pos, std::optional<float> goal, int direction,
                    std::size_t hint) {
        // A missing goal travels as false with a filler of 0, so a real goal of 0 stays distinct
        // from none.
        return layout::hit::vertical(laid, pos, goal.has_value(), direction, hint, goal.value_or(0));
    };
    s.visual_step = [](const layout::DocLayout& laid, const doc::Pos& pos, bool leftward, std::size_t hint) {
        VisualStep v;
        auto step = layout::hit::visual_step(laid, pos, leftward, hint);
        // A step that holds neither a position nor a line edge leaves `v` as it was
        // default-constructed.
        if (const auto* at = std::get_if<doc::Pos>(&step)) {
            v.kind = VisualStep::Kind::offset;
            v.off = at->off;
        } else if (const auto* edge = std::get_if<layout::hit::LineEdge>(&step)) {
            v.kind = VisualStep::Kind::edge;
            v.line = LineSpan{edge->start, edge->stop, edge->last};
            v.rtl = edge->rtl;
        }
        return v;
    };
    s.first_body_line = [](const layout::DocLayout& laid, std::size_t page) -> std::optional<doc::Pos> {
        if (page >= laid.pages.size()) return std::nullopt;
        // Returns in its first pass, with the start offset of the first line the page yields; a
        // page without body lines falls through to none.
        for (const auto& line : layout::hit::page_lines(laid.pages[page], doc::StoryRef::Body()))
            return doc::Pos{doc::StoryRef::Body(), *line.path, line.para->lines[line.line].start};
        return std::nullopt;
    };
    s.column_segments = [](const layout::DocLayout& laid, const doc::Document& d, const doc::Pos& a, const doc::Pos& b,
                           std::size_t hint, float x1, float x2, std::size_t limit) {
        return layout::hit::column_segments(laid, d, a, b, hint, x1, x2, limit);
    };
    s.resolve_numerals = [](NumeralMode m, const std::optional<std::string>& locale) {
        // The view borrows from `locale`, which outlives the call below.
        auto tag = locale ? std::optional<std::string_view>(*locale) : std::nullopt;
        return NumeralMode(static_cast<std::uint8_t>(
            layout::resolve_numeral_mode(layout::NumeralMode(static_cast<std::uint8_t>(m)), tag)));
    };
    return s;
}

}  // namespace quirewell::engine
