/*
 * Compares a document with what an earlier pass recorded, renumbers kept placements and pages
 * after an edit, and packs the flow's state into small records that can be compared or unpacked
 * later. The result of `diff_body` drives `shift_placed`, and its delta is what the `shift_body`
 * functions expect. Each packing `of` has an unpacking counterpart, and the two must agree on
 * members and on word or byte order. `Checkpoint::settle` swaps a page copy for a window into the
 * recorded page, which `open_page` later cuts out again, so both need the same recorded pages.
 */
#include "layout/page/reuse.hpp"

#include <algorithm>
#include <bit>
#include <span>
#include <type_traits>
#include <variant>

#include "layout/limits.hpp"

namespace quirewell::layout {

// The initializer is positional, so its order must follow the declaration of the members in
// `DocBasis`. A member added there needs a place here and a comparison in `matches`.
DocBasis DocBasis::of(const doc::Document& d) {
    return DocBasis{d.lastSection, d.parts,       d.comments,           d.revisions,         d.settings, d.core,
                    d.sources,     d.customProps, d.footnoteSeparators, d.endnoteSeparators, d.media};
}

// Shared chunks settle the question without reading any block; only when they differ does the
// comparison by content run, so a rebuilt but equal story still counts as unchanged.
bool unchanged(const doc::Blocks& kept, const doc::Blocks& now) {
    return doc::Blocks::same_chunks(kept, now) || kept == now;
}

bool unchanged(const doc::Part& kept, const doc::Part& now) {
    return kept.kind == now.kind && kept.body == now.body && unchanged(kept.blocks, now.blocks);
}

bool unchanged(const std::map<std::uint32_t, doc::Part>& kept, const std::map<std::uint32_t, doc::Part>& now) {
    // The sizes are compared first because this form of `std::equal` takes no end for the second
    // map and would run past it. Both maps iterate in key order, so equal maps pair up entry by
    // entry.
    return kept.size() == now.size() &&
           std::equal(kept.begin(), kept.end(), now.begin(),
                      [](const auto& a, const auto& b) { return a.first == b.first && unchanged(a.second, b.second); });
}

bool unchanged(const doc::NoteSeparators& kept, const doc::NoteSeparators& now) {
    auto same = [](const std::optional<doc::Blocks>& a, const std::optional<doc::Blocks>& b) {
        // Two absent separators are alike and one absent differs from one present, even if that
        // one has no blocks. The `!a` test keeps the dereference from touching an empty optional.
        return a.has_value() == b.has_value() && (!a || unchanged(*a, *b));
    };
    return same(kept.separator, now.separator) && same(kept.continuationSeparator, now.continuationSeparator) &&
           same(kept.continuationNotice, now.continuationNotice);
}

bool DocBasis::matches(const doc::Document& d) const {
    return unchanged(parts, d.parts) && settings == d.settings && lastSection == d.lastSection && core == d.core &&
           unchanged(footnoteSeparators, d.footnoteSeparators) && unchanged(endnoteSeparators, d.endnoteSeparators) &&
           media == d.media && comments == d.comments && revisions == d.revisions && sources == d.sources &&
           customProps == d.customProps;
}

BodyDiff diff_body(const doc::Blocks& before, const doc::Blocks& now) {
    // Shared chunks are skipped whole: an edit costs the chunks it changed, not the body's length.
    const auto [first, tail] = doc::Blocks::changed(now, before);
    // The new body is passed to `changed` first, so `first` and `tail` are indices into it, not
    // into the old one. A body going from 10 blocks to 11 gives a delta of 1; a deletion gives a
    // negative delta.
    return BodyDiff{first, tail, std::ptrdiff_t(now.size()) - std::ptrdiff_t(before.size())};
}

// Splitting block 5 of a 10-block body gives first 5, tail 7 and delta 1. The old tail is then 6,
// so one entry is gone and two are made: entry 5 is emptied, an empty one is inserted at 6, and
// the old entry 6 moves to 7, where its block now stands.
void shift_placed(std::vector<PlacedPara>& placed, const BodyDiff& diff, std::size_t blocks) {
    // Old blocks first..tail - delta became new blocks first..tail.
    const std::size_t first = std::min(diff.first, placed.size());
    const std::ptrdiff_t old_tail = std::ptrdiff_t(diff.tail) - diff.delta;
    // The recorded list can be shorter than the old body, so the end of the replaced stretch is
    // held between `first` and the list's size. The bounds are in order because `first` was itself
    // cut to that size.
    const std::size_t gone_end =
        std::clamp<std::ptrdiff_t>(old_tail, std::ptrdiff_t(first), std::ptrdiff_t(placed.size()));
    // Both values are unsigned, so the test keeps a tail at or before `first` from wrapping to a
    // huge count.
    const std::size_t made = diff.tail > first ? diff.tail - first : 0;
    const std::size_t gone = gone_end - first;
    // Entries that exist both before and after are emptied in place; only the surplus is then
    // erased or the shortfall inserted, which moves the later entries by the delta.
    for (std::size_t i = first; i < first + std::min(gone, made); ++i) placed[i] = PlacedPara{};
    if (gone > made)
        placed.erase(placed.begin() + std::ptrdiff_t(first + made), placed.begin() + std::ptrdiff_t(gone_end));
    else if (made > gone)
        placed.insert(placed.begin() + std::ptrdiff_t(first + gone), made - gone, PlacedPara{});
    // Fits the list to the new body: missing entries at the end become empty ones and any beyond
    // the last block are dropped.
    placed.resize(blocks);
    // A paragraph's keep rules can look ahead along a chain of blocks, so placements this close
    // before the change may rest on a block that is now different. With a reach of 4 and `first`
    // at 10, entries 6 to 9 are emptied; near the start of the body the loop begins at 0 instead
    // of wrapping.
    const std::size_t reach = std::size_t(limits::kKeepChain) + 1;
    for (std::size_t i = first > reach ? first - reach : 0; i < first && i < placed.size(); ++i)
        placed[i] = PlacedPara{};
}

namespace {

void shift_path(doc::Path& p, std::ptrdiff_t delta) {
    // Only the first index counts body blocks; the deeper ones are positions inside that block and
    // stay right when it moves. The sum is signed so that a negative delta works.
    if (!p.ix.empty()) p.ix[0] = std::uint32_t(std::ptrdiff_t(p.ix[0]) + delta);
}

}  // namespace

void shift_body(Placed& item, std::ptrdiff_t delta) {
    item.visit_mut([&](auto& v) {
        using T = std::decay_t<decltype(v)>;
        // A clip is not shifted itself but passes the delta on to its children, which may be clips
        // in turn.
        if constexpr (std::is_same_v<T, placed::Clip>) {
            for (auto& child : v.items) shift_body(child, delta);
        } else if constexpr (std::is_same_v<T, placed::Cell>) {
            // A cell names its place through `table` rather than `path`, hence its own branch.
            // Cells of stories other than the body keep their paths, since those don't count body
            // blocks.
            if (v.story.body) shift_path(v.table, delta);
        } else if constexpr (requires { v.path; }) {
            // Reached by the other kinds that have a `path`; kinds without one match no branch and
            // stay as they are.
            if (v.story.body) shift_path(v.path, delta);
        }
    });
}

void shift_body(Page& page, std::ptrdiff_t delta) {
    if (delta == 0) return;
    // `first_block` is a body index like the front of a path, so it has to move together with the
    // items. The page's header and footer lists are not visited here.
    page.first_block = std::size_t(std::ptrdiff_t(page.first_block) + delta);
    for (auto& it : page.items) shift_body(it, delta);
}

namespace {

bool same_notes(const std::vector<NoteBox>& a, const std::vector<NoteBox>& b) {
    // With both ends given, lists of different lengths compare unequal. The items inside a note
    // box are compared by their number only.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const NoteBox& x, const NoteBox& y) {
        return x.id == y.id && x.height == y.height && x.kind == y.kind && x.items.size() == y.items.size();
    });
}

