#pragma once
// Compare and Combine: the open document (or an original opened from a file) becomes one that
// shows how a revised document differs from it, as tracked insertions, deletions and formatting
// changes.
#include "engine/command.hpp"

namespace quirewell::engine::cmd::tools {

// review.compare and review.combine → {"changes", "author", "notHonoured"}
CmdResult compare(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::tools
