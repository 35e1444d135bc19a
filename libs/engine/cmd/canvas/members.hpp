#pragma once
// New members of the selected drawing canvas: what the picture, shape and text-box insertions
// do with their object while a canvas is the selected object.
#include <cstddef>
#include <expected>
#include <optional>

#include "doc/model/inline_object.hpp"
#include "engine/cmd_error.hpp"

namespace quirewell::engine {
class Session;
}

namespace quirewell::engine::cmd::canvas {

// Puts the object into the selected canvas: shrunk to fit its frame (never enlarged), placed
// by its offsets alone, centred and cascading 12 pt per member (restarting every six), and
// gives the new member's index. None, and nothing changed, when no canvas is selected; fails
// for a full canvas (1,000 members) and for an object that is not a picture, graphic, shape
// or group.
std::expected<std::optional<std::size_t>, CmdError> add_member(Session& s, doc::para::InlineObject object);

}  // namespace quirewell::engine::cmd::canvas
