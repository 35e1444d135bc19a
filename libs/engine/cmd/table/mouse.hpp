#pragma once
// The small areas of a laid-out table that react to the mouse besides its borders: the move
// handle past its top-left corner, the insert buttons above column borders and left of row
// borders, the selection strips above columns and left of rows and the strip along each cell's
// left edge; and the commands a click, double click or drag on them runs.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <utility>
#include <vector>

#include "engine/cmd/table/resize.hpp"
#include "engine/command.hpp"
#include "geom/geometry.hpp"

namespace quirewell::engine::cmd::table_mouse {

// What a point is on; `a` and `b` as the kind says.
struct Spot {
    enum class Kind : uint8_t {
        MoveHandle,    // the move handle
        InsertRow,     // a = the row index the new row takes
        InsertColumn,  // a = a grid border index
        SelectColumn,  // a = a grid column
        SelectRow,     // a = a row index
        SelectCell,    // a = the row index, b = the cell index in its row
    };
    Kind kind = Kind::MoveHandle;
    uint32_t a = 0, b = 0;
    friend bool operator==(const Spot&, const Spot&) = default;
};

// A table's geometry on the page (of kind Corner) and the spot under the point.
struct Target {
    table_resize::ResizeTarget table;
    Spot spot;
};

// The spot of one table at a page point; `cells` are that table's pieces on the page.
std::optional<Spot> spot_in(const table_resize::ResizeTarget& g, const std::vector<const table_resize::CellBox*>& cells,
                            float x, float y, float reach);
// The spot at a page point among the page's tables of `story`; none where a border within
// reach belongs to border resizing. The most deeply nested table wins.
std::optional<Target> target_at(const layout::DocLayout& laid, const doc::Document& d, doc::StoryRef story,
                                std::size_t page, float x, float y, float reach);
// The table whose move handle shows while the pointer is over the table or its handle.
std::optional<table_resize::ResizeTarget> handle_table(const layout::DocLayout& laid, const doc::Document& d,
                                                       doc::StoryRef story, std::size_t page, float x, float y,
                                                       float reach);

// Where an insert button is drawn: its centre and the guide line along the new row or column.
struct InsertMark {
    float x = 0, y = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    friend bool operator==(const InsertMark&, const InsertMark&) = default;
};
std::optional<InsertMark> insert_mark(const Target& t);

// Where the top-left corner of a table dragged by its move handle by (dx, dy) lands.
std::pair<float, float> moved_to(const std::vector<layout::Page>& pages, std::size_t page,
                                 const table_resize::ResizeTarget& g, float dx, float dy);

// The rectangles of the text selection between a and b (either order) with every wholly
// selected table row painted as its cells instead of line by line (a row of an enclosing
// table that is taken whole paints its cells, not those nested in them).
std::vector<std::pair<std::size_t, geom::Rect>> selection_rects(const layout::DocLayout& laid, const doc::Document& d,
                                                                const doc::Pos& a, const doc::Pos& b,
                                                                std::size_t hint_page);

// Handlers of "table.selectAt", "table.insertAt", "table.moveDrag" and "table.fitColumn".
CmdResult select_at(Session& s, const Json& args);
CmdResult insert_at(Session& s, const Json& args);
CmdResult move_drag(Session& s, const Json& args);
CmdResult fit_column(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::table_mouse
