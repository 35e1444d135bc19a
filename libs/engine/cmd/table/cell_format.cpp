// Alignment, text direction and sizes of the cells, rows and columns of a table.
#include "engine/cmd/table/cell_format.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "engine/cmd/table/cells.hpp"
#include "engine/cmd/table/shared.hpp"
#include "engine/cmd/table/shared_internal.hpp"
#include "engine/cmd/target.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::table {
namespace {

using doc::props::Align;
using doc::props::TextDirection;
using doc::props::VAlign;

// Distributed rows are at least this high, pt.
constexpr float kDistributedRowHeight = 18.0f;

struct AlignKeyword {
    std::string_view name;
    Align align;
    VAlign valign;
};
// One keyword sets two separate things: `align` goes to the paragraphs in a cell, `valign` to the
// cell itself. The first entry doubles as the default of `cell_align`, so the order matters.
constexpr std::array<AlignKeyword, 9> kCellAligns{{
    {"topLeft", Align::left, VAlign::top},
    {"topCenter", Align::center, VAlign::top},
    {"topRight", Align::right, VAlign::top},
    {"centerLeft", Align::left, VAlign::center},
    {"center", Align::center, VAlign::center},
    {"centerRight", Align::right, VAlign::center},
    {"bottomLeft", Align::left, VAlign::bottom},
    {"bottomCenter", Align::center, VAlign::bottom},
    {"bottomRight", Align::right, VAlign::bottom},
}};

// Names are matched exactly, case included; each direction has a plain name and a second spelling.
std::optional<TextDirection> direction_named(std::string_view name) {
    if (name == "horizontal" || name == "lrTb") return TextDirection::horizontal;
    if (name == "down" || name == "tbRl") return TextDirection::down;
    if (name == "up" || name == "btLr") return TextDirection::up;
    return std::nullopt;
}

// Runs in a ring: horizontal, down, up, horizontal. The return after the switch covers a value
// outside the enumerators.
TextDirection next_direction(TextDirection d) {
    switch (d) {
    case TextDirection::horizontal:
        return TextDirection::down;
    case TextDirection::down:
        return TextDirection::up;
    case TextDirection::up:
        return TextDirection::horizontal;
    }
    return TextDirection::down;
}

// Null for a pair that a short row lacks, which `selected_cells` may well deliver; callers skip
// it.
doc::table::Cell* cell_of(doc::table::Table& t, std::size_t row, std::size_t cell) {
    if (row >= t.rows.size() || cell >= t.rows[row].cells.size()) return nullptr;
    return &t.rows[row].cells[cell];
}

// The working table for a change: the caret's table path and the table opened for writing.
struct Working {
    doc::PathCell at;
    doc::table::Table* table;
};
// Opens the table for writing, so the handlers that take arguments check them first: a bad
// parameter then fails before the document is touched.
std::expected<Working, CmdError> working_table(Session& s) {
    auto c = s.selection.focus.path.cell();
    if (!c) return std::unexpected(not_in_table_error());
    auto t = s.doc.table_mut(s.selection.focus.story, c->table);
    if (!t) return std::unexpected(CmdError::from(t.error()));
    return Working{*c, *t};
}

// The common ending of the handlers here: it marks the cells as changed, passing on a failure, and
// answers with the selection.
CmdResult touched(Session& s, const doc::Path& table) {
    QW_TRY(touch_cells(s, table));
    return sel_result(s);
}

}  // namespace

CmdResult cell_align(Session& s, const Json& args) {
    const AlignKeyword* chosen = &kCellAligns[0];
    if (const auto value = p::str(args, "value")) {
        const auto it = std::find_if(kCellAligns.begin(), kCellAligns.end(),
                                     [&](const AlignKeyword& k) { return k.name == *value; });
        if (it == kCellAligns.end())
            return std::unexpected(CmdError::bad_params("unknown alignment `" + std::string(*value) + "`"));
        chosen = &*it;
    }
    if (!s.selection.focus.path.cell()) return std::unexpected(not_in_table_error());
    // The pairs are indices, not pointers, so they stay usable after the table is opened for
    // writing on the next line.
    const auto pairs = selected_cells(s);
    const Working w = QW_TRY(working_table(s));
    for (const auto& [r, c] : pairs) {
        doc::table::Cell* cell = cell_of(*w.table, r, c);
        if (!cell) continue;
        cell->props.mut().valign = chosen->valign;
        for (auto& block : cell->blocks) {
            // Blocks that aren't paragraphs, such as nested tables, are passed over before
            // `unshare`, so they're neither detached nor realigned. The pointer to write through
            // has to come from the unshared block.
            if (!block->para()) continue;
            doc::para::Paragraph* para = doc::unshare(block).para();
            para->props.mut().align = chosen->align;
            para->touch();
        }
    }
    return touched(s, w.at.table);
}

