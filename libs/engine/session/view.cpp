// View settings, the cached layout of the current view, and layouts for printing.
#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <ctime>
#include <future>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/limits.hpp"
#include "doc/model/block.hpp"
#include "doc/model/table.hpp"
#include "engine/cmd/file/handlers.hpp"
#include "engine/print/print.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "engine/session/layout_behind.hpp"
#include "engine/session/layout_entry.hpp"
#include "engine/session/layout_worker.hpp"
#include "engine/session/system_locale.hpp"
#include "engine/session/view_mode.hpp"
#include "engine/session/view_state.hpp"
#include "engine/settings/prefs.hpp"

namespace quirewell::engine {

CmdError pdf_error(const PdfError& e) {
    switch (e.kind) {
    case PdfError::Kind::no_pages:
        return CmdError::plain("the document has no pages to export");
    case PdfError::Kind::missing_page:
        return CmdError::plain("page " + std::to_string(e.page) + " does not exist");
    case PdfError::Kind::writer:
        break;
    }
    return CmdError::plain("PDF writing failed: " + e.message);
}

std::expected<std::pair<std::string, PrintPlan>, CmdError> Session::print_pdf(const Json& args) const {
    const print::PdfPrint taken = QW_TRY(print::take_print(*this, args, true));
    return print::write_print(doc, taken);
}

LayoutOptions Session::layout_options() const {
    LayoutOptions o;
    o.mode = view.readMode ? ViewMode::read : view.mode;
    bool read = view.readMode;
    o.width = read ? view.readColumnSize.first : view.webWidth;
    o.read_height = read ? view.readColumnSize.second : 0.0f;
    if (read) o.read_line_spacing = view.readLineSpacing;
    if (o.mode == ViewMode::outline) o.outline = view.outline.view();
    const MarkupOptions& m = prefs.markup;
    o.proofing = ProofOptions{prefs.markGrammar, prefs.ignoreUppercase, prefs.ignoreNumbers, prefs.ignoreInternet};
    o.hidden_text = view.marks || prefs.marks.hidden;
    o.deletions_hidden = !(view.showMarkup && m.insertionsDeletions) || m.deleteMark == DeleteMark::hidden;
    o.deletions_in_balloons = m.insertionsDeletions && view.mode == ViewMode::print &&
                              m.balloons == BalloonMode::revisions && !view.multiPage && !view.commentsPane &&
                              !view.readMode && view.showMarkup;
    o.proofing_marks = view.proofing;
    o.print_markup = false;
    o.field_codes = view.fieldCodes;
    o.numerals = view.numeral;
    if (services.layout.resolve_numerals)
        o.numerals = services.layout.resolve_numerals(view.numeral, session::system_locale());
    return o;
}

namespace {

double thread_cpu_ms() {
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0;
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double wall_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool same_bits(const std::optional<float>& a, const std::optional<float>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    return std::bit_cast<uint32_t>(*a) == std::bit_cast<uint32_t>(*b);
}

// A document at least this long, laid out afresh, is laid out on a thread of its own while the
// window shows its first pages, this many of them: of this many blocks, or of fewer holding this
// much text (a few long paragraphs take as long to lay out as many short ones).
constexpr std::size_t kBehindBlocks = 400;
constexpr std::size_t kBehindText = std::size_t{256} << 10;
constexpr std::size_t kFirstPages = 8;
// Meanwhile longer runs of first pages are laid out and shown, each this many times the last,
// up to this many pages; then the whole. Each starts from the top again (the paragraphs are
// laid out once, the pages again), so there are few of them.
constexpr std::size_t kRunGrowth = 8;
// The lines an edit's layout left unsettled are settled once this many milliseconds pass
// without another edit.
constexpr int kSettleAfterMs = 120;
constexpr std::size_t kLongestRun = 1024;

// Whether the body is long enough to be laid out behind the window: its block count, and below
// that the text of its paragraphs, those of its tables' cells included.
bool long_to_lay_out(const doc::Blocks& body) {
    if (body.size() >= kBehindBlocks) return true;
    std::size_t text = 0;
    const auto add = [&](const doc::Block& b, const auto& self, std::size_t depth) -> void {
        if (const auto* p = b.para()) {
            text += p->text.size();
        } else if (const auto* t = b.table(); t && depth < doc::limits::kTableDepth) {
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells)
                    for (const auto& inner : cell.blocks) self(*inner, self, depth + 1);
        }
    };
    for (const auto& b : body) {
        add(*b, add, 0);
        if (text >= kBehindText) return true;
    }
    return false;
}

}  // namespace

std::shared_ptr<FirstPages> first_pages_of(const doc::Document& d, const LayoutService& le, const LayoutOptions& o,
                                           NumeralMode numeral) {
    if (!long_to_lay_out(d.body) || !le.lay_out_first || !le.lay_out_watched || !le.new_cache) return nullptr;
    auto first = std::make_shared<FirstPages>();
    first->cache = le.new_cache();
    if (!first->cache) return nullptr;
    const std::pair<bool, bool> deletions{o.deletions_hidden, o.deletions_in_balloons};
    first->key = LayoutCacheEntry{0,       o.width,          o.read_height, o.mode,    o.read_line_spacing,
                                  nullptr, o.proofing_marks, o.outline,     deletions, numeral};
    first->key.layout = le.lay_out_first(d, *first->cache, o, kFirstPages, first->whole);
    return first;
}

// Whether a layout made for `c` is that of the document as it is now with these options.
bool Session::layout_is_current(const LayoutCacheEntry& c, const LayoutOptions& o) const {
    const std::pair<bool, bool> deletions{o.deletions_hidden, o.deletions_in_balloons};
    return c.generation == edit_generation && (o.mode == ViewMode::print || c.width == o.width) &&
           c.read_height == o.read_height && c.mode == o.mode && same_bits(c.read_line_spacing, o.read_line_spacing) &&
           c.proofing == o.proofing_marks && c.numeral == view.numeral && c.deletions == deletions &&
           c.outline == o.outline;
}

// The kept layout when it is that of the document as it is now with these options, else none.
std::shared_ptr<const layout::DocLayout> Session::held_layout(const LayoutOptions& o) const {
    if (!cached_layout) return nullptr;
    return layout_is_current(*cached_layout, o) ? cached_layout->layout : nullptr;
}

void Session::end_layout_behind(bool stop) {
    std::shared_ptr<LayoutBehind> job = std::move(layout_behind);
    if (!job) return;
    if (stop) job->stop.store(true, std::memory_order_relaxed);
    job->waited.store(true, std::memory_order_relaxed);
    job->wait();
    // The cache holds the paragraphs laid out so far, and the record of the whole flow when it
    // ran to its end: a layout of the document edited since takes over what still holds.
    layout_cache = job->cache;
    if (!stop && job->laid && layout_is_current(job->key, layout_options())) {
        cached_layout = job->key;
        cached_layout->layout = job->laid;
        unlaid_since_opened = false;
    }
}

namespace {

// A layout to run behind the window over a copy of the document as it is now, started at `started`
// (its worker not yet given).
std::shared_ptr<LayoutBehind> layout_behind_of(LayoutCacheEntry key, const doc::Document& doc,
                                               std::shared_ptr<layout::LayoutCache> cache, double started) {
    auto job = std::make_shared<LayoutBehind>();
    job->key = std::move(key);
    job->doc = std::make_shared<const doc::Document>(doc);
    job->cache = std::move(cache);
    job->started_ms = started;
    return job;
}

// The longest run of first pages the layout under way has made, and the body blocks it took.
std::pair<std::shared_ptr<const layout::DocLayout>, std::size_t> laid_so_far(const LayoutBehind& job) {
    std::lock_guard lock(job.so_far_mutex);
    if (job.so_far) return {job.so_far, job.so_far_blocks};
    return {job.key.layout, 0};
}

}  // namespace

std::optional<Session::LayoutProgress> Session::layout_progress() const {
    if (!layout_behind) return std::nullopt;
    const LayoutBehind& job = *layout_behind;
    // Each run starts from the first page again: the count is that of the longest so far.
    std::size_t pages = job.pages.load(std::memory_order_relaxed);
    std::size_t blocks = job.blocks.load(std::memory_order_relaxed);
    const auto [so_far, so_far_blocks] = laid_so_far(job);
    const std::size_t laid = so_far && services.layout.page_count ? services.layout.page_count(*so_far) : 0;
    if (laid >= pages) {
        pages = laid;
        blocks = std::max(blocks, so_far_blocks);
    }
    LayoutProgress out{pages, (wall_ms() - job.started_ms) / 1000, 0};
    const std::size_t total = job.doc ? job.doc->body.size() : 0;
    if (pages > 0 && blocks > 0 && total > 0 && !job.settling) {
        const double share = double(std::min(blocks, total)) / double(total);
        out.estimated = std::max(pages, std::size_t(std::ceil(double(pages) / share)));
    }
    return out;
}

bool Session::layout_waits(const LayoutNeed& need) const {
    if (!layout_behind || layout_behind->done.load(std::memory_order_acquire)) return false;
    if (!layout_is_current(layout_behind->key, layout_options())) return true;
    // The pages shown while lines settle may differ past them from the whole layout's.
    if (layout_behind->settling) return true;
    const LayoutService& le = services.layout;
    const auto so_far = laid_so_far(*layout_behind).first;
    if (!so_far || !le.page_count) return true;
    const std::size_t pages = le.page_count(*so_far);
    if (need.page) return *need.page >= pages;
    if (need.around && le.caret_page) {
        const auto at = le.caret_page(*so_far, *need.around, caret_page);
        return !at || *at + 1 >= pages;
    }
    return true;
}

// A caret move down at the top of a 500-page document laid out behind the window: 0.02 ms, against
// 169 ms waiting for the whole layout (bench/view_layout_bench.cpp).
std::shared_ptr<const layout::DocLayout> Session::layout_for(const LayoutNeed& need) {
    if ((need.page || need.around) && !layout_waits(need) && layout_behind &&
        !layout_behind->done.load(std::memory_order_acquire))
        return laid_so_far(*layout_behind).first;
    return layout();
}

std::optional<Session::LayoutNeed> Session::layout_need(std::string_view id, const Json& args) const {
    const doc::Pos focus = selection.focus;
    // The moves that go by the lines and pages laid out.
    static constexpr std::string_view kMoves[] = {"caret.up",   "caret.down",  "caret.home",   "caret.end",
                                                  "caret.left", "caret.right", "caret.pageUp", "caret.pageDown"};
    for (std::string_view m : kMoves)
        if (id == m) return LayoutNeed{focus, std::nullopt};
    if (id == "edit.goto" && args.is_object()) {
        if (const auto page = args.find("page"); page != args.end()) {
            // A page among the first billion, numbered from 1; any other (past the end, say) needs
            // every page.
            if (page->is_number_integer() && page->get<int64_t>() > 0 && page->get<int64_t>() < (int64_t(1) << 30))
                return LayoutNeed{std::nullopt, std::size_t(page->get<int64_t>() - 1)};
            return LayoutNeed{};
        }
        if (args.contains("pageBy")) return LayoutNeed{};
        return std::nullopt;
    }
    // Those that count or number every page.
    static constexpr std::string_view kWhole[] = {"references.updateFields", "references.updateToc",
                                                  "review.zuvaCount"};
    for (std::string_view w : kWhole)
        if (id == w) return LayoutNeed{};
    return std::nullopt;
}

void Session::lay_out_behind(LayoutBehind& job, std::move_only_function<void()> work) {
    if (!layout_worker) layout_worker = std::make_unique<LayoutWorker>();
    std::promise<void> ran;
    job.ran = ran.get_future();
    layout_worker->run([work = std::move(work), ran = std::move(ran)]() mutable {
        work();
        // What the work holds goes before the session may take the job back.
        work = nullptr;
        ran.set_value();
    });
}

void Session::frame_presented() {
    if (layout_behind) layout_behind->shown.store(true, std::memory_order_release);
}

// The first frame of a 500-page document just opened: 2.2 ms, against 171 ms for the whole layout
// (bench/view_layout_bench.cpp).
std::shared_ptr<const layout::DocLayout> Session::view_layout() {
    const LayoutService& le = services.layout;
    if (!le.lay_out) return nullptr;
    const LayoutOptions o = layout_options();
    if (auto held = held_layout(o)) return held;
    if (layout_behind) {
        const bool current = layout_is_current(layout_behind->key, o);
        if (current && !layout_behind->done.load(std::memory_order_acquire)) return laid_so_far(*layout_behind).first;
        // Done (a layout that failed there is made here), or of a document or view that is no
        // more: an edit meanwhile starts again below.
        end_layout_behind(!current);
        if (current) return layout();
    }
    if (!unlaid_since_opened && le.lay_out_unsettled && le.lay_out_watched && layout_cache) return unsettled_layout(o);
    if (!unlaid_since_opened || cached_layout || !long_to_lay_out(doc.body) || !le.lay_out_first ||
        !le.lay_out_watched || !le.new_cache)
        return layout();
    // The first pages laid out where the document was read, while the view is the one they were
    // laid out for.
    std::shared_ptr<FirstPages> first = std::move(first_pages);
    if (first) {
        first->key.generation = edit_generation;
        if (first->document != document_generation || !first->key.layout || !layout_is_current(first->key, o))
            first.reset();
    }
    if (first) layout_cache = first->cache;
    if (!layout_cache) layout_cache = le.new_cache();
    if (!layout_cache) return nullptr;
    const double wall_start = wall_ms(), cpu_start = thread_cpu_ms();
    const std::pair<bool, bool> deletions{o.deletions_hidden, o.deletions_in_balloons};
    LayoutCacheEntry key{edit_generation, o.width,          o.read_height, o.mode,    o.read_line_spacing,
                         nullptr,         o.proofing_marks, o.outline,     deletions, view.numeral};
    bool whole = false;
    if (first) {
        key.layout = std::move(first->key.layout);
        whole = first->whole;
    } else {
        key.layout = le.lay_out_first(doc, *layout_cache, o, kFirstPages, whole);
    }
    layout_spent.wall_ms += wall_ms() - wall_start;
    layout_spent.cpu_ms += thread_cpu_ms() - cpu_start;
    if (whole) {
        unlaid_since_opened = false;
        cached_layout = std::move(key);
        return cached_layout->layout;
    }
    auto job = layout_behind_of(std::move(key), doc, layout_cache, wall_start);
    lay_out_behind(*job, [r = job.get(), le, o, hold = holds_layout_for_frames] {
        // The frame that shows the pages laid out above is drawn first (a typed character's).
        for (int quarter = 0; hold && quarter < 4 * kHoldForFrameMs; ++quarter) {
            if (r->shown.load(std::memory_order_acquire) || r->stop.load(std::memory_order_relaxed) ||
                r->waited.load(std::memory_order_relaxed))
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(250));
        }
        try {
            for (std::size_t limit = kFirstPages * kRunGrowth;;) {
                bool all = false;
                auto laid = le.lay_out_watched(*r->doc, *r->cache, o, limit, r->stop, r->pages, r->blocks, all);
                if (r->stop.load(std::memory_order_relaxed)) break;
                if (all || limit == 0) {
                    r->laid = std::move(laid);
                    break;
                }
                {
                    std::lock_guard lock(r->so_far_mutex);
                    r->so_far = std::move(laid);
                    r->so_far_blocks = r->blocks.load(std::memory_order_relaxed);
                }
                limit = limit * kRunGrowth > kLongestRun ? 0 : limit * kRunGrowth;
            }
        } catch (...) {
            r->laid = nullptr;  // laid out again in the interface thread, where the failure shows
        }
        r->done.store(true, std::memory_order_release);
    });
    layout_behind = std::move(job);
    return layout_behind->key.layout;
}