bool same_wraps(const std::vector<WrapArea>& a, const std::vector<WrapArea>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const WrapArea& x, const WrapArea& y) {
        return x.rect == y.rect && x.contour == y.contour && x.top_bottom == y.top_bottom && x.side == y.side;
    });
}

}  // namespace

KeptBuilder KeptBuilder::of(const PageBuilder& b) {
    KeptBuilder k;
    // This condition has to name each member of `Rare`: one left out would be lost whenever it is
    // the only unusual thing on the page.
    if (b.cap || b.columns.size() > 1 || !b.page_notes.empty() || !b.carried.empty() || !b.wraps.empty() ||
        !b.float_tables.empty() || b.para_starts.size() > 1 || b.forced_column_page) {
        auto& r = k.rare.emplace();
        r.cap = b.cap;
        // A single column is left out here, even when `rare` exists for another reason, and goes
        // to `first_column` below.
        if (b.columns.size() > 1) r.columns = b.columns;
        r.page_notes = b.page_notes;
        r.carried = b.carried;
        r.wraps = b.wraps;
        r.float_tables = b.float_tables;
        if (b.para_starts.size() > 1) r.para_starts = b.para_starts;
        r.forced_column_page = b.forced_column_page;
    }
    // The count stops at 2, which means "see `rare`": three paragraph starts are stored as 2 with
    // the full list there, one as 1 with its value in `para_start`. `columns` works the same way.
    k.starts = std::uint8_t(std::min<std::size_t>(b.para_starts.size(), 2));
    if (k.starts == 1) k.para_start = b.para_starts.front();
    k.columns = std::uint8_t(std::min<std::size_t>(b.columns.size(), 2));
    if (k.columns == 1) k.first_column = b.columns.front();
    k.seps = b.seps;
    k.prev = b.prev;
    k.frame_run = b.frame_run;
    k.sect = b.sect;
    k.section = b.section;
    k.column = b.column;
    k.first_item = b.first_item;
    // The optional is split into a flag and a number. The flag is what tells a pending restart at
    // 0 from no restart.
    k.restart_pending = b.restart.has_value();
    k.restart_number = b.restart.value_or(0);
    k.y = b.y;
    k.col_top = b.col_top;
    k.content_limit = b.content_limit;
    k.body_bottom = b.body_bottom;
    k.lowest_col = b.lowest_col;
    k.lowest = b.lowest;
    k.foot_top = b.foot_top;
    k.number = b.number;
    k.line_no = b.line_no;
    k.continuous = b.continuous;
    k.next_beneath = b.next_beneath;
    k.beneath = b.beneath;
    k.page_break_flag = b.page_break_flag;
    k.next_starts_page = b.next_starts_page;
    return k;
}

