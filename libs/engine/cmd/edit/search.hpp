#pragma once
// The search of the find pane: every match of a query in the document.
#include <expected>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/model/position.hpp"
#include "engine/cmd_error.hpp"

namespace quirewell::engine {
class Session;
}

namespace quirewell::engine::cmd::edit {

// The start and end of every match of the query, or "bad pattern: …".
std::expected<std::vector<std::pair<doc::Pos, doc::Pos>>, CmdError> search_full(const Session& s,
                                                                                 const nlohmann::json& query);

}  // namespace quirewell::engine::cmd::edit
