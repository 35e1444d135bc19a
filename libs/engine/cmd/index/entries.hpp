#pragma once
// Index entries: hidden XE fields in the text that name an entry, optionally a sub-entry, a
// cross reference or a page-range bookmark, and bold or italic page numbers.
#include <string>
#include <string_view>

#include "engine/command.hpp"

namespace quirewell::engine::cmd::index {

// Text for an entry: double quotes and control characters dropped, at most 200 characters
// kept, white space trimmed from both ends.
std::string clean(std::string_view text);

// references.markEntry: marks the selection, or with "all" the first whole-word match in every
// paragraph of the main text outside generated lists.
CmdResult mark_entry(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::index