void KeptBuilder::put(PageBuilder& b) const {
    // The pages are not part of the kept state, so the builder comes out with none, and whoever
    // resumes from it has to supply the open page.
    b.pages.clear();
    b.appended.clear();
    if (rare) {
        b.cap = rare->cap;
        b.columns = rare->columns;
        b.page_notes = rare->page_notes;
        b.carried = rare->carried;
        b.wraps = rare->wraps;
        b.float_tables = rare->float_tables;
        b.para_starts = rare->para_starts;
        b.forced_column_page = rare->forced_column_page;
    } else {
        // The builder may hold values from earlier use, so each rare member is cleared explicitly
        // when nothing was kept for it.
        b.cap.reset();
        b.columns.clear();
        b.page_notes.clear();
        b.carried.clear();
        b.wraps.clear();
        b.float_tables.clear();
        b.para_starts.clear();
        b.forced_column_page.reset();
    }
    // These two lines must follow the branch above. A page with one column and a wrap area has
    // `rare` with an empty column list, which has just been copied into the builder; only now does
    // the one column go in.
    if (starts == 1) b.para_starts.assign(1, para_start);
    if (columns == 1) b.columns.assign(1, first_column);
    b.seps = seps;
    b.prev = prev;
    b.frame_run = frame_run;
    b.sect = sect;
    b.section = section;
    b.column = column;
    b.first_item = first_item;
    b.restart = restart_pending ? std::optional(restart_number) : std::nullopt;
    b.y = y;
    b.col_top = col_top;
    b.content_limit = content_limit;
    b.body_bottom = body_bottom;
    b.lowest_col = lowest_col;
    b.lowest = lowest;
    b.foot_top = foot_top;
    b.number = number;
    b.line_no = line_no;
    b.continuous = continuous;
    b.next_beneath = next_beneath;
    b.beneath = beneath;
    b.page_break_flag = page_break_flag;
    b.next_starts_page = next_starts_page;
}

