#include "layout/table/memo.hpp"

#include <algorithm>
#include <bit>
#include <functional>

namespace quirewell::layout::table {
namespace {

// Environments kept for interning: a pass meets a few tables' at a time.
constexpr std::size_t kRecentEnvs = 8;
// The fewest unused rows a pass lets go of when the memo holds too many.
constexpr std::size_t kDroppedAPass = 512;

const doc::Block* row_first_block(const doc::table::Row& row) {
    if (row.cells.empty() || row.cells.front().blocks.empty()) return nullptr;
    return &*row.cells.front().blocks.front();
}

// Whether a kept row was made from this row with these flags: the same properties, the same
// cells' properties and flags, and the very same blocks.
bool same_row(const RowEntry& e, const doc::table::Row& row, const std::vector<std::uint32_t>& flags) {
    if (e.cells.size() != row.cells.size() || flags.size() != row.cells.size() || !e.props.has_value() ||
        !(*e.props == row.props))
        return false;
    std::size_t at = 0;
    for (std::size_t k = 0; k < row.cells.size(); ++k) {
        const KeptCell& kc = e.cells[k];
        const doc::table::Cell& cell = row.cells[k];
        if (kc.flags != flags[k] || kc.blocks != cell.blocks.size() || !(*kc.props == cell.props)) return false;
        if (cell.blocks.empty()) continue;
        if (!doc::SharedBlock::ptr_eq(kc.first, cell.blocks[0])) return false;
        for (std::size_t i = 1; i < cell.blocks.size(); ++i)
            if (!doc::SharedBlock::ptr_eq(e.blocks[at + i - 1], cell.blocks[i])) return false;
        at += cell.blocks.size() - 1;
    }
    return true;
}

// A key spreading the properties over the pool's buckets (equal properties have equal keys;
// the pool compares the properties themselves).
struct Mix {
    std::uint64_t h = 0x9e3779b97f4a7c15ull;
    void add(std::uint64_t v) { h = (h ^ v) * 0x100000001b3ull + (h >> 29); }
    void add(const std::optional<float>& v) { add(v ? std::uint64_t(std::bit_cast<std::uint32_t>(*v)) + 1 : 0); }
};

std::uint64_t props_key(const doc::props::RowProps& p) {
    Mix m;
    m.add(p.height);
    m.add(std::uint64_t(p.heightRule) | std::uint64_t(p.header) << 8 | std::uint64_t(p.cantSplit) << 9 |
          std::uint64_t(p.gridBefore) << 32);
    m.add(p.gridAfter);
    m.add(p.wBefore);
    m.add(p.wAfter);
    return m.h;
}

std::uint64_t props_key(const doc::props::CellProps& p) {
    Mix m;
    m.add(p.width);
    m.add(p.widthPct);
    m.add(std::uint64_t(p.span) | std::uint64_t(p.vmerge) << 32 | std::uint64_t(p.valign) << 40 |
          std::uint64_t(p.textDirection) << 48 | std::uint64_t(p.noWrap) << 56);
    m.add(p.shading ? (std::uint64_t(p.shading->r) << 16 | std::uint64_t(p.shading->g) << 8 | p.shading->b) + 1 : 0);
    m.add(reinterpret_cast<std::uintptr_t>(p.borders.get()));
    if (p.margins)
        for (float f : *p.margins) m.add(std::bit_cast<std::uint32_t>(f));
    return m.h;
}

// Equal properties looked for among at most this many of the same key before others are held.
constexpr std::size_t kPoolProbes = 8;

bool plain_blocks(const doc::Blocks& blocks) {
    return std::all_of(blocks.begin(), blocks.end(), [](const doc::SharedBlock& b) {
        if (const auto* p = b->para()) return p->objects.empty();
        const auto* t = b->table();
        return t && std::all_of(t->rows.begin(), t->rows.end(), [](const doc::table::Row& r) {
                   return std::all_of(r.cells.begin(), r.cells.end(),
                                      [](const doc::table::Cell& c) { return plain_blocks(c.blocks); });
               });
    });
}

template <class Env>
base::Shared<Env> intern_recent(std::vector<base::Shared<Env>>& recent, Env env) {
    for (std::size_t i = 0; i < recent.size(); ++i)
        if (*recent[i] == env) {
            std::rotate(recent.begin(), recent.begin() + std::ptrdiff_t(i), recent.begin() + std::ptrdiff_t(i) + 1);
            return recent.front();
        }
    recent.insert(recent.begin(), base::Shared<Env>(std::move(env)));
    if (recent.size() > kRecentEnvs) recent.pop_back();
    return recent.front();
}

// Replaces the table path and row number at the start of a path inside the row.
void move_row_path(std::vector<std::uint32_t>& p, const doc::Path& from, std::uint32_t from_row, const doc::Path& to,
                   std::uint32_t to_row) {
    const std::size_t n = from.ix.size();
    if (p.size() <= n || p[n] != from_row || !std::equal(from.ix.begin(), from.ix.end(), p.begin())) return;
    if (to.ix.size() == n) {
        std::copy(to.ix.begin(), to.ix.end(), p.begin());
        p[n] = to_row;
        return;
    }
    std::vector<std::uint32_t> q = to.ix;
    q.push_back(to_row);
    q.insert(q.end(), p.begin() + std::ptrdiff_t(n + 1), p.end());
    p = std::move(q);
}

void repath_item(Placed& item, const doc::Path& from, std::uint32_t from_row, const doc::Path& to,
                 std::uint32_t to_row) {
    item.visit_mut([&](auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, placed::Clip>) {
            for (auto& child : v.items) repath_item(child, from, from_row, to, to_row);
        } else if constexpr (std::is_same_v<T, placed::Cell>) {
            if (v.table == from && v.row == from_row) {
                v.table = to;
                v.row = to_row;
            } else {
                move_row_path(v.table.ix, from, from_row, to, to_row);
            }
        } else if constexpr (requires { v.path; }) {
            move_row_path(v.path.ix, from, from_row, to, to_row);
        }
    });
}

}  // namespace

