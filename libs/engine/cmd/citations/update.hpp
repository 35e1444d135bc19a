#pragma once
// The steps of a field update that belong to the citation module: the shown text of every
// citation, and the generated lists (bibliographies, tables of figures and of authorities).
#include <expected>

#include "engine/command.hpp"

namespace quirewell::engine::cmd::citations {

std::expected<void, CmdError> refresh_citations(Session& s);
std::expected<void, CmdError> update_generated(Session& s);

}  // namespace quirewell::engine::cmd::citations