// A character typed in a paragraph of 4,000,000 characters: 2.5 ms on average (3.4 ms at the 99th
// percentile), against 9.9 ms (81 ms) with the whole layout (bench/long_paragraph_bench.cpp).
std::shared_ptr<const layout::DocLayout> Session::unsettled_layout(const LayoutOptions& o) {
    const LayoutService& le = services.layout;
    const double wall_start = wall_ms(), cpu_start = thread_cpu_ms();
    const std::pair<bool, bool> deletions{o.deletions_hidden, o.deletions_in_balloons};
    LayoutCacheEntry key{edit_generation, o.width,          o.read_height, o.mode,    o.read_line_spacing,
                         nullptr,         o.proofing_marks, o.outline,     deletions, view.numeral};
    bool settled = true;
    key.layout = le.lay_out_unsettled(doc, *layout_cache, o, settled);
    layout_spent.wall_ms += wall_ms() - wall_start;
    layout_spent.cpu_ms += thread_cpu_ms() - cpu_start;
    if (settled) {
        cached_layout = std::move(key);
        return cached_layout->layout;
    }
    // The whole layout settles the lines left (the paragraphs laid out already come from the
    // cache); meanwhile the frames show this one.
    auto job = layout_behind_of(std::move(key), doc, layout_cache, wall_start);
    job->settling = true;
    lay_out_behind(*job, [r = job.get(), le, o] {
        // Not while keys come one after another: each would end it, after it took a processor
        // from the frames that show them.
        for (int ms = 0; ms < kSettleAfterMs; ++ms) {
            if (r->stop.load(std::memory_order_relaxed) || r->waited.load(std::memory_order_relaxed)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        try {
            bool all = false;
            std::shared_ptr<const layout::DocLayout> laid;
            if (!r->stop.load(std::memory_order_relaxed))
                laid = le.lay_out_watched(*r->doc, *r->cache, o, 0, r->stop, r->pages, r->blocks, all);
            if (!r->stop.load(std::memory_order_relaxed) && all) r->laid = std::move(laid);
        } catch (...) {
            r->laid = nullptr;  // laid out again in the interface thread, where the failure shows
        }
        r->done.store(true, std::memory_order_release);
    });
    layout_behind = std::move(job);
    return layout_behind->key.layout;
}

std::shared_ptr<const layout::DocLayout> Session::current_layout() const {
    if (!services.layout.lay_out) return nullptr;
    return held_layout(layout_options());
}

std::shared_ptr<const layout::DocLayout> Session::layout() {
    const LayoutService& le = services.layout;
    if (!le.lay_out) return nullptr;
    LayoutOptions o = layout_options();
    std::pair<bool, bool> deletions{o.deletions_hidden, o.deletions_in_balloons};
    if (auto held = held_layout(o)) return held;
    // The whole layout under way is waited for: when it is of the document as it is now it is
    // the answer, and otherwise what it laid out helps the layout below.
    if (layout_behind) {
        if (layout_so_far && !layout_behind->done.load(std::memory_order_acquire) &&
            layout_is_current(layout_behind->key, o))
            return laid_so_far(*layout_behind).first;
        end_layout_behind(false);
        if (auto held = held_layout(o)) return held;
    }
    if (!layout_cache && le.new_cache) layout_cache = le.new_cache();
    if (!layout_cache) return nullptr;
    const double wall_start = wall_ms(), cpu_start = thread_cpu_ms();
    auto laid = le.lay_out(doc, *layout_cache, o);
    cached_layout = LayoutCacheEntry{edit_generation,  o.width,   o.read_height, o.mode,      o.read_line_spacing, laid,
                                     o.proofing_marks, o.outline, deletions,     view.numeral};
    layout_spent.wall_ms += wall_ms() - wall_start;
    layout_spent.cpu_ms += thread_cpu_ms() - cpu_start;
    unlaid_since_opened = false;
    return laid;
}

void Session::relayout() {
    end_layout_behind(true);
    first_pages.reset();
    cached_layout.reset();
    kept_print_layout = {};
    if (layout_cache && services.layout.clear_cache) services.layout.clear_cache(*layout_cache);
}

LayoutOptions Session::export_layout_options(bool markup) const {
    LayoutOptions o;
    o.mode = ViewMode::print;
    o.proofing = ProofOptions{true, true, true, true};
    // Printed without markup, the pages show the document as it reads with the tracked changes
    // accepted: the writer draws no deleted text then, and laid out it would leave blank room
    // where it stood.
    o.deletions_hidden = !markup;
    o.print_markup = markup && prefs.markup.comments;
    return o;
}

// Printing 500 pages once the print view has shown them: 102 ms with the preview's layout kept,
// against 222 ms laying them out again (bench/view_layout_bench.cpp).
std::shared_ptr<const layout::DocLayout> Session::held_export_layout(bool markup) const {
    const KeptPrintLayout& kept = kept_print_layout;
    if (kept.generation == edit_generation && kept.document == document_generation && kept.markup == markup &&
        kept.comments == prefs.markup.comments)
        return kept.layout.lock();
    return nullptr;
}

Session::KeptPrintLayout Session::export_layout_stamp(bool markup) const {
    return {edit_generation, document_generation, markup, prefs.markup.comments, {}};
}

bool Session::keep_export_layout(const KeptPrintLayout& stamp, std::shared_ptr<const layout::DocLayout> laid) const {
    const KeptPrintLayout now = export_layout_stamp(stamp.markup);
    if (!laid || stamp.generation != now.generation || stamp.document != now.document || stamp.comments != now.comments)
        return false;
    kept_print_layout = now;
    kept_print_layout.layout = laid;
    return true;
}

std::shared_ptr<const layout::DocLayout> Session::export_layout_with(bool markup) const {
    const LayoutService& le = services.layout;
    if (!le.lay_out || !le.new_cache) return nullptr;
    if (auto laid = held_export_layout(markup)) return laid;
    auto cache = le.new_cache();
    if (!cache) return nullptr;
    auto laid = le.lay_out(doc, *cache, export_layout_options(markup));
    kept_print_layout = {edit_generation, document_generation, markup, prefs.markup.comments, laid};
    return laid;
}

std::pair<std::size_t, std::size_t> Session::current_pages(const layout::DocLayout& laid) const {
    auto [start, end] = selection.ordered();
    return print::pages_between(services.layout, laid, start, end, caret_page);
}

}  // namespace quirewell::engine
