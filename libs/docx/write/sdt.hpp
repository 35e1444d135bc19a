#pragma once
// Content controls of a block list: the plan of where each opens and closes, and the opening of
// one control. Closing a control is always "</w:sdtContent></w:sdt>".
#include <cstddef>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "doc/model/document.hpp"
#include "docx/common/container.hpp"

namespace quirewell::docx::write::sdt {

struct Plan {
    // Per block: the controls opened before it (outermost first) and the number closed after it.
    std::vector<std::vector<const doc::control::ContentControl*>> opens;
    std::vector<std::uint32_t> closes;
    // (block index, byte offset) of the control marks written inside their paragraph.
    std::set<std::pair<std::size_t, std::size_t>> inline_;

    // The run-level mark offsets of one block, ascending.
    std::vector<std::size_t> inline_in(std::size_t block) const;
};

Plan plan(const doc::Blocks& blocks);
// "w:sdt", its "w:sdtPr", the carried "w:sdtEndPr" and the start of "w:sdtContent".
void open(W& w, const doc::control::ContentControl& control);

}  // namespace quirewell::docx::write::sdt
