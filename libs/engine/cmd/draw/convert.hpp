#pragma once
// Ink to Shape: turning recognised ink strokes into preset shapes and free-form outlines.
#include <expected>
#include <optional>
#include <string_view>

#include "doc/model/position.hpp"
#include "engine/cmd_error.hpp"
#include "engine/command.hpp"

namespace quirewell::engine::cmd::draw {

// Converts the stroke at `at` into the shape it resembles and gives that shape's name; none,
// and nothing changed, for an object that is not a convertible stroke or looks like nothing.
std::expected<std::optional<std::string_view>, CmdError> convert_at(Session& s, const doc::Pos& at);
// The lasso-selected strokes converted: {"count", "converted": [{"pos", "shape"}]}.
CmdResult convert_selection(Session& s, const Json& args);
// Sets or turns over the Ink to Shape switch; without a value while the lasso holds ink, converts that.
CmdResult ink_to_shape(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::draw
