#pragma once
// Commands that put another document in place of the open one (a merge's output, envelopes,
// labels, a document from a template, a comparison) refuse while the open one has unsaved
// changes, unless the caller passes "discard": true. The interface asks the user first and passes
// it when they chose not to save.
#include <expected>

#include "engine/command.hpp"

namespace quirewell::engine::cmd {

std::expected<void, CmdError> may_replace_document(const Session& s, const Json& args);

}  // namespace quirewell::engine::cmd
