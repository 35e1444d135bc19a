/*
 * Flattens a block list into boundary events, matches them with a stack, and reports matched
 * inline markers as ranges and whatever is left over as orphans. The top-level list and the list
 * of each table cell are matched separately, so a control opened in one cell is not closed in
 * another; the recursion into cells carries the path prefix and the depth along. Events point at
 * control records inside the blocks, so the blocks must stay in place and unchanged while events
 * are in use.
 */
#include <algorithm>
#include <limits>

#include "doc/control/ranges.hpp"
#include "doc/control/ranges_internal.hpp"
#include "doc/limits.hpp"
#include "doc/model/document.hpp"
#include "doc/text/chars.hpp"

namespace quirewell::doc::control {
namespace {

// A list at exactly this depth is still read; the recursion stops one level below it.
constexpr std::size_t kMaxDepth = limits::kTableDepth;
constexpr std::uint32_t kMaxCloses = 10000;

// Clamps instead of wrapping: with a 64-bit size, index 4294967296 becomes 4294967295, where a
// plain cast would give 0 and point at the first entry.
std::uint32_t index32(std::size_t i) {
    return i > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                         : static_cast<std::uint32_t>(i);
}

Path extend(const Path& prefix, std::initializer_list<std::size_t> more) {
    Path p = prefix;
    for (auto i : more) p.ix.push_back(index32(i));
    return p;
}

// Block lists come shared (stories, cells) or by value (fragments).
const Block& block_at(const Blocks& list, std::size_t i) { return *list[i]; }
const Block& block_at(const std::vector<Block>& list, std::size_t i) { return list[i]; }

// Row and cell wrappers give no events here, so pairing and orphan removal cover only a table's
// own wrapper and paragraph markers.
template <class List>
std::vector<ControlEvent> events_of(const List& blocks) {
    std::vector<ControlEvent> ev;
    for (std::size_t bi = 0; bi < blocks.size(); ++bi) {
        const Block& b = block_at(blocks, bi);
        if (const auto* t = b.table()) {
            for (const auto& c : t->controls.open) ev.push_back({true, true, 0, &c, bi});
            const std::uint32_t closes = std::min(t->controls.close, kMaxCloses);
            for (std::uint32_t i = 0; i < closes; ++i) ev.push_back({false, true, 0, nullptr, bi});
            continue;
        }
        const auto& p = *b.para();
        if (!has_markers(p)) continue;
        std::size_t k = 0;
        // The k-th object character in the text stands for `objects[k]`, so `k` advances past
        // every object, control or not, to keep the two in step. The walk ends when either side
        // runs out.
        for (std::size_t off = p.text.find(chars::kObject); off != std::string::npos && k < p.objects.size();
             off = p.text.find(chars::kObject, off + chars::kObjectLen), ++k) {
            const auto& o = p.objects[k];
            if (const auto* cs = o.as<para::obj::ControlStart>()) {
                // Static, so that the pointer in the event outlives this call. A start marker
                // without a record still gets a non-null control, which `scan` dereferences.
                static const ContentControl kNone;
                ev.push_back({true, false, off, cs->control ? cs->control.get() : &kNone, bi});
            } else if (o.is<para::obj::ControlEnd>()) {
                ev.push_back({false, false, off, nullptr, bi});
            }
        }
    }
    return ev;
}

template <class List, class F>
void each_cell(const List& blocks, F&& f) {
    for (std::size_t bi = 0; bi < blocks.size(); ++bi) {
        const auto* t = block_at(blocks, bi).table();
        if (!t) continue;
        for (std::size_t r = 0; r < t->rows.size(); ++r)
            for (std::size_t c = 0; c < t->rows[r].cells.size(); ++c) f(bi, r, c, t->rows[r].cells[c]);
    }
}

template <class List>
void orphans_of(const List& blocks, const Path& prefix, std::size_t depth, MarkOrphans& marks, WrapOrphans& wraps) {
    if (depth > kMaxDepth) return;
    auto ev = events_of(blocks);
    auto pr = pair_events(ev);
    for (std::size_t i : pr.unpaired) {
        const auto& e = ev[i];
        Path path = extend(prefix, {e.block});
        if (!e.wrapper) {
            marks.emplace_back(std::move(path), e.offset);
        } else if (!e.start) {
            // A table keeps its closings as a mere count, so an unmatched one has no place of its
            // own and carries 0; three of them give three equal entries.
            wraps.emplace_back(std::move(path), 0, false);
        } else {
            // Its place in the table's `open` list.
            std::size_t n = 0;
            // Openings were emitted in list order, so the earlier ones of the same table give the
            // index: an unmatched third opening gets 2.
            for (std::size_t j = 0; j < i; ++j)
                if (ev[j].block == e.block && ev[j].wrapper && ev[j].start) ++n;
            wraps.emplace_back(std::move(path), n, true);
        }
    }
    each_cell(blocks, [&](std::size_t bi, std::size_t r, std::size_t c, const table::Cell& cell) {
        orphans_of(cell.blocks, extend(prefix, {bi, r, c}), depth + 1, marks, wraps);
    });
}

}  // namespace

bool has_markers(const para::Paragraph& p) {
    return std::any_of(p.objects.begin(), p.objects.end(), [](const para::InlineObject& o) {
        return o.is<para::obj::ControlStart>() || o.is<para::obj::ControlEnd>();
    });
}

std::vector<ControlEvent> control_events(const Blocks& blocks) { return events_of(blocks); }

// The depth of a pair is the number of starts still open around it, including those that never
// find an end. Start, start, end gives the pair (1, 2, 1) and leaves 0 unpaired; two more ends
// would add (0, 3, 0) and leave 4 unpaired instead. Pairs come in the order of their ends, inner
// before outer.
Pairing pair_events(const std::vector<ControlEvent>& events) {
    Pairing r;
    std::vector<std::size_t> stack;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].start) {
            stack.push_back(i);
        } else if (stack.empty()) {
            r.unpaired.push_back(i);
        } else {
            const std::size_t open = stack.back();
            stack.pop_back();
            r.pairs.emplace_back(open, i, stack.size());
        }
    }
    r.unpaired.insert(r.unpaired.end(), stack.begin(), stack.end());
    std::sort(r.unpaired.begin(), r.unpaired.end());
    return r;
}

