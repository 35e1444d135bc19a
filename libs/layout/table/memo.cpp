#include "layout/table/memo.hpp"

#include <algorithm>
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

bool same_row_cells(const doc::table::Row& a, const doc::table::Row& b) {
    if (!(a.props == b.props) || a.cells.size() != b.cells.size()) return false;
    for (std::size_t k = 0; k < a.cells.size(); ++k) {
        const auto &x = a.cells[k], &y = b.cells[k];
        if (x.blocks.size() != y.blocks.size() || !(x.props == y.props)) return false;
        for (std::size_t i = 0; i < x.blocks.size(); ++i)
            if (!doc::SharedBlock::ptr_eq(x.blocks[i], y.blocks[i])) return false;
    }
    return true;
}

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
std::shared_ptr<const Env> intern_recent(std::vector<std::shared_ptr<const Env>>& recent, Env env) {
    for (std::size_t i = 0; i < recent.size(); ++i)
        if (*recent[i] == env) {
            std::rotate(recent.begin(), recent.begin() + std::ptrdiff_t(i), recent.begin() + std::ptrdiff_t(i) + 1);
            return recent.front();
        }
    recent.insert(recent.begin(), std::make_shared<const Env>(std::move(env)));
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
        return c.props.vmerge == doc::props::VMerge::none && c.props.textDirection == TextDirection::horizontal &&
               plain_blocks(c.blocks);
    });
}

void repath(RowLayout& row, const doc::Path& from, std::uint32_t from_row, const doc::Path& to, std::uint32_t to_row) {
    for (auto& it : row.items) repath_item(it, from, from_row, to, to_row);
}

RowEntry* RowMemo::find(const doc::table::Row& row, const std::vector<std::uint32_t>& flags) {
    const doc::Block* key = row_first_block(row);
    if (!key) return nullptr;
    auto it = rows_.find(key);
    if (it == rows_.end() || it->second.flags != flags || !same_row_cells(it->second.row, row)) return nullptr;
    return &it->second;
}

RowEntry& RowMemo::put(const doc::table::Row& row, const std::vector<std::uint32_t>& flags) {
    if (RowEntry* e = find(row, flags)) return *e;
    RowEntry& e = rows_[row_first_block(row)];
    e = RowEntry{};
    e.row = row;
    e.flags = flags;
    e.pass = pass_;
    return e;
}

std::shared_ptr<const MeasureEnv> RowMemo::intern(MeasureEnv env) {
    return intern_recent(measure_envs_, std::move(env));
}

std::shared_ptr<const LayoutEnv> RowMemo::intern(LayoutEnv env) { return intern_recent(layout_envs_, std::move(env)); }

void RowMemo::end_pass() {
    std::size_t used = 0;
    for (const auto& [block, e] : rows_)
        if (e.pass == pass_) ++used;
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
    lookups_ = 0;
    for (const auto& [block, e] : rows_) lookups_ += e.measure_lookups + e.lookups;
}

void RowMemo::clear() {
    rows_.clear();
    measure_envs_.clear();
    layout_envs_.clear();
}

void RowMemo::add_stamps(std::vector<std::uint64_t>& stamps) const {
    std::function<void(const doc::Blocks&)> add = [&](const doc::Blocks& blocks) {
        for (const auto& b : blocks) {
            if (const auto* p = b->para()) {
                stamps.push_back(p->rev);
            } else if (const auto* t = b->table()) {
                for (const auto& row : t->rows)
                    for (const auto& cell : row.cells) add(cell.blocks);
            }
        }
    };
    for (const auto& [block, e] : rows_)
        for (const auto& cell : e.row.cells) add(cell.blocks);
}

}  // namespace quirewell::layout::table