CmdResult text_direction(Session& s, const Json& args) {
    const auto at = s.selection.focus.path.cell();
    if (!at) return std::unexpected(not_in_table_error());
    // This value stands when no direction is named and the caret's indices lie outside the table.
    TextDirection direction = TextDirection::down;
    if (const auto value = p::str(args, "value")) {
        const auto named = direction_named(*value);
        if (!named)
            return std::unexpected(CmdError::bad_params("unknown text direction `" + std::string(*value) + "`"));
        direction = *named;
    } else {
        // The next direction is worked out once, from the caret's cell, and given to all selected
        // cells. With the caret in a `down` cell and the others horizontal, they all become `up`,
        // so a mixed selection ends up uniform.
        const doc::table::Table* t = s.doc.table(s.selection.focus.story, at->table);
        if (!t) return std::unexpected(not_in_table_error());
        if (at->row < t->rows.size() && at->cell < t->rows[at->row].cells.size())
            direction = next_direction(t->rows[at->row].cells[at->cell].props->textDirection);
    }
    const auto pairs = selected_cells(s);
    const Working w = QW_TRY(working_table(s));
    for (const auto& [r, c] : pairs)
        if (doc::table::Cell* cell = cell_of(*w.table, r, c)) cell->props.mut().textDirection = direction;
    return touched(s, w.at.table);
}

CmdResult distribute_columns(Session& s, const Json&) {
    const Working w = QW_TRY(working_table(s));
    auto& grid = w.table->grid;
    if (!grid.empty()) {
        // The total width is kept: columns of 100, 200 and 60 become 120 each. An empty grid is
        // left alone, which also avoids dividing by zero.
        double total = 0;
        for (float width : grid) total += width;
        std::fill(grid.begin(), grid.end(), static_cast<float>(total / static_cast<double>(grid.size())));
    }
    sync_cell_widths(*w.table);
    return touched(s, w.at.table);
}

CmdResult distribute_rows(Session& s, const Json&) {
    const Working w = QW_TRY(working_table(s));
    float height = 0;
    // The tallest stated height wins; rows with no height or NaN don't count. Heights of 12, 30
    // and none give 30 for every row, while 12 and none give the minimum of 18. The height rule of
    // each row stays as it was.
    for (const auto& row : w.table->rows)
        if (row.props->height && !std::isnan(*row.props->height)) height = std::max(height, *row.props->height);
    height = std::max(height, kDistributedRowHeight);
    for (auto& row : w.table->rows) row.props.mut().height = height;
    return touched(s, w.at.table);
}

CmdResult set_column_widths(Session& s, const Json& args) {
    // An out-of-range width is pulled to the nearest limit rather than refused.
    const float width = std::clamp(QW_TRY(p::req_f32(args, "width")), kMinColumnWidth, kMaxCellSize);
    const auto pairs = selected_cells(s);
    const Working w = QW_TRY(working_table(s));
    std::set<std::size_t> columns;
    // A cell's index differs from its grid column once an earlier cell in the row spans several:
    // after a first cell two columns wide, cell 1 starts at grid column 2. The set makes a column
    // picked in several rows count once.
    for (const auto& [r, c] : pairs) columns.insert(cell_columns(*w.table, r, c).first);
    bool set = false;
    for (std::size_t g : columns)
        if (g < w.table->grid.size()) {
            w.table->grid[g] = width;
            set = true;
        }
    if (set) {
        // The table's own width, absolute or in percent, described the old columns and would now
        // disagree with the grid. It's dropped only if a column really changed.
        w.table->props.mut().width.reset();
        w.table->props.mut().widthPct.reset();
        sync_cell_widths(*w.table);
    }
    return touched(s, w.at.table);
}

CmdResult row_height(Session& s, const Json& args) {
    using doc::props::HeightRule;
    const float height = std::clamp(QW_TRY(p::req_f32(args, "height")), kMinRowHeight, kMaxCellSize);
    // Leaving out `rule` isn't neutral: rows that were `exact` go back to `atLeast`.
    HeightRule rule = HeightRule::atLeast;
    if (const auto name = p::str(args, "rule")) {
        if (*name == "exact")
            rule = HeightRule::exact;
        else if (*name != "atLeast")
            return std::unexpected(CmdError::bad_params("unknown height rule `" + std::string(*name) + "`"));
    }
    // Several selected cells of one row give that row once.
    std::set<std::size_t> rows;
    for (const auto& pair : selected_cells(s)) rows.insert(pair.first);
    const Working w = QW_TRY(working_table(s));
    for (std::size_t r : rows)
        if (r < w.table->rows.size()) {
            w.table->rows[r].props.mut().height = height;
            w.table->rows[r].props.mut().heightRule = rule;
        }
    return touched(s, w.at.table);
}

}  // namespace quirewell::engine::cmd::table