bool same_flow_state(const KeptBuilder& a, const PageBuilder& b) {
    // Stands in for an absent `rare`, so that a builder with nothing unusual is compared with
    // empty members through the same expressions.
    static const KeptBuilder::Rare none;
    const KeptBuilder::Rare& r = a.rare ? *a.rare : none;
    // One column is compared with `first_column`, since `rare` doesn't list it; for none or
    // several, the list in `rare` is the right one, empty or full.
    const bool same_columns =
        a.columns == 1 ? b.columns.size() == 1 && b.columns.front() == a.first_column : r.columns == b.columns;
    // Positions are compared with plain equality and no tolerance, so a flow that arrives even
    // slightly lower than before does not count as having met the old one.
    return r.cap == b.cap && same_columns && same_notes(r.page_notes, b.page_notes) &&
           same_notes(r.carried, b.carried) && same_wraps(r.wraps, b.wraps) && r.float_tables == b.float_tables &&
           (a.restart_pending ? std::optional(a.restart_number) : std::nullopt) == b.restart &&
           a.section == b.section && a.column == b.column && a.first_item == b.first_item && a.y == b.y &&
           a.col_top == b.col_top && a.content_limit == b.content_limit && a.number == b.number &&
           a.body_bottom == b.body_bottom && a.line_no == b.line_no && a.lowest_col == b.lowest_col &&
           a.lowest == b.lowest && a.foot_top == b.foot_top && a.continuous == b.continuous &&
           a.next_beneath == b.next_beneath && a.beneath == b.beneath && a.prev == b.prev &&
           a.page_break_flag == b.page_break_flag && a.next_starts_page == b.next_starts_page &&
           r.forced_column_page == b.forced_column_page && a.frame_run == b.frame_run;
}

namespace {

using Levels = std::array<std::optional<std::uint32_t>, 9>;

// Levels 0 and 2 counted give binary 101, or 5. A level counted at 0 still sets its bit, because
// the test is for a value being present.
std::uint32_t counted_mask(const Levels& levels) {
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (levels[i]) mask |= 1u << i;
    return mask;
}

}  // namespace

// List 7 with level 0 at 3 and level 2 at 1, plus started instance 12, becomes 1, 7, 5, 3, 1, 12:
// one list, its id, its mask, two numbers, then the instance. Instances started with no list
// counted give a leading 0, so the words are empty only when both tables are.
KeptCounters KeptCounters::of(const doc::numbering::Counters& c) {
    KeptCounters k;
    if (c.counts.empty() && c.started.empty()) return k;
    std::vector<std::pair<std::uint32_t, const Levels*>> lists;
    lists.reserve(c.counts.size());
    // Adds up the exact number of words beforehand: one for the list count, one for each started
    // instance, and for each list two plus its counted levels.
    std::size_t size = 1 + c.started.size();
    for (const auto& [list, levels] : c.counts) {
        lists.emplace_back(list, &levels);
        size += 2 + std::size_t(std::popcount(counted_mask(levels)));
    }
    // A hash table's order is not fixed, so sorting by id makes equal counters give equal words.
    // The pairs hold pointers into `c`, which spares copying the levels.
    std::sort(lists.begin(), lists.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto& w = k.words;
    w.reserve(size);
    w.push_back(std::uint32_t(lists.size()));
    for (const auto& [list, levels] : lists) {
        w.push_back(list);
        w.push_back(counted_mask(*levels));
        for (const auto& v : *levels)
            if (v) w.push_back(*v);
    }
    const std::size_t at = w.size();
    w.insert(w.end(), c.started.begin(), c.started.end());
    std::sort(w.begin() + std::ptrdiff_t(at), w.end());
    return k;
}

doc::numbering::Counters KeptCounters::get() const {
    doc::numbering::Counters c;
    if (words.empty()) return c;
    // Word 0 is the number of lists, so reading starts after it. The steps of `at` must mirror the
    // order in which `of` wrote the words.
    std::size_t at = 1;
    for (std::uint32_t n = 0; n < words[0]; ++n) {
        // Indexing creates the entry, so a list that was present with no level counted comes back
        // as well.
        Levels& levels = c.counts[words[at]];
        const std::uint32_t mask = words[at + 1];
        at += 2;
        for (std::size_t i = 0; i < levels.size(); ++i)
            if (mask & (1u << i)) levels[i] = words[at++];
    }
    // What remains after the lists is the started instances; their number follows from the length
    // and is not stored.
    c.started.insert(words.begin() + std::ptrdiff_t(at), words.end());
    return c;
}

bool KeptCounters::same(const doc::numbering::Counters& c) const {
    if (words.empty()) return c.counts.empty() && c.started.empty();
    // Equal sizes, together with finding each kept id below, prove that both hold the same lists,
    // so no search the other way is needed.
    if (c.counts.size() != words[0]) return false;
    std::size_t at = 1;
    for (std::uint32_t n = 0; n < words[0]; ++n) {
        auto it = c.counts.find(words[at]);
        // Equal masks also guarantee that the loop below reads exactly the words stored for this
        // list, leaving `at` on the next one.
        if (it == c.counts.end() || counted_mask(it->second) != words[at + 1]) return false;
        at += 2;
        for (const auto& v : it->second)
            if (v && *v != words[at++]) return false;
    }
    // As with the lists, equal numbers plus each kept instance being found make the two sets
    // equal.
    if (c.started.size() != words.size() - at) return false;
    return std::all_of(words.begin() + std::ptrdiff_t(at), words.end(),
                       [&](std::uint32_t n) { return c.started.contains(n); });
}

namespace {

// Exact comparisons of what a checkpoint's copy of its open page holds with what the recorded
// page holds: lengths bit for bit, shared values by identity. Anything they cannot tell apart
// comes out the same from either.
bool same_bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

bool same_rect(const Rect& a, const Rect& b) {
    return same_bits(a.x, b.x) && same_bits(a.y, b.y) && same_bits(a.w, b.w) && same_bits(a.h, b.h);
}

bool same_spin(const Spin& a, const Spin& b) {
    return same_bits(a.deg, b.deg) && a.flip_h == b.flip_h && a.flip_v == b.flip_v;
}

bool same_item(const Placed& a, const Placed& b);

bool same_items(std::span<const Placed> a, std::span<const Placed> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), same_item);
}

