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
    std::optional<float> height;
    doc::props::HeightRule height_rule = doc::props::HeightRule::auto_;
    std::optional<float> indent;
    std::optional<doc::props::Borders> borders;
    std::optional<doc::props::Align> align;
    std::int32_t depth = 0;
    bool in_table = false;
    bool row_end = false;
    bool cell_end = false;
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