// Ranges of this list come first, then those of its cells, so `out` is not in document order. The
// depth in a range starts again at 0 in each cell.
void scan(StoryRef story, const Blocks& blocks, const Path& prefix, std::size_t depth, std::vector<ControlRange>& out) {
    if (depth > kMaxDepth) return;
    auto ev = control_events(blocks);
    auto pr = pair_events(ev);
    for (const auto& [o, c, d] : pr.pairs) {
        const auto& a = ev[o];
        const auto& b = ev[c];
        // A wrapper matched with an inline marker gives no range, yet both count as paired and so
        // are not orphans either.
        if (a.wrapper || b.wrapper) continue;
        out.push_back({*a.control, Pos{story, extend(prefix, {a.block}), a.offset},
                       Pos{story, extend(prefix, {b.block}), b.offset}, d});
    }
    each_cell(blocks, [&](std::size_t bi, std::size_t r, std::size_t c, const table::Cell& cell) {
        scan(story, cell.blocks, extend(prefix, {bi, r, c}), depth + 1, out);
    });
}

void orphans(const Blocks& blocks, const Path& prefix, std::size_t depth, MarkOrphans& marks, WrapOrphans& wraps) {
    orphans_of(blocks, prefix, depth, marks, wraps);
}

void balance_blocks(std::vector<Block>& blocks) {
    MarkOrphans marks;
    WrapOrphans wraps;
    orphans_of(blocks, Path{}, 0, marks, wraps);
    if (marks.empty() && wraps.empty()) return;
    // The blocks move into a scratch body and back; the list keeps its length and order.
    Document scratch;
    // Emptied first so that index i of the scratch body is index i of `blocks`, which the orphan
    // paths found above refer to.
    scratch.body.clear();
    scratch.body.reserve(blocks.size());
    for (auto& b : blocks) scratch.body.push_back(SharedBlock(std::move(b)));
    scratch.remove_orphans(StoryRef::Body(), std::move(marks), std::move(wraps));
    for (std::size_t i = 0; i < blocks.size(); ++i) blocks[i] = std::move(unshare(scratch.body[i]));
}

// Works without pairing, so unmatched openings are reported too, and unlike the events it includes
// row and cell wrappers. A table's own openings come before those of its rows, and a cell's before
// the blocks inside it.
void walk_controls(const Blocks& blocks, FunctionRef<void(const ContentControl&)> fn, std::size_t depth) {
    if (depth > kMaxDepth) return;
    for (const auto& b : blocks) {
        if (const auto* t = b->table()) {
            for (const auto& c : t->controls.open) fn(c);
            for (const auto& row : t->rows) {
                for (const auto& c : row.controls.open) fn(c);
                for (const auto& cell : row.cells) {
                    for (const auto& c : cell.controls.open) fn(c);
                    walk_controls(cell.blocks, fn, depth + 1);
                }
            }
            continue;
        }
        static const ContentControl kNone;
        for (const auto& o : b->para()->objects)
            if (const auto* cs = o.as<para::obj::ControlStart>()) fn(cs->control ? *cs->control : kNone);
    }
}

}  // namespace quirewell::doc::control
