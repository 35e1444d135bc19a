/*
 * Turns table rows into sort keys and orders them, and does small calculations on rows and
 * delimited text. A key comes from the text of one cell, read as a finite number where that works
 * and as a collation key otherwise, and the comparison takes two finished keys. The column count,
 * row paths and cell edges are independent of the keys. Nothing here changes a table or keeps
 * state between calls.
 */
#include "engine/cmd/table/sort_keys.hpp"
#include "engine/cmd/table/shared_internal.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

#include "base/white_space.hpp"
#include "doc/text/locale_number.hpp"

namespace quirewell::engine::cmd::table {

std::string cell_text(const doc::table::Cell& cell) {
    std::string out;
    // A flag rather than a test for empty `out`, so an empty first paragraph still counts: "" and
    // "b" give "\nb".
    bool first = true;
    for (const auto& b : cell.blocks) {
        const auto* p = b->para();
        if (!p) continue;
        if (!first) out += '\n';
        out += p->plain_text();
        first = false;
    }
    return out;
}

RowKey row_key(const doc::table::Row& row, std::size_t column, const std::optional<std::string>& table_lang,
               const LangOf& lang_of) {
    std::string text;
    std::optional<std::string> lang = table_lang;
    if (column < row.cells.size()) {
        const auto& cell = row.cells[column];
        text = std::string(base::trim_white_space(cell_text(cell)));
        for (const auto& b : cell.blocks) {
            const auto* p = b->para();
            if (!p || base::trim_white_space(p->plain_text()).empty()) continue;
            // The search ends at the first paragraph with text even when it has no language; the
            // table's language then stays.
            if (auto l = lang_of(*p)) lang = std::move(l);
            break;
        }
    }
    std::optional<std::string_view> tag;
    if (lang) tag = *lang;
    RowKey k;
    // Infinities and NaN are keyed as text, so number keys are finite.
    if (auto n = doc::locale_number::parse_number(text, tag); n && std::isfinite(*n)) {
        k.number = *n;
    } else {
        k.key = doc::collate::sort_key(text, tag);
    }
    return k;
}

bool row_before(const RowKey& a, const RowKey& b, bool descending) {
    std::weak_ordering c = std::weak_ordering::equivalent;
    if (a.number && b.number) {
        c = std::strong_order(*a.number, *b.number);
    } else if (a.number || b.number) {
        c = a.number ? std::weak_ordering::less : std::weak_ordering::greater;
    } else {
        c = a.key <=> b.key;
    }
    // Equal keys give false in both directions, which keeps the order strict, as sorting
    // algorithms require.
    return descending ? c > 0 : c < 0;
}

std::size_t column_count(const std::vector<std::string>& lines, char separator) {
    // Starts at 1, so no lines at all still give one column; "a;b;c" split at ';' gives 3.
    std::size_t most = 1;
    for (const auto& l : lines)
        most = std::max(most, static_cast<std::size_t>(std::count(l.begin(), l.end(), separator)) + 1);
    return most;
}

std::vector<doc::Path> row_paths(const doc::Path& table, const std::set<uint32_t>& rows) {
    std::vector<doc::Path> out;
    for (uint32_t r : rows) {
        doc::Path p = table;
        p.ix.push_back(r);
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<std::vector<float>> row_boundaries(const std::vector<doc::table::Row>& rows,
                                               const std::vector<float>& grid_lines,
                                               const std::optional<std::pair<uint32_t, std::vector<float>>>& override) {
    std::vector<std::vector<float>> out;
    out.reserve(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto& row = rows[r];
        std::vector<float> b{0.0f};
        // The dragged widths count only when there is one per cell; otherwise the row falls back
        // to the grid.
        if (override && override->first == r && override->second.size() == row.cells.size()) {
            float sum = 0;
            for (float w : override->second) b.push_back(sum += w);
        } else {
            uint32_t counter = 0;
            for (const auto& cell : row.cells) {
                uint32_t span = std::min<uint32_t>(cell.props->columns(), 63);
                // Saturates instead of wrapping, so edges never jump back to the left.
                counter = counter > UINT32_MAX - span ? UINT32_MAX : counter + span;
                float edge = 0;
                if (!grid_lines.empty()) {
                    std::size_t g = std::min<std::size_t>(counter, grid_lines.size() - 1);
                    edge = grid_lines[g] - grid_lines[0];
                }
                b.push_back(edge);
            }
        }
        out.push_back(std::move(b));
    }
    return out;
}

}  // namespace quirewell::engine::cmd::table
