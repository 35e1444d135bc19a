#pragma once
// Positions and stories in command arguments and results.
//
//   story:    "body" or {"part": n}
//   position: {"off": n, "path": [i, …], "story": story}; in arguments also [story, path, off]
//             or the short form {"block": n, "off"?: m} for the body
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "doc/model/position.hpp"

namespace quirewell::engine::cmd {

using Json = nlohmann::json;

Json pos_json(const doc::Pos& pos);

// A full or short position; none when the value is neither. Whether the position exists in a
// document is not checked.
std::optional<doc::Pos> parse_pos(const Json& value);

}  // namespace quirewell::engine::cmd
