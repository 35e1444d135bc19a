// New tables and cells, and the editing of a table's grid: rows, columns, splits and merges.
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/numeric.hpp"

#include "doc/model/block.hpp"

namespace quirewell::doc::table {
namespace {

// Builds tables and edits their rows, columns and cells while keeping two descriptions of the
// layout in step: the column widths in the grid and the spans stored in the cells. Cells hold no
// column numbers, so positions are found by adding up spans from the left of a row. A merge to the
// right folds cells into one with a larger span, while a merge down keeps a cell in each row,
// marked restart or continue_, and gathers the content in the top one. Indexes out of range are
// clamped or ignored.
constexpr std::size_t kMaxRows = 32767;
constexpr std::size_t kMaxCols = 63;
constexpr float kMinColWidth = 6;
constexpr float kNewColWidth = 72;
constexpr double kSnap = 0.01;  // points

// The grid columns a stored span covers.
std::size_t eff(std::uint32_t span) { return span == 0 ? 1 : std::min<std::size_t>(span, kMaxCols); }

// Setting the width gives the cell a property record of its own, so code that makes many equal
// cells should build one and copy its props, as the table constructor does.
Cell empty_cell_of_width(std::optional<float> width) {
    Cell c = Cell::empty();
    c.props.mut().width = width;
    return c;
}

bool is_empty_para(const SharedBlock& b) {
    const auto* p = b->para();
    return p && p->text.empty();
}

// Appends the blocks other than empty paragraphs.
void append_content(Blocks& to, const Blocks& from) {
    for (const auto& b : from)
        if (!is_empty_para(b)) to.push_back(b);
}

}  // namespace

Cell Cell::empty() {
    // The properties of every new cell, one record shared by all (never freed, so that cells
    // alive at exit stay valid).
    static const auto* one = new Cow<props::CellProps>([] {
        props::CellProps p;
        p.span = 1;
        return p;
    }());
    Cell c;
    c.blocks.push_back(para_block(para::Paragraph()));
    c.props = *one;
    return c;
}

// Defined here, where block.hpp is included, because copying or destroying a table reaches the
// blocks in its cells.
Table::Table(const Table&) = default;
Table::Table(Table&&) noexcept = default;
Table& Table::operator=(const Table&) = default;
Table& Table::operator=(Table&&) noexcept = default;
Table::~Table() = default;

Table::Table(std::size_t nrows, std::size_t ncols, float width) {
    nrows = std::clamp<std::size_t>(nrows, 1, kMaxRows);
    ncols = std::clamp<std::size_t>(ncols, 1, kMaxCols);
    float w = width / static_cast<float>(ncols);
    // Written as a negated comparison so that a NaN width also ends up at the minimum. The table
    // may come out wider than asked: 20 points over 5 columns gives 4 each, raised to 6, so 30 in
    // total.
    if (!(w >= kMinColWidth)) w = kMinColWidth;
    grid.assign(ncols, w);
    props.mut().style = "TableGrid";
    rows.reserve(nrows);
    // Every cell shares the one record of their properties.
    const Cell like = empty_cell_of_width(w);
    for (std::size_t r = 0; r < nrows; ++r) {
        Row row;
        row.cells.reserve(ncols);
        for (std::size_t c = 0; c < ncols; ++c) {
            Cell& cell = row.cells.emplace_back();
            cell.props = like.props;
            cell.blocks.push_back(para_block(para::Paragraph()));
        }
        rows.push_back(std::move(row));
    }
}

// Finds the cell covering a grid column. With spans 2 and 1, columns 0 and 1 give cell 0, column 2
// gives cell 1, and column 3 gives nothing because the row ends before it.
std::optional<std::size_t> Table::cell_at_grid(std::size_t row, std::size_t col) const {
    if (row >= rows.size()) return std::nullopt;
    std::size_t start = 0;
    const auto& cells = rows[row].cells;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        start += eff(cells[i].props->span);
        if (start > col) return i;
    }
    return std::nullopt;
}

// The first grid column of a cell, the inverse of cell_at_grid. A cell index past the end gives
// the row's whole width in columns.
std::size_t Table::grid_col(std::size_t row, std::size_t cell) const {
    if (row >= rows.size()) return 0;
    const auto& cells = rows[row].cells;
    std::size_t col = 0;
    for (std::size_t i = 0; i < std::min(cell, cells.size()); ++i) col += eff(cells[i].props->span);
    return col;
}

// The new row takes its cell layout from the row at `like`, so a table without rows has nothing to
// copy and stays as it is. An `at` past the end appends.
void Table::insert_row(std::size_t at, std::size_t like) {
    const std::size_t n = rows.size();
    if (n == 0 || n >= kMaxRows) return;
    const std::size_t a = std::min(at, n);
    const Row& ref = rows[std::min(like, n - 1)];
    Row row;
    row.props = ref.props;
    // Tested first so that the record shared with the copied row is detached only when it has to
    // differ.
    if (row.props->header) row.props.mut().header = false;
    row.cells.reserve(ref.cells.size());
    // A cell that starts a merge down starts none in the new row; one merged into the cell above
    // stays so.
    for (const auto& c : ref.cells) {
        Cell cell = Cell::empty();
        cell.props = c.props;
        if (cell.props->vmerge == props::VMerge::restart) cell.props.mut().vmerge = props::VMerge::none;
        row.cells.push_back(std::move(cell));
    }
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(a), std::move(row));
}

