#pragma once
// Complex fields: the scan that pairs field-start and field-end markers of a story.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "doc/model/block.hpp"
#include "doc/model/position.hpp"

namespace quirewell::doc::fields {

// One field-start mark paired with its field-end mark.
struct FieldRange {
    Pos start;  // the field-start mark (the offset of its U+FFFC)
    Pos end;    // the field-end mark
    std::string instr;
    bool locked = false;
    // How many fields of the same block list were still open around this one at its end.
    std::size_t depth = 0;
    bool operator==(const FieldRange&) const = default;
};

struct Scan {
    std::vector<FieldRange> ranges;                   // sorted by start
    std::vector<std::pair<Path, std::size_t>> stray;  // unmatched marks: (paragraph path, offset)
};

// Appends the fields of one block list (a story's or a cell's) to `out`, descending into
// tables; marks pair only within one block list; tables nested deeper than 16 are skipped.
void scan(StoryRef story, const Blocks& blocks, Path& prefix, std::size_t depth, Scan& out);
// The fields of a story, ranges sorted by their start.
Scan scan_story(StoryRef story, const Blocks& blocks);

}  // namespace quirewell::doc::fields
