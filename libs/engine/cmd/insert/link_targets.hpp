#pragma once
// The headings the Link dialog offers under Place in This Document, as JSON.
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/cmd/references/headings.hpp"

namespace quirewell::engine::cmd::insert {

// One object per target, in order: {"block", "level", "text"} (the offset is not written).
nlohmann::json link_targets(std::vector<references::LinkTarget> targets);

}  // namespace quirewell::engine::cmd::insert
