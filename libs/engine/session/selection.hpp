#pragma once
// The session's selection and its refinements: column blocks and cell ranges, a widened
// selection, and the caret inside an equation being edited.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "doc/eq/math_pos.hpp"
#include "doc/forward.hpp"
#include "doc/model/position.hpp"

namespace quirewell::engine {

struct Selection {
    doc::Pos anchor;  // where the selection began
    doc::Pos focus;   // where it ends and the caret shows

    static Selection caret(const doc::Pos& at) { return {at, at}; }
    bool is_caret() const { return anchor == focus; }
    // The two ends in document order, (start, end).
    std::pair<doc::Pos, doc::Pos> ordered() const;

    friend bool operator==(const Selection&, const Selection&) = default;
};

// A rectangle of table cells.
struct CellRange {
    doc::StoryRef story;
    doc::Path table;
    uint32_t first_row = 0, last_row = 0;  // inclusive
    uint32_t first_col = 0, last_col = 0;  // grid columns, inclusive
    bool rows = false;                     // within one row, or whole rows

    // (row, cell) pairs of the cells that the range covers, row by row.
    std::vector<std::pair<std::size_t, std::size_t>> cells(const doc::table::Table& table) const;
    friend bool operator==(const CellRange&, const CellRange&) = default;
};

// A block selection: text segments of a rectangle, or a range of table cells.
// Named as the column block command that makes it names its members; it keeps the anchor's and
// the focus's x rather than a left and right edge, because extending the block from the keyboard
// needs to know which corner the anchor is.
struct ColumnBlock {
    Selection made_for;                                   // counts only while the session's selection still equals it
    std::vector<std::pair<doc::Pos, doc::Pos>> segments;  // one per laid-out line, top to bottom
    std::optional<CellRange> cells;                       // set when the table code selects cells
    float anchor_x = 0, focus_x = 0;                      // the corners' x on the page, in points
    friend bool operator==(const ColumnBlock&, const ColumnBlock&) = default;
};

// A selection widened by a command, and the selection it came from.
struct Widened {
    Selection widened;
    Selection from;
    friend bool operator==(const Widened&, const Widened&) = default;
};

// Present while an equation is being edited.
struct MathEdit {
    doc::Pos at;                    // the equation's placeholder character
    doc::math_edit::MathPos caret;  // the math caret in the equation's node tree
    friend bool operator==(const MathEdit&, const MathEdit&) = default;
};

}  // namespace quirewell::engine