// A cell that starts a merge down would take the merge's content with it, so the cell below
// inherits the content and becomes the new start.
void Table::delete_row(std::size_t row) {
    if (row >= rows.size()) return;
    if (row + 1 < rows.size()) {
        const auto& cells = rows[row].cells;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (cells[i].props->vmerge != props::VMerge::restart) continue;
            const std::size_t g = grid_col(row, i);
            const auto k = cell_at_grid(row + 1, g);
            // The cell below belongs to the same merge only if it begins at the same grid column;
            // one that merely reaches over that column from the left does not count.
            if (!k || grid_col(row + 1, *k) != g) continue;
            Cell& below = rows[row + 1].cells[*k];
            if (below.props->vmerge != props::VMerge::continue_) continue;
            Blocks moved = cells[i].blocks;
            append_content(moved, below.blocks);
            // A leading empty paragraph goes only when something follows it, so the list is not
            // emptied.
            if (moved.size() >= 2 && is_empty_para(moved.front())) moved.erase(moved.begin());
            below.blocks = std::move(moved);
            below.props.mut().vmerge = props::VMerge::restart;
        }
    }
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(row));
}

// Each row either widens the cell lying across the new boundary or gets a new empty cell there.
// With spans 2 and 1, inserting at column 1 makes the first span 3, while inserting at column 2
// puts a cell between the two. A row that ends before the boundary gets its cell at the end.
void Table::insert_col(std::size_t col) {
    const std::size_t n = grid.size();
    if (n >= kMaxCols) return;
    const std::size_t c = std::min(col, n);
    const float width = n == 0 ? kNewColWidth : grid[std::min(c, n - 1)];
    grid.insert(grid.begin() + static_cast<std::ptrdiff_t>(c), width);
    for (auto& row : rows) {
        auto& cells = row.cells;
        std::size_t start = 0, i = 0;
        bool placed = false;
        for (; i < cells.size(); ++i) {
            const std::size_t end = start + eff(cells[i].props->span);
            if (start >= c) break;
            if (end > c) {
                cells[i].props.mut().span = base::sat_add(cells[i].props->span, 1);
                placed = true;
                break;
            }
            start = end;
        }
        if (!placed) cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(i), empty_cell_of_width(width));
    }
}

// The last remaining column cannot be deleted. A cell spanning several columns shrinks by one and
// keeps its content; a cell covering just this column goes, content included.
void Table::delete_col(std::size_t col) {
    if (col >= grid.size() || grid.size() < 2) return;
    grid.erase(grid.begin() + static_cast<std::ptrdiff_t>(col));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        auto i = cell_at_grid(r, col);
        if (!i) continue;
        auto& cells = rows[r].cells;
        if (eff(cells[*i].props->span) > 1)
            --cells[*i].props.mut().span;
        else
            cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(*i));
    }
    // A row whose only cell was in the deleted column has no cells left and is dropped.
    std::erase_if(rows, [](const Row& row) { return row.cells.empty(); });
}

