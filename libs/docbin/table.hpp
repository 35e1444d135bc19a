#pragma once
// Tables: the table facts of one paragraph mark's properties, and the assembly of a story's
// paragraphs into paragraph and table blocks.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "doc/forward.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/props/para_props.hpp"
#include "doc/props/table_props.hpp"
#include "docbin/bytes.hpp"

namespace quirewell::docbin {

struct RowInfo {
    std::vector<float> bounds;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> merges;
    std::vector<std::pair<std::uint8_t, doc::props::VMerge>> vmerges;
    std::vector<std::pair<std::uint8_t, std::optional<doc::props::Rgb>>> shades;
    std::vector<std::pair<std::uint8_t, float>> widths;
    std::vector<std::pair<std::uint8_t, doc::props::VAlign>> valigns;
    // The cell descriptors that follow the boundaries of the row's cell layout: each cell's
    // vertical merge state and borders, used where no later property names the cell. Unread,
    // table-merges.doc's merged cells come apart and its cell lines are gone.
    struct Tc {
        doc::props::VMerge vmerge = doc::props::VMerge::none;
        std::optional<doc::props::Borders> borders;
    };
    std::vector<Tc> tcs;
    std::optional<float> height;
    doc::props::HeightRule height_rule = doc::props::HeightRule::auto_;
    std::optional<float> indent;
    std::optional<doc::props::Borders> borders;
    std::optional<doc::props::Align> align;
    std::int32_t depth = 0;
    bool in_table = false;
    bool row_end = false;
    bool cell_end = false;
    // At a depth of 2 or more: the mark ends a cell, or a row, of the nested table. Without them
    // a table in a cell could only be flattened into that cell's paragraphs, and test_2006ml.doc's
    // embedded table would lose its rows and cells.
    bool inner_cell = false;
    bool inner_row_end = false;
    bool header = false;
    bool cant_split = false;
};

// One walked paragraph on its way to table assembly.
struct ParaOut {
    doc::para::Paragraph para;
    RowInfo row;
    std::uint32_t end = 0;
};

namespace table {

RowInfo decode(ByteView grpprl);
doc::Blocks assemble(std::vector<ParaOut> paras);

}  // namespace table
}  // namespace quirewell::docbin
