#pragma once
// The caret's table on the rulers: with the caret in a table cell, the horizontal ruler shows a
// marker at every column border of the caret's row and the vertical ruler one at the bottom of
// every row of the table on the page. Dragging a marker drags that border as on the page; while
// a column border of the caret's table is dragged with Alt held, the cells' widths show in inches.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "interface/canvas/state.hpp"
#include "interface/forward.hpp"
#include "layout/forward.hpp"

namespace quirewell::interface::table_ruler {

// A laid-out cell of the caret's table on a page (page points).
struct CellRect {
    uint32_t row = 0, cell = 0;
    float x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const CellRect&, const CellRect&) = default;
};

// The caret table's cells on the page; empty when the caret is not in a table cell.
std::vector<CellRect> cells(const ZuvaApp& app, const std::vector<layout::Page>& pages, std::size_t page);
// The cells of the caret's row on the page, by x.
std::vector<CellRect> caret_row(const ZuvaApp& app, const std::vector<layout::Page>& pages, std::size_t page);
// Each row of the cells represented by its cell that ends highest (further left on a tie).
std::vector<CellRect> row_ends(const std::vector<CellRect>& cells);
// A width in inches as the width labels show it: two decimals at most and the inch sign.
std::string inches(float points);

// The column markers over the horizontal ruler `ruler` (screen x = page x × scale + offset).
void columns(ZuvaApp& app, const layout::DocLayout& laid, std::size_t page, const ScreenRect& ruler, float offset,
             float scale);
// The row markers over the vertical ruler (screen y = page y × scale + offset).
void rows(ZuvaApp& app, const layout::DocLayout& laid, std::size_t page, const ScreenRect& ruler, float offset,
          float scale);
// One marker: a rounded rectangle with three grip lines across its middle.
void marker(ImDrawList* dl, const ScreenRect& r, uint32_t line, uint32_t fill);

}  // namespace quirewell::interface::table_ruler
