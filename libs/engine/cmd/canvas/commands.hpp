#pragma once
// The drawing canvas commands and the member box they share.
#include <optional>
#include <vector>

#include "doc/model/inline_object.hpp"
#include "engine/command.hpp"

namespace quirewell::engine::cmd::canvas {

// The box round the members that have a size: the corners (x0, y0) and (x1, y1).
struct Bounds {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
// None without a member that has a size; values that are not finite count as 0.
std::optional<Bounds> bounds(const std::vector<doc::para::GroupChild>& members);
// {"object": the canvas}
Json result(const doc::para::InlineObject& canvas);

// A new empty canvas at the caret, selected: {"anchor", "focus"}.
CmdResult insert(Session& s, const Json& args);
// The selected canvas's frame shrunk to its members, which move to its top-left corner.
CmdResult fit(Session& s, const Json& args);
// The frame grown right and down by "by", at least to the members' far corner.
CmdResult expand(Session& s, const Json& args);
// The frame and every member scaled by "factor" (0.1–10).
CmdResult scale(Session& s, const Json& args);
// Member "index" moved, resized or deleted; without an index, the members listed.
CmdResult member(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::canvas
