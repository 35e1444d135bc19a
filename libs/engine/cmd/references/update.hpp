#pragma once
// Bringing the stored results of the document's fields up to date: sequence numbers, style
// references, bookmark texts and pages, dates, document properties and word counts, then the
// citations, the generated lists and the table of contents.
#include <expected>

#include "engine/command.hpp"

namespace quirewell::engine::cmd::references {

std::expected<void, CmdError> update_fields(Session& s);

}  // namespace quirewell::engine::cmd::references