template <class T>
bool same_kind(const T& a, const T& b) {
    if constexpr (placed::holder<T>) {
        // Holders are alike only if they share one object. Equal content in two objects counts as
        // different, which merely makes `settle` hold on to its copy.
        return T::ptr_eq(a, b);
    } else if constexpr (std::is_same_v<T, placed::Lines>) {
        return a.story == b.story && a.path == b.path && SharedPara::ptr_eq(a.para, b.para) && a.l0 == b.l0 &&
               a.l1 == b.l1 && same_bits(a.x, b.x) && same_bits(a.y, b.y) && a.turn == b.turn &&
               a.objects_placed == b.objects_placed;
    } else if constexpr (std::is_same_v<T, placed::Fill>) {
        return same_rect(a.rect, b.rect) && a.color == b.color;
    } else if constexpr (std::is_same_v<T, placed::Rule>) {
        return same_bits(a.x0, b.x0) && same_bits(a.y0, b.y0) && same_bits(a.x1, b.x1) && same_bits(a.y1, b.y1) &&
               a.border.style == b.border.style && same_bits(a.border.width, b.border.width) &&
               a.border.color == b.border.color && same_bits(a.border.space, b.border.space);
    } else if constexpr (std::is_same_v<T, placed::Clip>) {
        return same_rect(a.rect, b.rect) && same_spin(a.spin, b.spin) && same_items(a.items, b.items);
    } else {
        // Stops the build when a new kind of item has no branch here, instead of comparing it by
        // the wrong members.
        static_assert(std::is_same_v<T, placed::Cell>, "every kind of item is compared");
        return same_rect(a.rect, b.rect) && a.table == b.table && a.row == b.row && a.cell == b.cell &&
               a.story == b.story && a.covered == b.covered && a.clip == b.clip;
    }
}

bool same_item(const Placed& a, const Placed& b) {
    // The kinds must match before the visit below, because `std::get` throws when the other item
    // holds a different one. Both having a stack, or neither, is what allows the dereferences in
    // the next line.
    if (a.v.index() != b.v.index() || a.stack().has_value() != b.stack().has_value()) return false;
    if (auto s = a.stack(); s && (s->height != b.stack()->height || s->behind != b.stack()->behind)) return false;
    return std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            return same_kind(x, std::get<T>(b.v));
        },
        a.v);
}

// Whether `held` is `recorded` as it stood: all but the items alike, the same header and footer lists.
bool same_page_but_items(const Page& held, const Page& recorded) {
    return held.header_items.same(recorded.header_items) && held.footer_items.same(recorded.footer_items) &&
           held.header == recorded.header && held.footer == recorded.footer &&
           held.header_variant == recorded.header_variant && held.section == recorded.section &&
           same_rect(held.body, recorded.body) && held.first_block == recorded.first_block &&
           same_bits(held.w, recorded.w) && same_bits(held.h, recorded.h) && held.number == recorded.number &&
           same_bits(held.markup_w, recorded.markup_w);
}

}  // namespace

