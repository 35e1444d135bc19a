#pragma once
// The block key the comparison aligns blocks by, shared by the alignment and the comparison
// command. Internal to the engine.
#include <string>

#include "engine/cmd/tools/compare_align.hpp"

namespace quirewell::engine::cmd::tools::detail {

// A block's key: a paragraph's plain text, or a table's cell texts behind a prefix that no
// paragraph's key can equal.
std::string block_key(const CompareOptions& options, const doc::Block& block);

}  // namespace quirewell::engine::cmd::tools::detail
