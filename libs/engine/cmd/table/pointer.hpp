#pragma once
// What a point on a page designates for the table mouse commands, the eraser and the pen.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/cmd_error.hpp"
#include "engine/session/selection.hpp"
#include "layout/forward.hpp"

namespace quirewell::engine::cmd {

namespace table_resize {
// One laid-out row of a table as drawn on a page (page points).
struct DrawnRow {
    // For each of the row's cell pieces on the page its first and its last grid border.
    std::vector<uint32_t> borders = {};
    uint32_t row = 0;
    float top = 0;
    float bottom = 0;
};
}  // namespace table_resize

namespace table_mouse {
// A border near a point: its index and its distance from the point.
struct BorderNear {
    std::size_t index = 0;
    float distance = 0;
    bool operator==(const BorderNear&) const = default;
};
// A border the search may choose: its index and its position (page points).
struct BorderAt {
    std::size_t index = 0;
    float position = 0;
    bool operator==(const BorderAt&) const = default;
};
// The first candidate, in order, whose distance from `at` is at most `reach` (never one whose
// distance is not a number).
std::optional<BorderNear> first_within(const std::vector<BorderAt>& candidates, float at, float reach);
// Goes on over the candidates after the first with `best`'s index (all of them when none has it)
// and keeps the nearest within reach; an equal distance keeps the earlier one.
BorderNear keep_nearest(const std::vector<BorderAt>& candidates, float at, float reach, BorderNear best);
// The nearest candidate within reach, the first of equal distances; none when none is within it.
std::optional<BorderNear> nearest(const std::vector<BorderAt>& candidates, float at, float reach);
// The same over a table's column borders: only those at which a drawn cell begins or ends count.
std::optional<BorderNear> first_within(const std::vector<float>& borders,
                                       const std::vector<table_resize::DrawnRow>& rows, float x, float reach);
BorderNear keep_nearest(const std::vector<float>& borders, const std::vector<table_resize::DrawnRow>& rows, float x,
                        float reach, BorderNear best);
std::optional<BorderNear> nearest(const std::vector<float>& borders, const std::vector<table_resize::DrawnRow>& rows,
                                  float x, float reach);

// A cell's rectangle on a page, page points.
struct PageRect {
    std::size_t page = 0;
    float x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const PageRect&, const PageRect&) = default;
};
// Where the cells of a range are drawn: one rectangle per piece of each of its cells.
std::vector<PageRect> cell_rects(const layout::DocLayout& laid, const doc::Document& d, const CellRange& range);
}  // namespace table_mouse

namespace table_draw {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// What a pen stroke from (x0, y0) to (x1, y1) on a page would do: over a table (its start or its
// middle in one of the page's cell boxes), split its cells along a vertical or a horizontal line
// through the stroke's middle; elsewhere, draw a new table of at least 12 pt each way.
struct PenStroke {
    enum class Kind : uint8_t { NewTable, SplitColumns, SplitRows };
    Kind kind = Kind::NewTable;
    Rect table;              // a new table
    float at = 0;            // the split line's x (vertical) or y (horizontal)
    float from = 0, to = 0;  // its extent along the line
    friend bool operator==(const PenStroke&, const PenStroke&) = default;
};
std::optional<PenStroke> stroke(const std::vector<layout::Page>& pages, std::size_t page, float x0, float y0, float x1,
                                float y1);

}  // namespace table_draw
}  // namespace quirewell::engine::cmd
