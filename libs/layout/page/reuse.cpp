#include "layout/page/reuse.hpp"

#include <algorithm>

#include "layout/limits.hpp"

namespace quirewell::layout {

DocBasis DocBasis::of(const doc::Document& d) {
    return DocBasis{d.lastSection, d.parts,       d.comments,           d.revisions,         d.settings, d.core,
                    d.sources,     d.customProps, d.footnoteSeparators, d.endnoteSeparators, d.media};
}

bool DocBasis::matches(const doc::Document& d) const {
    return parts == d.parts && settings == d.settings && lastSection == d.lastSection && core == d.core &&
           footnoteSeparators == d.footnoteSeparators && endnoteSeparators == d.endnoteSeparators && media == d.media &&
           comments == d.comments && revisions == d.revisions && sources == d.sources && customProps == d.customProps;
}

BodyDiff diff_body(const doc::Blocks& before, const doc::Blocks& now) {
    // Shared chunks are skipped whole: an edit costs the chunks it changed, not the body's length.
    const auto [first, tail] = doc::Blocks::changed(now, before);
    return BodyDiff{first, tail, std::ptrdiff_t(now.size()) - std::ptrdiff_t(before.size())};
}

void shift_placed(std::vector<PlacedPara>& placed, const BodyDiff& diff, std::size_t blocks) {
    // Old blocks first..tail - delta became new blocks first..tail.
    const std::size_t first = std::min(diff.first, placed.size());
    const std::ptrdiff_t old_tail = std::ptrdiff_t(diff.tail) - diff.delta;
    const std::size_t gone_end =
        std::clamp<std::ptrdiff_t>(old_tail, std::ptrdiff_t(first), std::ptrdiff_t(placed.size()));
    const std::size_t made = diff.tail > first ? diff.tail - first : 0;
    const std::size_t gone = gone_end - first;
    for (std::size_t i = first; i < first + std::min(gone, made); ++i) placed[i] = PlacedPara{};
    if (gone > made)
        placed.erase(placed.begin() + std::ptrdiff_t(first + made), placed.begin() + std::ptrdiff_t(gone_end));
    else if (made > gone)
        placed.insert(placed.begin() + std::ptrdiff_t(first + gone), made - gone, PlacedPara{});
    placed.resize(blocks);
    const std::size_t reach = std::size_t(limits::kKeepChain) + 1;
    for (std::size_t i = first > reach ? first - reach : 0; i < first && i < placed.size(); ++i)
        placed[i] = PlacedPara{};
}

namespace {

void shift_path(doc::Path& p, std::ptrdiff_t delta) {
    if (!p.ix.empty()) p.ix[0] = std::uint32_t(std::ptrdiff_t(p.ix[0]) + delta);
}

}  // namespace

void shift_body(Placed& item, std::ptrdiff_t delta) {
    item.visit_mut([&](auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, placed::Clip>) {
            for (auto& child : v.items) shift_body(child, delta);
        } else if constexpr (std::is_same_v<T, placed::Cell>) {
            if (v.story.body) shift_path(v.table, delta);
        } else if constexpr (requires { v.path; }) {
            if (v.story.body) shift_path(v.path, delta);
        }
    });
}

void shift_body(Page& page, std::ptrdiff_t delta) {
    if (delta == 0) return;
    page.first_block = std::size_t(std::ptrdiff_t(page.first_block) + delta);
    for (auto& it : page.items) shift_body(it, delta);
}

namespace {

bool same_notes(const std::vector<NoteBox>& a, const std::vector<NoteBox>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const NoteBox& x, const NoteBox& y) {
        return x.id == y.id && x.height == y.height && x.cont == y.cont && x.items.size() == y.items.size();
    });
}

bool same_wraps(const std::vector<WrapArea>& a, const std::vector<WrapArea>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const WrapArea& x, const WrapArea& y) {
        return x.rect == y.rect && x.contour == y.contour && x.top_bottom == y.top_bottom && x.side == y.side;
    });
}

}  // namespace

bool same_flow_state(const PageBuilder& a, const PageBuilder& b) {
    return a.cap == b.cap && a.columns == b.columns && same_notes(a.page_notes, b.page_notes) &&
           same_notes(a.carried, b.carried) && same_wraps(a.wraps, b.wraps) && a.float_tables == b.float_tables &&
           a.restart == b.restart && a.section == b.section && a.column == b.column && a.first_item == b.first_item &&
           a.y == b.y && a.col_top == b.col_top && a.content_limit == b.content_limit && a.number == b.number &&
           a.body_bottom == b.body_bottom && a.line_no == b.line_no && a.lowest_col == b.lowest_col &&
           a.lowest == b.lowest && a.foot_top == b.foot_top && a.continuous == b.continuous &&
           a.next_beneath == b.next_beneath && a.beneath == b.beneath && a.prev == b.prev &&
           a.page_break_flag == b.page_break_flag && a.next_starts_page == b.next_starts_page &&
           a.forced_column_page == b.forced_column_page && a.frame_run == b.frame_run;
}

namespace {

using Levels = std::array<std::optional<std::uint32_t>, 9>;

KeptCounters::List kept_list(std::uint32_t list, const Levels& levels) {
    KeptCounters::List k;
    k.list = list;
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (levels[i]) {
            k.counted = std::uint16_t(k.counted | (1u << i));
            k.values[i] = *levels[i];
        }
    return k;
}

}  // namespace

KeptCounters KeptCounters::of(const doc::numbering::Counters& c) {
    KeptCounters k;
    k.counts.reserve(c.counts.size());
    for (const auto& [list, levels] : c.counts) k.counts.push_back(kept_list(list, levels));
    std::sort(k.counts.begin(), k.counts.end(), [](const List& a, const List& b) { return a.list < b.list; });
    k.started.assign(c.started.begin(), c.started.end());
    std::sort(k.started.begin(), k.started.end());
    return k;
}

doc::numbering::Counters KeptCounters::get() const {
    doc::numbering::Counters c;
    for (const List& l : counts) {
        Levels& levels = c.counts[l.list];
        for (std::size_t i = 0; i < levels.size(); ++i)
            if (l.counted & (1u << i)) levels[i] = l.values[i];
    }
    c.started.insert(started.begin(), started.end());
    return c;
}

bool KeptCounters::same(const doc::numbering::Counters& c) const {
    if (c.counts.size() != counts.size() || c.started.size() != started.size()) return false;
    for (const List& l : counts) {
        auto it = c.counts.find(l.list);
        if (it == c.counts.end() || kept_list(l.list, it->second) != l) return false;
    }
    return std::all_of(started.begin(), started.end(), [&](std::uint32_t n) { return c.started.contains(n); });
}

}  // namespace quirewell::layout
