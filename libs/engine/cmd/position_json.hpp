#pragma once
// Positions and stories in command arguments and results.
//
//   story:    "body" or {"part": n}
//   position: {"off": n, "path": [i, …], "story": story}; in arguments also [story, path, off]
//             or the short form {"block": n, "off"?: m} for the body
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/eq/math_pos.hpp"
#include "doc/model/position.hpp"
#include "docjson/error.hpp"

namespace quirewell::engine::cmd {

using Json = nlohmann::json;

Json story_json(const doc::StoryRef& story);
Json pos_json(const doc::Pos& pos);
// A position inside an equation: {"path": [[node, child], …], "off": n}.
Json math_pos_json(const doc::math_edit::MathPos& pos);

// "body", {"body": null} or {"part": n} with a 32-bit n; none otherwise.
std::optional<doc::StoryRef> parse_story(const Json& value);
// A full or short position; none when the value is neither. Whether the position exists in a
// document is not checked.
std::optional<doc::Pos> parse_pos(const Json& value);

}  // namespace quirewell::engine::cmd
