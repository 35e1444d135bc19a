#pragma once
// Previewing records and merging the document once per record into a new document.
#include <cstddef>

#include "engine/command.hpp"

namespace quirewell::doc {
class BlockList;
}

namespace quirewell::engine::cmd::mailings {

// Moves the previewed record by `delta` (kept within the records) and shows it.
Json step(Session& s, int delta);
// Turns the merge fields of the blocks into the texts of the record at the cursor (NEXT fields
// move the cursor, at most to `end`); false when a SKIPIF leaves the record out.
bool merge_blocks(const Session& s, doc::BlockList& blocks, std::size_t& cursor, std::size_t end, std::size_t depth);

CmdResult finish(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::mailings
