// The layout pass: fingerprint and cache upkeep, note numbering, the section walk, endnotes,
// headers and footers with their page fields, and the paragraph index; and the layout entry
// that repeats passes while page counts or per-page note numbers settle.
#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <map>
#include <unordered_set>
#include <utility>

#include "base/siphash.hpp"
#include "docjson/layout_style_internal.hpp"
#include "layout/balloons/balloons.hpp"
#include "layout/page/entry.hpp"
#include "layout/page/floats.hpp"
#include "layout/page/pass.hpp"
#include "layout/page/pass_internal.hpp"
#include "layout/page/reuse.hpp"
#include "layout/page/sections.hpp"
#include "layout/table/memo.hpp"
#include "proof/proof.hpp"

namespace quirewell::layout {
namespace {

using doc::section::NotePos;
using doc::section::NoteRestart;
using doc::section::SectionStart;

void put(base::SipHasher13& h, std::uint64_t v, int bytes) {
    unsigned char b[8];
    for (int i = 0; i < bytes; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
    h.write(b, std::size_t(bytes));
}

// The style text of the document, written and hashed again only when what it is written from may
// differ from the last pass's.
const StyleText& style_text(const doc::Document& d, LayoutCache& cache) {
    const StyleText* last = cache.style_text.get();
    const doc::styles::StyleSheet& s = d.styles;
    const std::uint32_t tab = std::bit_cast<std::uint32_t>(d.settings.defaultTab);
    if (last && doc::styles::StyleList::same(last->styles.styles, s.styles) &&
        last->styles.defaultChr == s.defaultChr && last->styles.defaultPara == s.defaultPara &&
        last->styles.defaultParaPresent == s.defaultParaPresent && last->styles.latentStyles == s.latentStyles &&
        last->numbering == d.numbering && last->tab == tab && last->format == d.settings.footnoteFormat)
        return *last;
    StyleText made{s, d.numbering, tab, d.settings.footnoteFormat, docjson::layout_style_text(d), base::SipHasher13()};
    made.hashed.write(made.text.data(), made.text.size());
    cache.style_text = std::make_shared<const StyleText>(std::move(made));
    return *cache.style_text;
}

// Everything a paragraph's key cannot see: the style text, the settings that reach paragraph
// layout and the options.
std::uint64_t fingerprint(const doc::Document& d, LayoutCache& cache, const LayoutOptions& o) {
    base::SipHasher13 h = style_text(d, cache).hashed;
    put(h, 0xFF, 1);
    put(h, o.hidden_text, 1);
    put(h, o.hide_deleted, 1);
    put(h, o.screen_balloons, 1);
    put(h, o.proofing, 1);
    put(h, std::uint64_t(o.numerals), 8);
    put(h, o.field_codes, 1);
    for (bool f : o.proof_flags) put(h, f, 1);
    put(h, proof::DICTIONARY_GENERATION.load(), 8);
    const auto& s = d.settings;
    put(h, s.autoHyphenation, 1);
    put(h, std::bit_cast<std::uint32_t>(s.hyphenationZone), 4);
    put(h, s.hyphenateCaps, 1);
    put(h, s.consecutiveHyphenLimit, 4);
    put(h, o.mode == ViewMode::outline ? 1 : 0, 8);
    if (o.mode == ViewMode::outline) put(h, o.outline && o.outline->hide_formatting, 1);
    return h.finish();
}

}  // namespace

PassOutcome layout_pass(const doc::Document& d, LayoutCache& cache, const LayoutOptions& o,
                        const std::map<std::uint32_t, std::size_t>& note_pages, const PageCounts& counts,
                        bool may_recount) {
    return layout_pass(d, BodyOutline::of(d), cache, o, note_pages, counts, may_recount);
}

PassOutcome layout_pass(const doc::Document& d, const BodyOutline& body, LayoutCache& cache, const LayoutOptions& o,
                        const std::map<std::uint32_t, std::size_t>& note_pages, const PageCounts& counts,
                        bool may_recount) {
    // 1. Fingerprint.
    std::uint64_t fp = fingerprint(d, cache, o);
    if (fp != cache.fingerprint) {
        cache.paragraphs.clear();
        cache.sizes.clear();
        cache.fingerprint = fp;
    }
    cache.used.clear();
    if (cache.table_rows) cache.table_rows->begin_pass();
    const std::uint64_t misses = cache.misses;
    Ctx ctx(d, cache, o);
    const SectionList& sections = body.sections;
    // 3-4. Note numbering.
    ctx.fields.notes = note_info(ctx, body, note_pages);
    {
        base::SipHasher13 h;
        put(h, ctx.fields.notes->size(), 8);
        for (const auto& [id, n] : *ctx.fields.notes) {
            put(h, id, 4);
            put(h, n.number, 4);
            put(h, std::uint64_t(n.format.value), 8);
        }
        ctx.notes_key = h.finish();
    }
    // 5. Field context.
    ctx.fields.title = d.core.title;
    ctx.fields.author = d.core.creator;
    ctx.fields.page_count = counts.total;
    ctx.fields.section_pages = counts.sections.empty() ? 1 : counts.sections.front();
    // 6. Empty section-break paragraphs before continuous sections.
    for (std::size_t i = 0; i + 1 < sections.size(); ++i) {
        if (sections[i + 1].second->start != SectionStart::continuous) {
            ctx.breaking_ends.push_back(sections[i].first);
            continue;
        }
        std::size_t last = sections[i].first;
        if (last < d.body.size())
            if (const auto* p = d.body[last]->para(); p && p->text.empty()) ctx.break_paras.push_back(last);
    }
    std::sort(ctx.break_paras.begin(), ctx.break_paras.end());
    std::sort(ctx.breaking_ends.begin(), ctx.breaking_ends.end());
    // 8-12. The section walk, from the previous pass's pages where they still hold.
    // A record of pages with unsettled lines serves only passes that may leave lines unsettled
    // themselves; it stays for them while a pass that may not walks the body afresh.
    std::unique_ptr<FlowRecord> before;
    if (!cache.flow || !cache.flow->unsettled || (cache.watch && cache.watch->unsettled_budget > 0))
        before = std::move(cache.flow);
    bool chains = std::any_of(d.parts.begin(), d.parts.end(), [](const auto& e) { return e.second.body.next; });
    bool keep = !continuous_view(o) && !chains && !cache.one_layout;
    if (before && !(keep && before->fingerprint == fp && before->notes_key == ctx.notes_key && before->options == o &&
                    before->note_pages == note_pages && (before->count_fields == 0 || before->counts == counts) &&
                    before->basis.matches(d)))
        before.reset();
    BodyDiff diff;
    if (before) {
        diff = diff_body(before->body, d.body);
        // The paragraphs edited in place, and those at either end of the changed blocks (the
        // halves of a split, the paragraph others were joined to).
        auto pair = [&](std::size_t now, std::size_t was) {
            if (now >= diff.tail || was >= before->body.size()) return;
            const auto* p = d.body[now]->para();
            const auto* q = before->body[was]->para();
            if (p && q) ctx.earlier.emplace(p, q);
        };
        if (diff.delta == 0) {
            for (std::size_t i = diff.first; i < diff.tail; ++i) pair(i, i);
        } else if (diff.first < diff.tail) {
            pair(diff.first, diff.first);
            if (std::ptrdiff_t(diff.tail) - 1 - diff.delta >= std::ptrdiff_t(diff.first))
                pair(diff.tail - 1, std::size_t(std::ptrdiff_t(diff.tail) - 1 - diff.delta));
        }
    }
    // What earlier passes recorded of placing each paragraph, moved to the body's new indices.
    PlacedParas placed;
    if (keep) {
        if (before) {
            placed = std::move(before->placed);
            shift_placed(placed.blocks, diff, d.body.size());
        } else {
            placed.blocks.resize(d.body.size());
        }
        ctx.placed = &placed;
    }
    SectionWalk walk(ctx, sections);
    walk.record = keep;
    walk.counts = &counts;
    walk.run(before.get(), before ? &diff : nullptr);
    const bool cut = walk.cut();
    // Pages taken over from a record with unsettled lines may hold them.
    const bool unsettled = ctx.unsettled || (before && before->unsettled);
    // (Given up while a paragraph's lines settled, the walk may have come to its end with what is
    // no layout of that paragraph.)
    if ((cut || ctx.settling_given_up) && cache.watch->stop && cache.watch->stop->load(std::memory_order_relaxed)) {
        // Given up: the cache keeps the paragraphs laid out so far and no record of the flow.
        if (cache.table_rows) cache.table_rows->end_pass();
        std::vector<KeyUse>().swap(cache.used);
        DocLayout out;
        out.cut = true;
        // The pages built go with it, to be freed where its holder frees layouts: freed here, they
        // held up whoever waits for the layout to give up.
        out.given_up = std::move(walk.builder().pages);
        return out;
    }
    ctx.segment_keys = nullptr;
    ctx.placed = nullptr;
    ctx.earlier.clear();  // they belong to the recorded body, which goes below
    PageBuilder& b = walk.builder();
    // The first pages only: the page the walk stopped in may not be complete.
    if (cut && !continuous_view(o) && b.pages.size() > cache.watch->page_limit) {
        b.pages.erase(b.pages.begin() + std::ptrdiff_t(cache.watch->page_limit), b.pages.end());
        if (b.appended.size() > b.pages.size()) b.appended.resize(b.pages.size());
    }
    for (auto& pg : b.pages) pg.items.trim();
    if (keep && !cut) {
        auto rec = std::make_unique<FlowRecord>();
        rec->unsettled = unsettled;
        rec->basis = before ? std::move(before->basis) : DocBasis::of(d);
        rec->body = d.body;
        for (const auto& [last, sp] : sections) rec->sections.push_back(*sp);
        rec->options = o;
        rec->fingerprint = fp;
        rec->notes_key = ctx.notes_key;
        rec->counts = counts;
        rec->note_pages = note_pages;
        rec->pages = b.pages;
        rec->appended = b.appended;
        rec->checkpoints = std::move(walk.checkpoints());
        // A page's checkpoint is large and the list grew page by page: a whole pass gives back the
        // room past the last one (a later pass that re-lays some pages keeps the list it joins).
        if (rec->checkpoints.capacity() - rec->checkpoints.size() > rec->checkpoints.size() / 8)
            rec->checkpoints.shrink_to_fit();
        rec->settle();
        rec->placed = std::move(placed);
        rec->count_fields = ctx.count_fields;
        rec->boxes = ctx.boxes;
        rec->counters = ctx.counters;
        rec->eq = ctx.eq;
        cache.flow = std::move(rec);
    }
    before.reset();
    // 13. Page heights of the continuous views.
    if (continuous_view(o) && !b.pages.empty()) {
        Page& pg = b.pages.front();
        float lowest = 0;
        for (const auto& it : pg.items)
            if (it.get<placed::Lines>()) lowest = std::max(lowest, v_span(it).second);
        pg.h = lowest + 36;
    }
    // 14. Recount.
    if (ctx.page_counts_used && may_recount && !screen_view(o)) {
        PageCounts found;
        found.sections.assign(sections.size(), 0);
        for (const auto& pg : b.pages)
            if (pg.section < found.sections.size() && found.sections[pg.section] < 0xFFFFFFFFu)
                ++found.sections[pg.section];
        for (auto& c : found.sections) c = std::max<std::uint32_t>(c, 1);
        found.total = std::uint32_t(std::clamp<std::size_t>(b.pages.size(), 1, 0xFFFFFFFFu));
        if (found.total != counts.total || found.sections != counts.sections) return found;
    }
    // 15. Headers, footers and page fields.
    DocLayout out;
    out.pages = std::move(b.pages);
    walk.turn_pages(out.pages);
    if (o.mode == ViewMode::print) walk.headers_and_footers(out.pages, b.appended);
    for (auto& pg : out.pages) {
        pg.header_items.trim();
        pg.footer_items.trim();
    }
    // Lists taken over unchanged from the last pass keep their stacking order and body blocks.
    // The last pass's memo is kept and brought up to date where nothing else holds it.
    std::shared_ptr<PageMemo> memo;
    if (cache.page_memo && cache.page_memo.use_count() == 1)
        memo = std::const_pointer_cast<PageMemo>(std::move(cache.page_memo));
    else
        memo = std::make_shared<PageMemo>();
    const PageMemo* memo_before = cache.page_memo ? cache.page_memo.get() : memo.get();
    memo->begin_pass();
    for (auto& pg : out.pages) {
        stack_objects(pg.items, memo_before, *memo);
        stack_objects(pg.header_items, memo_before, *memo);
        stack_objects(pg.footer_items, memo_before, *memo);
    }
    // 16. Cache pruning. Once the layouts made since the last look outweigh the allowance, the
    // entries of paragraphs this pass did not lay out or take over (by stamp) are dropped. Then
    // the entries beyond four times the used keys: the keys of the stretches taken over from the
    // previous pass count as used, and so do the entries of the paragraphs of the table rows kept
    // (counted by the lookups they made); they are listed only when pruning is due. This pass
    // used those entries as surely as the ones it looked up, only without looking their keys up:
    // counted as unused, the used entries of a long document would be pruned at every pass.
    if (cache.table_rows) cache.table_rows->end_pass();
    // The kept rows' lookups go through every row: counted only where pruning may be due.
    const auto row_lookups = [&] { return cache.table_rows ? cache.table_rows->lookups() : std::size_t{0}; };
    // The stamps are gathered into a sorted list rather than a set: some tens of thousands of
    // them in a long document, and a set allocates for each.
    auto sorted = [](std::vector<std::uint64_t>& v) {
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    };
    cache.settle_used();
    // A cache of one layout is not pruned: it goes with the layout.
    if (!cache.one_layout && !cut && cache.added_bytes > cache.gone_budget) {
        std::vector<std::uint64_t> stamps;
        stamps.reserve(cache.used.size() + walk.reused_keys() + row_lookups());
        for (const KeyUse& k : cache.used) stamps.push_back(k.stamp);
        if (walk.reused_keys() > 0 && cache.flow)
            for (const auto& c : cache.flow->checkpoints)
                c.keys.each([&](const KeyUse& k) { stamps.push_back(k.stamp); });
        if (cache.table_rows) cache.table_rows->add_stamps(stamps);
        sorted(stamps);
        cache.drop_gone(stamps);
    }
    std::size_t entries = cache.paragraphs.size() + cache.sizes.size();
    const std::size_t used_keys = cache.used.size() + walk.reused_keys();
    if (!cache.one_layout && !cut && entries > 4 * std::max<std::size_t>(used_keys, 1024) &&
        entries > 4 * std::max<std::size_t>(used_keys + row_lookups(), 1024)) {
        if (walk.reused_keys() > 0 && cache.flow)
            for (const auto& c : cache.flow->checkpoints)
                c.keys.each([&](const KeyUse& k) { cache.used.push_back(k); });
        cache.settle_used();
        std::vector<std::uint64_t> kept;
        if (cache.table_rows) cache.table_rows->add_stamps(kept);
        sorted(kept);
        cache.prune(kept);
    }
    // The used keys stay, each once, until the next pass empties them.
    cache.used.shrink_to_fit();
    // 17. Paragraph index.
    out.index.build(out.pages, memo_before, *memo);
    if (memo_before == memo.get()) memo->sweep();
    if (cache.one_layout)
        cache.page_memo.reset();
    else
        cache.page_memo = std::move(memo);
    out.boxes = ctx.boxes;
    out.layouts = cache.misses - misses - walk.balancing_share();
    out.cut = cut;
    out.unsettled = unsettled;
    // 18. Margin balloons.
    if (o.margin_balloons && (o.mode == ViewMode::print || o.mode == ViewMode::read)) balloons::add(ctx, out);
    return out;
}

DocLayout layout(const doc::Document& d, LayoutCache& cache, const LayoutOptions& o) {
    return layout(d, cache, o, LayoutWatch{});
}

DocLayout layout(const doc::Document& d, LayoutCache& cache, const LayoutOptions& o, const LayoutWatch& watch) {
    struct Watching {
        LayoutCache& cache;
        const LayoutWatch* was;
        ~Watching() { cache.watch = was; }
    } watching{cache, std::exchange(cache.watch, &watch)};
    const auto given_up = [&] { return watch.stop && watch.stop->load(std::memory_order_relaxed); };
    auto t0 = std::chrono::steady_clock::now();
    // The body is walked once for all passes: they differ in page counts and note pages only.
    cache.outline = std::make_shared<const BodyOutline>(BodyOutline::of(d, cache.outline.get()));
    const BodyOutline& body = *cache.outline;
    PageCounts counts;
    counts.sections.assign(body.sections.size(), 1);
    counts.total = 1;
    bool iterate = false;
    if (o.mode == ViewMode::print)
        for (const auto& [last, s] : body.sections)
            if (d.note_options(*s, false).restart == NoteRestart::eachPage) iterate = true;
    std::map<std::uint32_t, std::size_t> note_pages;
    DocLayout out;
    int retries = 0;
    for (int laid = 0; laid < 3;) {
        PassOutcome r = layout_pass(d, body, cache, o, note_pages, counts, retries < 3);
        if (given_up()) {
            DocLayout none;
            none.cut = true;
            if (auto* built = std::get_if<DocLayout>(&r)) {
                none.given_up = std::move(built->given_up);
                if (none.given_up.empty()) none.given_up = std::move(built->pages);
            }
            return none;
        }
        if (auto* c = std::get_if<PageCounts>(&r)) {
            counts = std::move(*c);
            ++retries;
            continue;
        }
        out = std::move(std::get<DocLayout>(r));
        ++laid;
        if (!iterate || laid == 3) break;
        std::map<std::uint32_t, std::size_t> found;
        for (std::size_t pi = 0; pi < out.pages.size(); ++pi)
            for (const auto& it : out.pages[pi].items) {
                doc::StoryRef story;
                if (const auto* l = it.get<placed::Lines>())
                    story = l->story;
                else if (const auto* c = it.get<placed::Cell>())
                    story = c->story;
                else
                    continue;
                if (story.body) continue;
                auto part = d.parts.find(story.id);
                if (part != d.parts.end() && part->second.kind == doc::PartKind::footnote) found.emplace(story.id, pi);
            }
        if (found == note_pages) break;
        note_pages = std::move(found);
    }
    out.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return out;
}

}  // namespace quirewell::layout
