#pragma once
// The caret's table on the rulers: with the caret in a table cell, the horizontal ruler shows a
// marker at every column border of the caret's row and the vertical ruler one at the bottom of
// every row of the table on the page. Dragging a marker drags that border as on the page; while
// a column border of the caret's table is dragged with Alt held, the cells' widths show in
// inches.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "geom/geometry.hpp"
#include "geom/units.hpp"
#include "interface/canvas/state.hpp"
#include "interface/forward.hpp"
#include "layout/forward.hpp"

namespace quirewell::interface::table_ruler {

// A laid-out cell of the caret's table on a page: its row, its index in the row and its
// rectangle (page points).
struct CellRect {
    uint32_t row = 0, cell = 0;
    geom::Rect rect;
    friend bool operator==(const CellRect&, const CellRect&) = default;
};

// The caret table's cells on the page; empty when the caret is not in a table cell.
std::vector<CellRect> cells(const canvas::CanvasContext& ctx, const std::vector<layout::Page>& pages, std::size_t page);
// The rectangles of the caret row's cells on the page, by x.
std::vector<geom::Rect> caret_row(const canvas::CanvasContext& ctx, const std::vector<layout::Page>& pages,
                                  std::size_t page);
// A cell of the row with its edges where `moved` puts them: its centre and width.
struct CellSpan {
    float centre = 0, width = 0;
    friend bool operator==(const CellSpan&, const CellSpan&) = default;
};
std::vector<CellSpan> spans(const std::vector<geom::Rect>& row, const std::function<float(float)>& moved);
// The caret cell's text area on the horizontal ruler's axis: the cell less its left and right
// margins (a negative margin counts as none). None when the caret is in no cell on that page.
struct TextArea {
    float x = 0, w = 0;
};
std::optional<TextArea> text_area(const canvas::CanvasContext& ctx, const layout::DocLayout& laid, std::size_t page);

// The column markers over the horizontal ruler `ruler` (screen x = page x × scale + offset).
void columns(canvas::CanvasContext& ctx, const layout::DocLayout& laid, std::size_t page, const ScreenRect& ruler,
             float offset, float scale);
// The row markers over the vertical ruler (screen y = page y × scale + offset).
void rows(canvas::CanvasContext& ctx, const layout::DocLayout& laid, std::size_t page, const ScreenRect& ruler,
          float offset, float scale);
// One marker: a rounded rectangle with three grip lines across its middle.
void marker(ImDrawList* dl, const ScreenRect& r, uint32_t line, uint32_t fill);

}  // namespace quirewell::interface::table_ruler
