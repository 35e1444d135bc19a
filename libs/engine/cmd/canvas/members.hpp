#pragma once
// New members of the selected drawing canvas: what the picture, shape and text-box insertions
// do with their object while a canvas is the selected object.
#include <cstddef>
#include <expected>
#include <optional>
#include <utility>

#include "doc/model/inline_object.hpp"
#include "engine/cmd_error.hpp"

namespace quirewell::engine {
class Session;
}

namespace quirewell::engine::cmd::canvas {

// A canvas frame's sides stay within these (points).
constexpr float kMinFrame = 9;
constexpr float kMaxFrame = 4000;

// The size members of a member that has a size: a picture, graphic, shape or group.
std::optional<std::pair<float*, float*>> member_size(doc::para::InlineObject& o);
std::optional<std::pair<float, float>> member_size(const doc::para::InlineObject& o);
// The frame held to 9–4,000 pt on each side, with its child space equal to it.
void keep_limits(doc::para::obj::Group& canvas);

// Puts the object into the selected canvas: shrunk to fit its frame (never enlarged), placed
// by its offsets alone, centred and cascading 12 pt per member (restarting every six), and
// gives the new member's index. None, and nothing changed, when no canvas is selected; fails
// for a full canvas (1,000 members) and for an object that is not a picture, graphic, shape
// or group.
std::expected<std::optional<std::size_t>, CmdError> add_member(Session& s, doc::para::InlineObject object);

}  // namespace quirewell::engine::cmd::canvas