// Without a copy, `pages` must be at least 1 and `recorded` must still hold the page that `settle`
// checked. With `open_at` 2 and `open_items` 5, the result is that page with only its items 2 to
// 6.
Page Checkpoint::open_page(const std::vector<Page>& recorded) const {
    if (open) return *open;
    Page p = recorded[pages - 1];
    const auto& items = p.items.get();
    p.items = std::vector<Placed>(items.begin() + open_at, items.begin() + open_at + open_items);
    return p;
}

void Checkpoint::settle(const std::vector<Page>& now, const std::vector<std::size_t>& appended) {
    // Each early return in this method leaves the copy in place, so `open_page` works whether or
    // not the page could be matched. A checkpoint already settled has no copy and returns here.
    if (!open || pages == 0 || pages > now.size() || pages > appended.size()) return;
    const Page& page = now[pages - 1];
    const std::size_t fronted = appended[pages - 1], had = open->items.size();
    if (fronted < front) return;
    // Items put in front since the checkpoint push the held ones back by that many: with `front`
    // at 1 and 3 by now, they begin at index 2.
    const std::size_t at = fronted - front;
    // The window must fit its 32-bit fields and lie inside the page. Testing the size against `at`
    // first keeps the subtraction after it from wrapping.
    if (at > 0xFFFFFFFFu || had > 0xFFFFFFFFu || page.items.size() < at || page.items.size() - at < had) return;
    const std::span<const Placed> items(page.items.get());
    if (!same_page_but_items(*open, page) || !same_items(open->items.get(), items.subspan(at, had))) return;
    // The copy goes only after the comparison has passed; `had` was read from it earlier because
    // its size is gone from here on.
    open.reset();
    open_at = std::uint32_t(at);
    open_items = std::uint32_t(had);
}

void FlowRecord::settle() {
    for (auto& c : checkpoints) c.settle(pages, appended);
}

namespace {

// Writes seven bits a byte, lowest first, with the high bit set on each byte but the last: 300
// becomes 0xAC, 0x02. `KeptKeys::read` undoes it, and zero still takes one byte.
void put_number(std::vector<std::uint8_t>& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(std::uint8_t(v | 0x80));
        v >>= 7;
    }
    out.push_back(std::uint8_t(v));
}

// Must agree with `put_number` on the length: 127 takes one byte, 128 takes two.
std::size_t number_bytes(std::uint64_t v) {
    std::size_t n = 1;
    for (; v >= 0x80; v >>= 7) ++n;
    return n;
}

// A stamp's difference from the one before, small either way.
std::uint64_t stamp_step(std::uint64_t from, std::uint64_t to) {
    const std::uint64_t d = to - from;
    // Folds the sign into the lowest bit so that small steps back stay short too: +1 becomes 2 and
    // -1 becomes 1. The unsigned difference may wrap, and `each` wraps back the same way when it
    // adds the step.
    return (d << 1) ^ (0 - (d >> 63));
}

}  // namespace

KeptKeys KeptKeys::of(const std::vector<KeyUse>& keys) {
    KeptKeys k;
    if (keys.empty()) return k;
    // A first walk finds the exact size, so the bytes are reserved once. A single key with stamp 5
    // takes 10 bytes: one for the count, one for the step 10, and eight for the hash.
    std::size_t size = number_bytes(keys.size()) + 8 * keys.size();
    std::uint64_t stamp = 0;
    for (const KeyUse& u : keys) {
        size += number_bytes(stamp_step(stamp, u.stamp));
        stamp = u.stamp;
    }
    auto& out = k.bytes_;
    out.reserve(size);
    put_number(out, keys.size());
    // The second walk has to start from 0 again, as `each` does when decoding, or the first stamp
    // would come out wrong.
    stamp = 0;
    for (const KeyUse& u : keys) {
        put_number(out, stamp_step(stamp, u.stamp));
        // The hash is written at full width, lowest byte first, which `each` relies on; its bits
        // are spread too evenly for the shorter form to gain anything.
        for (int b = 0; b < 8; ++b) out.push_back(std::uint8_t(u.hash >> (8 * b)));
        stamp = u.stamp;
    }
    return k;
}

std::vector<KeyUse> KeptKeys::get() const {
    std::vector<KeyUse> out;
    out.reserve(size());
    each([&](const KeyUse& u) { out.push_back(u); });
    return out;
}

std::size_t KeptKeys::size() const {
    // No keys means no bytes at all, not a stored zero, so there would be no count to read.
    // Otherwise the leading number answers without decoding the keys.
    if (bytes_.empty()) return 0;
    const std::uint8_t* at = bytes_.data();
    return std::size_t(read(at));
}

}  // namespace quirewell::layout