// The content stays in the first piece and the others start empty. If the cell spans at least
// `count` columns, these are shared out; otherwise grid columns are divided, which widens the
// cells of other rows over them.
void Table::split_cell(std::size_t row, std::size_t cell, std::size_t count) {
    const std::size_t k = std::clamp<std::size_t>(count, 1, kMaxCols);
    if (row >= rows.size() || cell >= rows[row].cells.size() || k < 2) return;
    const std::size_t s = eff(rows[row].cells[cell].props->span);

    // Within the cell's own columns.
    if (s >= k) {
        auto& c = rows[row].cells[cell];
        if (c.props->width) *c.props.mut().width /= static_cast<float>(k);
        // The first piece keeps the surplus columns: a span of 5 split in 3 gives 3, 1 and 1, so
        // the row's width in columns is unchanged.
        c.props.mut().span = static_cast<std::uint32_t>(s - k + 1);
        // Copied out by value, since the inserts below can move the cells and leave `c` dangling.
        const std::optional<float> w = c.props->width;
        auto& cells = rows[row].cells;
        for (std::size_t j = 1; j < k; ++j)
            cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(cell + j), empty_cell_of_width(w));
        return;
    }

    // New grid columns are needed.
    const std::size_t start = grid_col(row, cell);
    std::size_t end = start + s;
    while (grid.size() < end && grid.size() < kMaxCols) grid.push_back(kNewColWidth);
    if (grid.size() < end) return;
    // Unusable widths are replaced before summing, as a NaN or infinite one would spoil the total
    // and the cut positions derived from it.
    for (std::size_t j = start; j < end; ++j)
        if (!(std::isfinite(grid[j]) && grid[j] > 0)) grid[j] = kNewColWidth;
    double total = 0;
    for (std::size_t j = start; j < end; ++j) total += grid[j];

    std::vector<std::size_t> cuts;
    // Finds the edge for each cut from left to right. A 90-point column split in 3 has targets 30
    // and 60: the first divides it into 30 and 60, the second divides that 60 into 30 and 30.
    // Rising targets put new columns to the right of earlier cuts, whose column numbers therefore
    // stay valid.
    for (std::size_t p = 1; p < k; ++p) {
        const double target = static_cast<double>(p) * total / static_cast<double>(k);
        double acc = 0;
        for (std::size_t j = start; j < end; ++j) {
            // An existing edge close enough to the target is reused, which avoids sliver columns
            // from rounding.
            if (j > start && std::abs(target - acc) <= kSnap) {
                cuts.push_back(j);
                break;
            }
            if (acc + grid[j] - kSnap <= target) {
                acc += grid[j];
                continue;
            }
            // The boundary falls inside column j: divide it, widening the cells over it.
            if (target > acc + kSnap && grid.size() < kMaxCols) {
                const float head = static_cast<float>(target - acc);
                const float rest = grid[j] - head;
                grid[j] = head;
                grid.insert(grid.begin() + static_cast<std::ptrdiff_t>(j + 1), rest);
                for (std::size_t r = 0; r < rows.size(); ++r) {
                    if (auto i = cell_at_grid(r, j)) {
                        auto& span = rows[r].cells[*i].props.mut().span;
                        // A stored 0 already covers one column, so adding 1 would not widen it; it
                        // has to become 2.
                        span = span == 0 ? 2 : base::sat_add(span, 1);
                    }
                }
                ++end;
                cuts.push_back(j + 1);
            }
            break;
        }
    }
    // Two targets can snap to the same edge, and with the grid at its column limit a cut may be
    // left out, so fewer pieces than asked can result.
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    cuts.push_back(end);

    auto& cells = rows[row].cells;
    std::size_t prev = start, at = cell;
    bool first = true;
    for (std::size_t v : cuts) {
        if (v <= prev) continue;
        float width = 0;
        for (std::size_t j = prev; j < v; ++j) width += grid[j];
        if (first) {
            cells[at].props.mut().span = static_cast<std::uint32_t>(v - prev);
            cells[at].props.mut().width = width;
            first = false;
        } else {
            Cell c = empty_cell_of_width(width);
            c.props.mut().span = static_cast<std::uint32_t>(v - prev);
            cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(++at), std::move(c));
        }
        prev = v;
    }
}

// Folds cells `first` to `last`, both included, into the first, keeping their content in order
// without the empty paragraphs.
void Table::merge_right(std::size_t row, std::size_t first, std::size_t last) {
    if (row >= rows.size() || first >= last || last >= rows[row].cells.size()) return;
    auto& cells = rows[row].cells;
    Cell& keep = cells[first];
    // A stored 0 counts as one column here too, so the row keeps its width.
    std::uint32_t span = keep.props->span == 0 ? 1 : keep.props->span;
    for (std::size_t i = first + 1; i <= last; ++i) {
        span = base::sat_add(span, cells[i].props->span == 0 ? 1 : cells[i].props->span);
        append_content(keep.blocks, cells[i].blocks);
    }
    keep.props.mut().span = span;
    if (keep.blocks.size() >= 2 && is_empty_para(keep.blocks.front())) keep.blocks.erase(keep.blocks.begin());
    cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(first + 1),
                cells.begin() + static_cast<std::ptrdiff_t>(last + 1));
}

// Takes grid columns, not cell indexes, so cells reaching over the edge of the range are merged
// whole. Rows are merged across first, so that the downward pass finds a row's content in one
// cell.
void Table::merge(std::size_t r0, std::size_t r1, std::size_t c0, std::size_t c1) {
    for (std::size_t r = r0; r <= r1 && r < rows.size(); ++r) {
        const auto a = cell_at_grid(r, c0), b = cell_at_grid(r, c1);
        if (!a || !b) continue;
        merge_right(r, *a, *b);
        auto& vm = rows[r].cells[*a].props.mut().vmerge;
        // For rows 2 to 4, row 2 gets restart and rows 3 and 4 get continue_; a single row gets
        // none, which clears an earlier mark.
        vm = r1 == r0 ? props::VMerge::none : r == r0 ? props::VMerge::restart : props::VMerge::continue_;
    }
    if (r1 <= r0 || r0 >= rows.size()) return;
    const auto top = cell_at_grid(r0, c0);
    if (!top) return;
    for (std::size_t r = r0 + 1; r <= r1 && r < rows.size(); ++r) {
        const auto i = cell_at_grid(r, c0);
        if (!i) continue;
        Cell& below = rows[r].cells[*i];
        append_content(rows[r0].cells[*top].blocks, below.blocks);
        // The covered cell stays in its row to hold the grid position, with one empty paragraph so
        // that its block list is not empty.
        below.blocks.assign(1, para_block(para::Paragraph()));
    }
}

}  // namespace quirewell::doc::table