bool keepable(const doc::table::Row& row) {
    if (!row_first_block(row)) return false;
    return std::all_of(row.cells.begin(), row.cells.end(), [](const doc::table::Cell& c) {
        return c.props->vmerge == doc::props::VMerge::none && c.props->textDirection == TextDirection::horizontal &&
               plain_blocks(c.blocks);
    });
}

void repath(RowLayout& row, const doc::Path& to, std::uint32_t to_row) {
    for (auto& it : row.items) repath_item(it, row.table, row.row, to, to_row);
    row.table = to;
    row.row = to_row;
}

template <class Props>
base::Shared<Props> PropsPool<Props>::get(const Props& p) {
    const std::uint64_t key = props_key(p);
    auto [it, end] = held_.equal_range(key);
    for (std::size_t probes = 0; it != end && probes < kPoolProbes; ++it, ++probes)
        if (*it->second == p) return it->second;
    return held_.emplace(key, base::Shared<Props>(p))->second;
}

template <class Props>
void PropsPool<Props>::prune() {
    std::erase_if(held_, [](const auto& kv) { return kv.second.unique(); });
}

template class PropsPool<doc::props::RowProps>;
template class PropsPool<doc::props::CellProps>;

RowEntry* RowMemo::find(const doc::table::Row& row, const std::vector<std::uint32_t>& flags) {
    const doc::Block* key = row_first_block(row);
    if (!key) return nullptr;
    auto it = rows_.find(key);
    if (it == rows_.end() || !same_row(it->second, row, flags)) return nullptr;
    return &it->second;
}

RowEntry& RowMemo::put(const doc::table::Row& row, const std::vector<std::uint32_t>& flags) {
    if (RowEntry* e = find(row, flags)) return *e;
    RowEntry& e = rows_[row_first_block(row)];
    if (e.pass == pass_) --used_;  // an entry of this pass made again
    e = RowEntry{};
    e.props = row_props_.get(row.props);
    e.cells.reserve(row.cells.size());
    std::size_t later = 0;  // blocks after their cells' first
    for (const auto& cell : row.cells) later += cell.blocks.empty() ? 0 : cell.blocks.size() - 1;
    e.blocks.reserve(later);
    for (std::size_t k = 0; k < row.cells.size(); ++k) {
        const auto& cell = row.cells[k];
        e.cells.push_back({cell_props_.get(cell.props),
                           cell.blocks.empty() ? doc::SharedBlock::none() : cell.blocks[0],
                           k < flags.size() ? flags[k] : 0,
                           std::uint32_t(cell.blocks.size()),
                           {}});
        if (!cell.blocks.empty()) e.blocks.insert(e.blocks.end(), cell.blocks.begin() + 1, cell.blocks.end());
    }
    touch(e);
    return e;
}

base::Shared<MeasureEnv> RowMemo::intern(MeasureEnv env) { return intern_recent(measure_envs_, std::move(env)); }

base::Shared<LayoutEnv> RowMemo::intern(LayoutEnv env) { return intern_recent(layout_envs_, std::move(env)); }

void RowMemo::end_pass() {
    const std::size_t used = used_;
    if (rows_.size() > 2 * used + 1024) {
        // A bounded number a pass: the first pass after one over the whole document (which the
        // window's layout behind it makes) uses a few rows of thousands, and letting go of all
        // the others at once would hold that frame for tens of milliseconds.
        std::size_t room = std::max(used, kDroppedAPass);
        for (auto it = rows_.begin(); it != rows_.end() && room > 0;) {
            if (it->second.pass == pass_) {
                ++it;
                continue;
            }
            it = rows_.erase(it);
            --room;
        }
    }
    row_props_.prune();
    cell_props_.prune();
}

std::size_t RowMemo::lookups() const {
    std::size_t n = 0;
    for (const auto& [block, e] : rows_) n += e.measure_lookups + e.lookups;
    return n;
}

void RowMemo::clear() {
    used_ = 0;
    rows_.clear();
    row_props_.clear();
    cell_props_.clear();
    measure_envs_.clear();
    layout_envs_.clear();
}

void RowMemo::add_stamps(std::vector<std::uint64_t>& stamps) const {
    std::function<void(const doc::Block&)> add = [&](const doc::Block& b) {
        if (const auto* p = b.para()) {
            stamps.push_back(p->rev);
        } else if (const auto* t = b.table()) {
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells)
                    for (const auto& inner : cell.blocks) add(*inner);
        }
    };
    for (const auto& [block, e] : rows_) {
        for (const auto& kc : e.cells)
            if (kc.first.has_value()) add(*kc.first);
        for (const auto& b : e.blocks) add(*b);
    }
}

}  // namespace quirewell::layout::table
